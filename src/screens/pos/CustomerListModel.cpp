#include "CustomerListModel.h"

#include "core/Formatters.h"

void CustomerListModel::setCustomers(const QList<CustomerModel>& all, const QString& search) {
    beginResetModel();
    _shown.clear();
    const QString lower = search.toLower();
    for (const CustomerModel& customer : all) {
        if (lower.isEmpty() || customer.name.toLower().contains(lower) || customer.phone.contains(lower))
            _shown.append(customer);
    }
    endResetModel();
}

QString CustomerListModel::detailText(const CustomerModel& customer) {
    QString text = QStringLiteral("Ph: ") + customer.phone + QStringLiteral(" ");
    if (customer.hasDues())
        text += QStringLiteral("• Due: ") + Formatters::currency(customer.outstandingBalance);
    return text;
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _shown.size())
        return {};
    const CustomerModel& customer = _shown.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return customer.name;
    if (role == Qt::ToolTipRole)
        return detailText(customer);
    return {};
}
