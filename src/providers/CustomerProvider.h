#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/CustomerModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// The shop's customers and their credit ("khata") for the screens: the whole table, a search and an
// only-with-dues view of it, the total owed, and payments received.
class CustomerProvider : public QObject {
    Q_OBJECT

public:
    explicit CustomerProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // Every customer, name ascending, as last loaded.
    const QList<CustomerModel>& customers() const { return _customers; }
    bool isLoading() const { return _isLoading; }
    const QString& searchQuery() const { return _searchQuery; }
    bool onlyWithDues() const { return _onlyWithDues; }

    // The customers passing the search text (name in any letter case, phone as typed) and the
    // only-with-dues switch (balance above 0.01), in list order.
    QList<CustomerModel> filteredCustomers() const;
    // What all customers owe, whatever the search and switch.
    double totalOutstandingDues() const;

    // Reloads the list. On failure the previous list stays and the StorageError passes on.
    void loadCustomers();
    void setSearchQuery(const QString& text);
    // Sets the switch to the value given (it does not invert it).
    void toggleOnlyWithDues(bool value);

    // Each writes through the store (which queues the change); the store's change notice then puts
    // the changed rows in place. A failure passes on. An update saves the profile only: the balance
    // stays as the store holds it, since the copy being edited may be older than the last sale.
    void addCustomer(const CustomerModel& customer);
    void updateCustomer(const CustomerModel& customer);
    // Returns the ledger entry as stored (its receipt reference included).
    LedgerEntryModel collectCustomerPayment(const CustomerModel& customer, double amount,
                                            const QString& paymentMode, const QString& notes);

    // The customer's ledger entries, newest first.
    QList<LedgerEntryModel> getCustomerLedger(const QString& customerId);

signals:
    void changed();

private:
    bool _passes(const CustomerModel& customer) const;

    DatabaseHelper& _db;
    QList<CustomerModel> _customers;
    bool _isLoading = false;
    QString _searchQuery;
    bool _onlyWithDues = false;
};
