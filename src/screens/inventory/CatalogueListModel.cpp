#include "CatalogueListModel.h"

namespace {

// Texts of a row re-read from the same list mostly share their data: that is answered without
// comparing characters, 20,000 rows at a time.
bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Everything a row shows (MedicineModel's == compares ids only); the numbers first, as they change.
bool looksTheSame(const MedicineModel& a, const MedicineModel& b) {
    return a.currentStock == b.currentStock && a.looseTablets == b.looseTablets &&
           a.minStockAlert == b.minStockAlert && a.packSize == b.packSize && sameText(a.name, b.name) &&
           sameText(a.genericName, b.genericName) && sameText(a.manufacturer, b.manufacturer) &&
           sameText(a.unit, b.unit) && sameText(a.rackLocation, b.rackLocation) &&
           sameText(a.scheduleType, b.scheduleType) && sameText(a.category, b.category) &&
           sameText(a.hsnCode, b.hsnCode) && a.barcode == b.barcode;
}

} // namespace

void CatalogueListModel::setMedicines(QList<MedicineModel> medicines) {
    replaceRows(std::move(medicines), looksTheSame);
}

QString CatalogueListModel::subtitle(int row) const {
    const MedicineModel& m = _rows.at(row);
    return m.genericName + QStringLiteral(" • ") + m.manufacturer + QStringLiteral(" • ") + m.unit +
           QStringLiteral(" (") + QString::number(m.packSize) + QStringLiteral("/pack) • ") + m.rackLocation;
}

StatusPill::Look CatalogueListModel::schedule(int row) const {
    return StatusPill::scheduleLook(_rows.at(row).scheduleType);
}

StatusPill::Look CatalogueListModel::stock(int row) const {
    const MedicineModel& m = _rows.at(row);
    return StatusPill::stockLook(m.minStockAlert, m.currentStock, m.looseTablets);
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return _rows.at(row).name;
    case Qt::AccessibleTextRole:
        return QStringList{_rows.at(row).name, schedule(row).text, subtitle(row), stock(row).text}.join(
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
        return _rows.at(row).id;
    default:
        return {};
    }
}
