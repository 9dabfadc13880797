/*
 * Offers the batches in a single-selection list and reports one pick. A click, or Enter caught by
 * the event filter, leads to pick(), which closes the dialog and then emits batchChosen(). Cancel
 * goes to reject() and emits no batch, so a caller must listen to both outcomes.
 */
#include "BatchSelectorDialog.h"

#include "BatchListModel.h"
#include "BatchRowDelegate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

BatchSelectorDialog::BatchSelectorDialog(const MedicineModel& medicine, const QList<BatchModel>& batches,
                                         QWidget* parent)
    : QDialog(parent), _model(new BatchListModel(this)), _list(new QListView) {
    setObjectName(QStringLiteral("batchSelectorDialog"));
    const QString title = QStringLiteral("Select Batch for ") + medicine.name;
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);

    _model->setBatches(batches);
    _list->setObjectName(QStringLiteral("batchList"));
    _list->setAccessibleName(QStringLiteral("Batches"));
    _list->setModel(_model);
    _list->setItemDelegate(new BatchRowDelegate(*_model, _list));
    // Holds because the delegate's size hint depends on the font alone, so the view need not
    // measure each row.
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setMinimumSize(460, 260);
    layout->addWidget(_list, 1);

    auto* close = new QPushButton(QStringLiteral("Cancel"));
    close->setObjectName(QStringLiteral("batchSelectorCancel"));
    close->setAccessibleName(close->text());
    // Otherwise a dialog button can become the default and take Enter as a cancel.
    close->setAutoDefault(false);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_list, &QListView::clicked, this, &BatchSelectorDialog::pick);
    // The filter sees a key before the list does, so Enter picks a batch instead of getting the
    // list's own handling.
    _list->installEventFilter(this);

    // Enter sells the earliest-expiring stock that may still be sold.
    _list->setCurrentIndex(_model->index(_model->firstSaleableRow()));
    _list->setFocus();
}

bool BatchSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(_list->currentIndex());
            // Returning true ends the key here, so neither the list nor the dialog acts on it
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BatchSelectorDialog::pick(const QModelIndex& index) {
    // Enter on an empty list arrives with an invalid index, and the dialog stays open.
    if (!index.isValid())
        return;
    // The batch is copied before closing, so listeners get a value that no longer depends on the
    // model. Closing first means a dialog opened by a listener does not stack on this one;
    // deletion on close is deferred, so emitting afterwards still works.
    const BatchModel batch = _model->batchAt(index.row());
    accept();
    emit batchChosen(batch);
}
