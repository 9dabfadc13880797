#include "CatalogueListModel.h"

void CatalogueListModel::setMedicines(QList<MedicineModel> medicines) {
    beginResetModel();
    _medicines = std::move(medicines);
    endResetModel();
}

QString CatalogueListModel::subtitle(int row) const {
    const MedicineModel& m = _medicines.at(row);
    return m.genericName + QStringLiteral(" • ") + m.manufacturer + QStringLiteral(" • ") + m.unit +
           QStringLiteral(" (") + QString::number(m.packSize) + QStringLiteral("/pack) • ") + m.rackLocation;
}

StatusPill::Look CatalogueListModel::schedule(int row) const {
    return StatusPill::scheduleLook(_medicines.at(row).scheduleType);
}

StatusPill::Look CatalogueListModel::stock(int row) const {
    const MedicineModel& m = _medicines.at(row);
    return StatusPill::stockLook(m.minStockAlert, m.currentStock, m.looseTablets);
}

int CatalogueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_medicines.size());
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _medicines.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return _medicines.at(row).name;
    case Qt::AccessibleTextRole:
        return QStringList{_medicines.at(row).name, schedule(row).text, subtitle(row), stock(row).text}.join(
            QStringLiteral(", "));
    case Qt::AccessibleDescriptionRole:
        // The row's buttons are painted: a screen reader learns their keys.
        return QStringLiteral("Enter shows the batches, F2 edits, Delete deletes.");
    case SubtitleRole:
        return subtitle(row);
    case ScheduleRole:
        return schedule(row).text;
    case StockRole:
        return stock(row).text;
    case IdRole:
        return _medicines.at(row).id;
    default:
        return {};
    }
}
