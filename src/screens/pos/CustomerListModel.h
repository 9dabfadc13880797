#pragma once

#include "components/common/RowListModel.h"
#include "data/models/CustomerModel.h"

#include <QList>

// The customers of the customer dialog: every customer whose name (in any letter case) or phone
// holds the search text, in the list's order.
class CustomerListModel : public RowListModel<CustomerModel> {
    Q_OBJECT

public:
    using RowListModel::RowListModel;

    void setCustomers(const QList<CustomerModel>& all, const QString& search);
    const CustomerModel& customerAt(int row) const { return _rows.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "Ph: <phone> " and, for a balance above 0.01, "• Due: <balance>".
    static QString detailText(const CustomerModel& customer);

private:
};
