#pragma once

#include "data/models/SupplierModel.h"

#include <QAbstractListModel>
#include <QList>

// Every supplier with what the shop owes it, painted by AccountRowDelegate, with "Make Payment"
// for a supplier who is owed something.
class SupplierPayablesModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setSuppliers(QList<SupplierModel> suppliers);
    const SupplierModel& supplierAt(int row) const { return _suppliers.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SupplierModel> _suppliers;
};
