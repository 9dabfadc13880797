#pragma once

#include "components/common/RowListModel.h"
#include "data/models/CustomerModel.h"

#include <QList>

// The customers of the khata tab, painted by AccountRowDelegate: dues in red with a chip, the share
// of the credit limit in use, and "Collect Dues" for a customer who owes.
class KhataListModel : public RowListModel<CustomerModel> {
    Q_OBJECT

public:
    using RowListModel::RowListModel;

    void setCustomers(QList<CustomerModel> customers);
    const CustomerModel& customerAt(int row) const { return _rows.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Balance over the credit limit (a limit not above 0 counts as 1), clamped to 0..1.
    static double creditUseRatio(const CustomerModel& customer);

private:
};
