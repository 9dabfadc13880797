#pragma once

#include "data/models/CustomerModel.h"

#include <QAbstractListModel>
#include <QList>

// The customers of the customer dialog: every customer whose name (in any letter case) or phone
// holds the search text, in the list's order.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setCustomers(const QList<CustomerModel>& all, const QString& search);
    const CustomerModel& customerAt(int row) const { return _shown.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "Ph: <phone> " and, for a balance above 0.01, "• Due: <balance>".
    static QString detailText(const CustomerModel& customer);

private:
    QList<CustomerModel> _shown;
};
