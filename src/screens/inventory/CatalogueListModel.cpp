/*
 * Turns the medicines into the texts and pill looks of the catalogue rows. The delegate calls
 * subtitle, schedule and stock directly, and data() uses the same methods for its roles, so a
 * screen reader hears the words that are painted.
 */
#include "CatalogueListModel.h"

// Passes MedicineModel's own field comparison along with the new rows, so the base class can tell
// which of them changed.
void CatalogueListModel::setMedicines(QList<MedicineModel> medicines) {
    replaceRows(std::move(medicines), &MedicineModel::sameFields);
}

QString CatalogueListModel::subtitle(int row) const {
    // at() needs a row that exists; data() checks its index before it calls these methods.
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
        // The whole row is read as one sentence, in the order name, schedule, details, stock.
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
