#pragma once

#include "components/common/RowListModel.h"
#include "data/models/CustomerModel.h"

#include <QList>

// The rows of the customer directory: the customers passing the directory's search, in list order.
// The painted texts come from the static helpers, so the delegate and screen readers read the same.
class CustomerDirectoryModel : public RowListModel<CustomerModel> {
    Q_OBJECT

public:
    using RowListModel::RowListModel;

    void setCustomers(QList<CustomerModel> customers);
    const QList<CustomerModel>& customers() const { return _rows; }
    const CustomerModel& customerAt(int row) const { return _rows.at(row); }

    // Dues count from above 0.01, so a paisa left over reads as settled.
    // "Phone: <phone> • Doctor: <doctor or N/A>"
    static QString detailText(const CustomerModel& customer);
    // "Limit: ₹5,000.00"
    static QString limitText(const CustomerModel& customer);
    // Upper-case first letter of the name; empty for an empty name.
    static QString avatarLetter(const CustomerModel& customer);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
};
