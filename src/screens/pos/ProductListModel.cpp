#include "ProductListModel.h"

void ProductListModel::setMedicines(QList<MedicineModel> medicines) {
    beginResetModel();
    _medicines = std::move(medicines);
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_medicines.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _medicines.size())
        return {};
    const MedicineModel& medicine = _medicines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return medicine.name;
    case Qt::ToolTipRole:
        return medicine.genericName;
    default:
        return {};
    }
}
