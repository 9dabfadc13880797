/*
 * Holds the reorder rows with two lists beside them, the picks and the order quantities, all
 * indexed by the same row number. setRows() replaces the three together; afterwards setData()
 * changes just picks and quantities. data() answers by role: display() gives the text to read,
 * sortValue() the raw value that the proxy in ReorderTab sorts and filters by.
 */
#include "ReorderTableModel.h"

#include "core/Formatters.h"

// The three lists must keep the same length, so they change together inside one model reset.
// Earlier picks and typed quantities are dropped: every row starts picked, with its suggested
// quantity.
void ReorderTableModel::setRows(QList<ReorderRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    _picked = QList<bool>(_rows.size(), true);
    _quantities.clear();
    for (const ReorderRow& row : _rows)
        _quantities << row.suggestedQuantity;
    endResetModel();
}

int ReorderTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a cell, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int ReorderTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReorderTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum and are indexed by section, so a new column
    // needs its title at the same place.
    static const char* const titles[] = {"Medicine",      "Stock",         "Sold (30 days)",
                                         "Days of Cover", "Suggested",     "Order Qty",
                                         "Last Supplier", "Last Rate (₹)", "Last Purchase"};
    return QString::fromUtf8(titles[section]);
}

QVariant ReorderTableModel::display(const ReorderRow& row, int column, int quantity) const {
    switch (column) {
    case Medicine:
        return row.medicineName;
    case Stock:
        return row.stock;
    case Sold:
        // The 'g' format drops trailing zeros: 30 shows as "30" and 12.5 as "12.5".
        return QString::number(row.soldLast30Days, 'g', 6);
    case Cover:
        return row.coverDays ? QString::number(*row.coverDays, 'f', 1) : QStringLiteral("No sales");
    case Suggested:
        return row.suggestedQuantity;
    case OrderQty:
        return quantity;
    case Supplier:
        return row.lastSupplierName.value_or(QStringLiteral("—"));
    case Rate:
        return row.lastPurchaseRate ? QString::number(*row.lastPurchaseRate, 'f', 2) : QStringLiteral("—");
    case LastPurchase:
        return row.lastPurchaseAt ? Formatters::dateTime(row.lastPurchaseAt) : QStringLiteral("—");
    default:
        return {};
    }
}

QVariant ReorderTableModel::sortValue(const ReorderRow& row, int column, int quantity) const {
    switch (column) {
    case Stock:
        return row.stock;
    case Sold:
        return row.soldLast30Days;
    case Cover:
        return row.coverDays.value_or(1e9); // no sales: the longest cover
    case Suggested:
        return row.suggestedQuantity;
    case OrderQty:
        return quantity;
    case Supplier:
        // This is the id and not the name because the supplier filter matches on it; sorting by
        // this column therefore goes by id as well.
        return row.lastSupplierId.value_or(QString());
    case Rate:
        // A missing rate becomes -1, which sorts below a rate of 0.
        return row.lastPurchaseRate.value_or(-1);
    case LastPurchase:
        return row.lastPurchaseAt.value_or(QDateTime());
    default:
        // Lower case keeps capitals from deciding the order: "aspirin" comes before "Zinc", though
        // a plain comparison puts capitals first.
        return row.medicineName.toLower();
    }
}

QVariant ReorderTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ReorderRow& row = _rows[index.row()];
    const int quantity = _quantities[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return display(row, index.column(), quantity);
    if (role == Qt::EditRole && index.column() == OrderQty)
        return quantity;
    if (role == Qt::UserRole)
        return sortValue(row, index.column(), quantity);
    if (role == Qt::CheckStateRole && index.column() == Medicine)
        return _picked[index.row()] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && index.column() != Medicine && index.column() != Supplier)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReorderTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Medicine)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == OrderQty)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ReorderTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= _rows.size())
        return false;
    if (role == Qt::CheckStateRole && index.column() == Medicine) {
        // Just Qt::Checked counts as picked; any other value unpicks the row.
        _picked[index.row()] = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole && index.column() == OrderQty) {
        bool ok = false;
        const int quantity = value.toInt(&ok);
        // Text that is not a whole number, or a number such as 0, is refused and the old quantity
        // stays.
        if (!ok || quantity < 1)
            return false; // an order line is at least one pack; unpick the row to leave it out
        _quantities[index.row()] = quantity;
    } else {
        return false;
    }
    // The user role is named because the sort value may have changed: a proxy sorted by order
    // quantity needs it to move the row.
    emit dataChanged(index, index, {role, Qt::DisplayRole, Qt::UserRole});
    return true;
}
