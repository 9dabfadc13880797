/*
 * Works out which medicines to reorder and turns the picked ones into purchase orders. Rows flow
 * from ReorderList::build() into the table model, then through a proxy that sorts and filters them
 * for the table. Each refresh() replaces the rows, rebuilds the supplier choices from them and
 * applies the filter again, in that order. makeOrders() walks the proxy, so the filter also
 * decides what is ordered, and it reads picks and quantities from the model by source row. Both
 * new and stored orders are shown in a PurchaseOrdersDialog that gets this tab's navigator.
 */
#include "ReorderTab.h"

#include "PurchaseOrdersDialog.h"
#include "ReorderTableModel.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/PurchaseOrders.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// A supplier filter entry that is not a supplier id.
const QString kAllSuppliers = QStringLiteral("*all*");

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "fieldLabel");
    label->setBuddy(buddy);
    return label;
}

} // namespace

ReorderTab::ReorderTab(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _model(new ReorderTableModel(this)),
      _proxy(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("reorderTab"));
    _proxy->setSourceModel(_model);
    // The user role carries raw values. Sorting the displayed text would put a cover of "10.0"
    // before "9.0", and the filter would compare supplier names instead of ids.
    _proxy->setSortRole(Qt::UserRole);
    _proxy->setFilterRole(Qt::UserRole);
    _proxy->setFilterKeyColumn(ReorderTableModel::Supplier);

    _cover = new QSpinBox(this);
    _cover->setObjectName(QStringLiteral("reorderCoverDays"));
    _cover->setRange(1, 365);
    _cover->setValue(ReorderList::kDefaultCoverDays);
    _cover->setSuffix(QStringLiteral(" days"));
    _cover->setAccessibleName(QStringLiteral("Cover for"));
    _supplier = new QComboBox(this);
    _supplier->setObjectName(QStringLiteral("reorderSupplierFilter"));
    _supplier->setAccessibleName(QStringLiteral("Supplier"));
    _refresh = new QPushButton(QStringLiteral("Refresh"), this);
    _refresh->setObjectName(QStringLiteral("reorderRefreshButton"));
    _refresh->setAccessibleName(_refresh->text());
    _makeOrders = new QPushButton(QStringLiteral("Make Purchase Orders"), this);
    _makeOrders->setObjectName(QStringLiteral("makePurchaseOrdersButton"));
    _makeOrders->setAccessibleName(_makeOrders->text());
    _makeOrders->setProperty("role", "primary");
    _orders = new QPushButton(QStringLiteral("Purchase Orders"), this);
    _orders->setObjectName(QStringLiteral("purchaseOrdersButton"));
    _orders->setAccessibleName(_orders->text());

    // Two rows, so the controls fit the narrow layout as well.
    auto* filters = new QHBoxLayout;
    filters->addWidget(fieldLabel(QStringLiteral("Cover for"), _cover, this));
    filters->addWidget(_cover);
    filters->addWidget(fieldLabel(QStringLiteral("Supplier"), _supplier, this));
    filters->addWidget(_supplier, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(_refresh);
    actions->addStretch(1);
    actions->addWidget(_orders);
    actions->addWidget(_makeOrders);

    _table = new QTableView(this);
    _table->setObjectName(QStringLiteral("reorderTable"));
    _table->setAccessibleName(QStringLiteral("Reorder List"));
    _table->setModel(_proxy);
    _table->setSortingEnabled(true);
    // The shortest cover comes first. Medicines without sales carry a very large sort value and so
    // land at the end.
    _table->sortByColumn(ReorderTableModel::Cover, Qt::AscendingOrder);
    _table->setTabKeyNavigation(false); // one Tab stop; arrows move inside
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing over a cell starts the edit at once. The model marks just the order quantity column
    // as editable, so these triggers do nothing in the others.
    _table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _table->horizontalHeader()->setSectionResizeMode(ReorderTableModel::Medicine, QHeaderView::Stretch);
    _empty = new QLabel(QStringLiteral("Nothing to reorder: every medicine has enough stock for the cover."),
                        this);
    _empty->setObjectName(QStringLiteral("reorderEmpty"));
    _empty->setProperty("role", "subtitle");
    _empty->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(actions);
    layout->addWidget(_table, 1);
    layout->addWidget(_empty);

    // The Tab order follows the layout: the filters, the action buttons from left to right, then
    // the table. Each pass links one neighbour to the next, starting with the cover box to the
    // supplier box.
    QWidget* const reading[] = {_cover, _supplier, _refresh, _orders, _makeOrders, _table};
    for (size_t i = 1; i < std::size(reading); ++i)
        setTabOrder(reading[i - 1], reading[i]);

    // Connected after the start value is set, so building the tab does not work out a list; the
    // first showEvent() does.
    connect(_cover, &QSpinBox::valueChanged, this, &ReorderTab::refresh);
    connect(_refresh, &QPushButton::clicked, this, &ReorderTab::refresh);
    connect(_supplier, &QComboBox::currentIndexChanged, this, &ReorderTab::applySupplier);
    connect(_makeOrders, &QPushButton::clicked, this, &ReorderTab::makeOrders);
    connect(_orders, &QPushButton::clicked, this, &ReorderTab::openOrders);
}

void ReorderTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// build() finishes before setRows() is called, so when it throws, the old rows, supplier choices
// and count all stay. The count sent at the end covers every row of the model, whatever the
// supplier filter hides.
void ReorderTab::refresh() {
    try {
        _model->setRows(ReorderList::build(_cover->value()));
    } catch (const std::exception& error) {
        qWarning("Working out the reorder list failed: %s", error.what());
        BottomNotice::showError(this, QStringLiteral("Could not work out the reorder list: ") +
                                          QString::fromUtf8(error.what()));
        return;
    }
    // Must follow setRows(), since the supplier choices are read from the model's new rows.
    fillSuppliers();
    _empty->setVisible(_model->rowCount() == 0);
    emit countChanged(_model->rowCount());
}

void ReorderTab::fillSuppliers() {
    // On the first run the box is empty and its current data would read as an empty string, which
    // is the value of "Never purchased". Starting from kAllSuppliers avoids choosing that entry by
    // accident.
    const QString kept = _supplier->count() == 0 ? kAllSuppliers : _supplier->currentData().toString();
    // Clearing and filling the box would otherwise send index changes and run applySupplier() on a
    // half-filled list. With the signals blocked, the filter is applied once, by the call at the
    // end.
    const QSignalBlocker quiet(_supplier);
    _supplier->clear();
    _supplier->addItem(QStringLiteral("All suppliers"), kAllSuppliers);
    QMap<QString, QString> suppliers; // name -> id, name order
    bool unknown = false;
    // A supplier with five rows gives one entry, labelled with the name or, where the name is
    // missing, the id. Rows without a supplier share the one "Never purchased" entry.
    for (const ReorderRow& row : _model->rows()) {
        if (row.lastSupplierId)
            suppliers.insert(row.lastSupplierName.value_or(*row.lastSupplierId), *row.lastSupplierId);
        else
            unknown = true;
    }
    for (auto it = suppliers.begin(); it != suppliers.end(); ++it)
        _supplier->addItem(it.key(), it.value());
    if (unknown)
        _supplier->addItem(QStringLiteral("Never purchased"), QString());
    // findData() returns -1 when the supplier chosen before has no rows in the new list; the
    // choice then falls back to index 0, all suppliers.
    const int again = _supplier->findData(kept);
    _supplier->setCurrentIndex(again < 0 ? 0 : again);
    applySupplier();
}

void ReorderTab::applySupplier() {
    const QString id = _supplier->currentData().toString();
    // An empty expression lets every row through. Other choices must match the whole id, so "12"
    // does not let "123" in, and escaping keeps special characters literal. For "Never purchased"
    // the id is empty, and the anchored pattern matches just the rows whose supplier id is empty
    // too.
    if (id == kAllSuppliers)
        _proxy->setFilterRegularExpression(QRegularExpression());
    else
        _proxy->setFilterRegularExpression(
            QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(id))));
}

void ReorderTab::makeOrders() {
    QList<PurchaseOrders::Pick> picks;
    // Going through the proxy leaves out rows that the filter hides, even if they are picked. The
    // model's accessors take source rows, so each view row is mapped first: with another sort
    // order, view row 0 may be source row 7.
    for (int row = 0; row < _proxy->rowCount(); ++row) {
        const int source = _proxy->mapToSource(_proxy->index(row, 0)).row();
        if (_model->isPicked(source))
            picks << PurchaseOrders::Pick{.row = _model->rows()[source],
                                          .quantity = _model->orderQuantity(source)};
    }
    if (picks.isEmpty()) {
        BottomNotice::showError(this, QStringLiteral("Pick at least one medicine to order"));
        return;
    }
    PurchaseOrders::Made made;
    try {
        made = PurchaseOrders::make(picks, _cover->value());
    } catch (const KestoraError& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Could not make the purchase orders: ") + error.message());
        return;
    }
    // Medicines left out for lack of a supplier are named in both outcomes below; the text starts
    // with a space because it is appended to another sentence.
    const QString skipped = made.withoutSupplier.isEmpty()
                                ? QString()
                                : QStringLiteral(" Never purchased, so left out (no supplier): %1.")
                                      .arg(made.withoutSupplier.join(QStringLiteral(", ")));
    // Reached when make() returned no order, for example when none of the picked medicines has a
    // supplier.
    if (made.orders.isEmpty()) {
        BottomNotice::showError(this, QStringLiteral("No purchase order made.") + skipped);
        return;
    }
    QStringList numbers;
    for (const PurchaseOrderModel& order : made.orders)
        numbers << order.orderNumber;
    BottomNotice::showSuccess(
        this, QStringLiteral("Purchase orders made: %1.").arg(numbers.join(QStringLiteral(", "))) + skipped);
    // Opens the dialog on the orders just made, unlike openOrders(), which reads the stored ones.
    showOrders(made.orders);
}

void ReorderTab::openOrders() {
    try {
        showOrders(DatabaseHelper::instance().getPurchaseOrders());
    } catch (const KestoraError& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Could not read the purchase orders: ") + error.message());
    }
}

// open() returns at once, so the dialog lives on the heap and deletes itself on closing. It gets a
// copy of the navigator, and this tab as parent, which is where its notice appears after goods are
// received.
void ReorderTab::showOrders(QList<PurchaseOrderModel> orders) {
    auto* dialog = new PurchaseOrdersDialog(_context, std::move(orders), _navigate, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
