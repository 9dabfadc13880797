/*
 * Holds the list of matches for the picker's popup and gives each row its label; the picker
 * replaces the list whole at every search.
 */
#include "MedicineSuggestionModel.h"

#include "providers/PurchaseLineRules.h"

// The reset tells the attached views to drop their old indexes.
void MedicineSuggestionModel::setMedicines(QList<MedicineModel> medicines) {
    beginResetModel();
    _medicines = std::move(medicines);
    endResetModel();
}

int MedicineSuggestionModel::rowCount(const QModelIndex& parent) const {
    // List items have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(_medicines.size());
}

QVariant MedicineSuggestionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _medicines.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::EditRole)
        return label(_medicines.at(index.row()));
    return {};
}

QString MedicineSuggestionModel::label(const MedicineModel& medicine) {
    QString text = medicine.name + QStringLiteral(" (") + medicine.unit;
    if (MedicineModel::isStripLike(medicine.unit))
        text += QStringLiteral(" • %1 tabs/strip").arg(medicine.packSize);
    return text + QLatin1Char(')');
}
