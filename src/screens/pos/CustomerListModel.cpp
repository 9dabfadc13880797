/*
 * Filters the full customer list into rows by a search text and serves each row's name, with phone
 * and dues as its tooltip.
 */
#include "CustomerListModel.h"

#include "core/Formatters.h"

void CustomerListModel::setCustomers(const QList<CustomerModel>& all, const QString& search) {
    QList<CustomerModel> shown;
    const QString lower = search.toLower();
    for (const CustomerModel& customer : all) {
        // An empty search keeps everyone. Both sides of the name test are in lower case, so "ASH"
        // finds "Ashok"; a phone matches on any part of it, so "98" may stand in the middle.
        if (lower.isEmpty() || customer.name.toLower().contains(lower) || customer.phone.contains(lower))
            shown.append(customer);
    }
    replaceRows(std::move(shown), std::equal_to<CustomerModel>());
}

QString CustomerListModel::detailText(const CustomerModel& customer) {
    QString text = QStringLiteral("Ph: ") + customer.phone + QStringLiteral(" ");
    if (customer.hasDues())
        text += QStringLiteral("• Due: ") + Formatters::currency(customer.outstandingBalance);
    return text;
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const CustomerModel& customer = _rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return customer.name;
    if (role == Qt::ToolTipRole)
        return detailText(customer);
    return {};
}
