/*
 * Holds the customers shown in the list and turns each into display strings. The static helpers
 * build the texts for both the painted row and the accessible text in data(), so a wording change
 * belongs in them.
 */
#include "CustomerDirectoryModel.h"

#include "core/Formatters.h"

void CustomerDirectoryModel::setCustomers(QList<CustomerModel> customers) {
    replaceRows(std::move(customers), std::equal_to<CustomerModel>());
}

QString CustomerDirectoryModel::detailText(const CustomerModel& customer) {
    // A missing doctor and one made of spaces both end up as N/A.
    const QString doctor = customer.doctorName.value_or(QString()).trimmed();
    return QStringLiteral("Phone: ") + customer.phone + QStringLiteral(" • Doctor: ") +
           (doctor.isEmpty() ? QStringLiteral("N/A") : doctor);
}

QString CustomerDirectoryModel::limitText(const CustomerModel& customer) {
    return QStringLiteral("Limit: ") + Formatters::currency(customer.creditLimit);
}

QString CustomerDirectoryModel::avatarLetter(const CustomerModel& customer) {
    return customer.name.trimmed().left(1).toUpper();
}

// Rows outside the current list and roles not handled here give an invalid QVariant, which views
// take as no data.
QVariant CustomerDirectoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const CustomerModel& customer = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return customer.name;
    case Qt::AccessibleTextRole:
        return customer.name + QStringLiteral(", ") + detailText(customer) + QStringLiteral(", balance ") +
               Formatters::currency(customer.outstandingBalance) + QStringLiteral(", ") + limitText(customer);
    case Qt::AccessibleDescriptionRole:
        return customer.hasDues() ? QStringLiteral("Has dues") : QStringLiteral("No dues");
    default:
        return {};
    }
}
