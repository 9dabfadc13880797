/*
 * Serves the product list's rows, mostly as text for tooltips and screen readers, since
 * ProductCardDelegate paints the card from medicineAt and not from these roles.
 */
#include "ProductListModel.h"

#include "components/common/StatusPill.h"

void ProductListModel::setMedicines(QList<MedicineModel> medicines) {
    replaceRows(std::move(medicines), &MedicineModel::sameFields);
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the current rows as well, so an index kept from a longer list
    // gives an empty value.
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const MedicineModel& medicine = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return medicine.name;
    // The pills are painted, not widgets, so their wording reaches a screen reader only through
    // this role.
    case Qt::AccessibleTextRole:
        // What the card shows in its pills: the schedule and the stock.
        return QStringList{
            medicine.name, StatusPill::scheduleLook(medicine.scheduleType).text,
            StatusPill::stockLook(medicine.minStockAlert, medicine.currentStock, medicine.looseTablets).text}
            .join(QStringLiteral(", "));
    case Qt::AccessibleDescriptionRole:
        return QStringList{medicine.genericName, medicine.rackLocation, medicine.manufacturer}.join(
            QStringLiteral(", "));
    case Qt::ToolTipRole:
        return medicine.genericName;
    default:
        return {};
    }
}
