#include "CartLinesModel.h"

#include "core/Formatters.h"

void CartLinesModel::setItems(QList<CartItem> items) {
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

int CartLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_items.size());
}

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const CartItem& item = _items.at(index.row());
    if (role == Qt::DisplayRole)
        return QStringLiteral("%1, %2 %3").arg(item.medicine.name).arg(item.quantity).arg(item.unit);
    // What the line shows: batch, price per unit and the line total.
    if (role == Qt::AccessibleTextRole)
        return QStringLiteral("%1, %2 %3, Batch: %4, %5/%6, Total %7")
            .arg(item.medicine.name)
            .arg(item.quantity)
            .arg(item.unit, item.batch.batchNumber, Formatters::currency(item.unitPrice), item.unit.toLower(),
                 Formatters::currency(item.totalAmount()));
    // The stepper, the unit chip and the remove button are painted: a screen reader learns their keys.
    if (role == Qt::AccessibleDescriptionRole)
        return QStringLiteral("Plus or minus changes the quantity, U switches strip and loose, "
                              "Delete removes the line.");
    return {};
}
