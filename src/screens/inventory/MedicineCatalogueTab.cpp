/*
 * Builds a tab whose list area is a stack of three pages: a spinner, an empty notice and the list
 * itself. A call to refresh() updates the filter bar, then picks the page from the inventory's
 * state and, once loading is over, hands the filtered medicines to the model. Row buttons, Enter,
 * F2 and Delete all end in the actionRequested signal with a row number, so nothing here changes a
 * medicine. An event filter on the search field lets the Down key move the focus into the list.
 */
#include "MedicineCatalogueTab.h"

#include "CatalogueListModel.h"
#include "InventoryFilterBar.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "providers/InventoryProvider.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

MedicineCatalogueTab::MedicineCatalogueTab(InventoryProvider& inventory, QWidget* parent)
    : QWidget(parent), _inventory(inventory) {
    setObjectName(QStringLiteral("catalogueTab"));
    auto* layout = new QVBoxLayout(this);

    auto* filterCard = new QFrame(this);
    filterCard->setObjectName(QStringLiteral("filterCard"));
    filterCard->setProperty("role", QStringLiteral("card"));
    auto* filterLayout = new QVBoxLayout(filterCard);
    filterLayout->setContentsMargins(12, 12, 12, 12);
    _filterBar = new InventoryFilterBar(inventory, filterCard);
    filterLayout->addWidget(_filterBar);
    layout->addWidget(filterCard);

    auto* listCard = new QFrame(this);
    listCard->setObjectName(QStringLiteral("listCard"));
    listCard->setProperty("role", QStringLiteral("card"));
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(1, 1, 1, 1);
    _states = new QStackedWidget(listCard);
    auto* spinnerBox = new QWidget(_states);
    _spinner = new Spinner(AppTheme::status(AppTheme::Status::Indigo), 32, spinnerBox);
    _spinner->setObjectName(QStringLiteral("catalogueSpinner"));
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _empty = new QLabel(QStringLiteral("No medicines found."), _states);
    _empty->setObjectName(QStringLiteral("noMedicinesLabel"));
    _empty->setAlignment(Qt::AlignCenter);
    _model = new CatalogueListModel(this);
    _list = new QListView(_states);
    _list->setObjectName(QStringLiteral("catalogueList"));
    _list->setAccessibleName(QStringLiteral("Medicine Catalogue"));
    _list->setModel(_model);
    auto* delegate = new CatalogueRowDelegate(_list);
    _list->setItemDelegate(delegate);
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The spinner must stay the first page added, because refresh() picks it by index 0. The other
    // two pages are picked by pointer, so their order is free.
    _states->addWidget(spinnerBox);
    _states->addWidget(_empty);
    _states->addWidget(_list);
    listLayout->addWidget(_states);
    layout->addWidget(listCard, 1);

    connect(delegate, &CatalogueRowDelegate::actionRequested, this, &MedicineCatalogueTab::actionRequested);
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) {
        emit actionRequested(CatalogueRowDelegate::Action::Batches, index.row());
    });
    // WidgetShortcut limits the key to the time the list itself has the focus. With a wider
    // context, the Delete shortcut below would compete with deleting text in the search field.
    auto* edit = new QShortcut(QKeySequence(Qt::Key_F2), _list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(edit, &QShortcut::activated, this,
            [this] { _requestForCurrent(CatalogueRowDelegate::Action::Edit); });
    auto* remove =
        new QShortcut(QKeySequence(QKeySequence::Delete), _list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this,
            [this] { _requestForCurrent(CatalogueRowDelegate::Action::Delete); });
    // Down from the search field walks into the list.
    _filterBar->searchField()->installEventFilter(this);
    setFocusProxy(_filterBar->searchField());
    refresh();
}

QWidget* MedicineCatalogueTab::currentListState() const {
    return _states->currentWidget();
}

void MedicineCatalogueTab::refresh() {
    _filterBar->refresh();
    // While loading, the model is left untouched and the spinner page covers whatever rows it held
    // before.
    if (_inventory.isLoading()) {
        _states->setCurrentIndex(0);
        return;
    }
    _model->setMedicines(_inventory.filteredMedicines());
    // The cast gives both branches one type: a QLabel pointer and a QListView pointer have no
    // common type that the conditional operator would find by itself.
    _states->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _list);
}

void MedicineCatalogueTab::_requestForCurrent(CatalogueRowDelegate::Action action) {
    // Without a current row the key press is dropped, so a receiver gets no request with row -1
    // from here.
    const QModelIndex current = _list->currentIndex();
    if (current.isValid())
        emit actionRequested(action, current.row());
}

bool MedicineCatalogueTab::eventFilter(QObject* watched, QEvent* event) {
    // The list must be the visible page; under the spinner or the empty notice, Down stays with
    // the search field.
    if (watched == _filterBar->searchField() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && _states->currentWidget() == _list) {
        _list->setFocus();
        // A row chosen earlier is kept, so row 0 becomes current just when there is none.
        // Returning true then keeps the key from the search field.
        if (!_list->currentIndex().isValid())
            _list->setCurrentIndex(_model->index(0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
