#pragma once

#include "components/common/RowListModel.h"
#include "data/models/SupplierModel.h"

#include <QList>

// Every supplier with what the shop owes it, painted by AccountRowDelegate, with "Make Payment"
// for a supplier who is owed something.
class SupplierPayablesModel : public RowListModel<SupplierModel> {
    Q_OBJECT

public:
    using RowListModel::RowListModel;

    void setSuppliers(QList<SupplierModel> suppliers);
    const SupplierModel& supplierAt(int row) const { return _rows.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
};
