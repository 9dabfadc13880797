/*
 * Lays out the whole dialog in the constructor; nothing is refreshed afterwards. The model is
 * created in either case, so batchModel() is never null, but it is filled and given a view just
 * when there are batches. Without any, a sentence takes the list's place and _list stays null.
 */
#include "BatchDetailsDialog.h"

#include "StockBatchDelegate.h"
#include "StockBatchModel.h"
#include "components/common/StatusPill.h"
#include "core/Formatters.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the info line and the list, so both are equally wide.
constexpr int kContentWidth = 520;
constexpr int kMaxVisibleRows = 7;
} // namespace

// The medicine is read here and not kept. The batches come by value so that they can be moved into
// the model.
BatchDetailsDialog::BatchDetailsDialog(const MedicineModel& medicine, QList<BatchModel> batches,
                                       QWidget* parent)
    : QDialog(parent), _model(new StockBatchModel(StockBatchModel::Kind::Details, medicine.unit, this)) {
    setObjectName(QStringLiteral("batchDetailsDialog"));
    setWindowTitle(medicine.name);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* name = new QLabel(medicine.name, this);
    name->setObjectName(QStringLiteral("batchDialogTitle"));
    name->setProperty("role", QStringLiteral("sectionTitle"));
    titleRow->addWidget(name);
    titleRow->addWidget(StatusPill::schedule(medicine.scheduleType, this));
    titleRow->addStretch(1);
    layout->addLayout(titleRow);
    auto* generic = new QLabel(medicine.genericName, this);
    generic->setObjectName(QStringLiteral("batchDialogGeneric"));
    generic->setProperty("role", QStringLiteral("subtitle"));
    layout->addWidget(generic);

    auto* info = new QLabel(QStringLiteral("Rack / Shelf Location: %1 • Total Stock: %2")
                                .arg(medicine.rackLocation)
                                .arg(Formatters::stock(medicine.currentStock, medicine.looseTablets)),
                            this);
    info->setObjectName(QStringLiteral("batchDialogInfo"));
    // The fixed width gives the word wrap its limit, so a long rack name adds lines instead of
    // widening the dialog.
    info->setFixedWidth(kContentWidth);
    info->setWordWrap(true);
    layout->addWidget(info);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    if (batches.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("No active batches in stock"), this);
        empty->setObjectName(QStringLiteral("noBatchesLabel"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        layout->addWidget(empty);
    } else {
        // Counted before the move below, which gives the list away. Three batches make a list
        // three rows high; twenty make it seven, and the rest are reached by scrolling.
        const int shown = static_cast<int>(qMin<qsizetype>(batches.size(), kMaxVisibleRows));
        _model->setBatches(std::move(batches));
        _list = new QListView(this);
        _list->setObjectName(QStringLiteral("batchList"));
        _list->setAccessibleName(QStringLiteral("Batches"));
        _list->setModel(_model);
        // A view does not own its delegate, so the list is made its parent to have it deleted
        // along with the list.
        _list->setItemDelegate(new StockBatchDelegate(_list));
        // Lets the view measure one row for all, which holds as long as the delegate gives each
        // row the same height.
        _list->setUniformItemSizes(true);
        _list->setFrameShape(QFrame::NoFrame);
        _list->setFixedSize(kContentWidth, shown * StockBatchDelegate::rowHeight + 2);
        layout->addWidget(_list);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter closes the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
