#pragma once

#include "data/models/MedicineModel.h"

#include <QAbstractListModel>
#include <QList>

// The few medicines the purchase screen's picker offers for what is typed, each read as
// name (unit • pack size tabs/strip).
class MedicineSuggestionModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setMedicines(QList<MedicineModel> medicines);
    MedicineModel medicineAt(int row) const { return _medicines.value(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "Dolo 650 (Tablet • 15 tabs/strip)", or "Benadryl (Syrup)".
    static QString label(const MedicineModel& medicine);

private:
    QList<MedicineModel> _medicines;
};
