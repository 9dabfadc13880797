#pragma once

#include "components/common/RowListModel.h"
#include "data/models/MedicineModel.h"

#include <QList>

// The medicines the counter's product list shows, in the order given (the catalogue's filter).
class ProductListModel : public RowListModel<MedicineModel> {
    Q_OBJECT

public:
    using RowListModel::RowListModel;

    void setMedicines(QList<MedicineModel> medicines);
    const MedicineModel& medicineAt(int row) const { return _rows.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
};
