#pragma once

#include "data/models/MedicineModel.h"

#include <QAbstractListModel>
#include <QList>

// The medicines the counter's product list shows, in the order given (the catalogue's filter).
class ProductListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setMedicines(QList<MedicineModel> medicines);
    const MedicineModel& medicineAt(int row) const { return _medicines.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<MedicineModel> _medicines;
};
