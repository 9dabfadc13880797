/*
 * Keeps an in-memory list of customers in step with the store and tells screens about it through
 * changed. Edits and payments go to the store and don't touch the list here; the store's committed
 * notice brings the affected rows back. Search text and dues switch are applied when the filtered
 * list is asked for, so changing them needs no reload.
 */
#include "CustomerProvider.h"

#include "ListPatch.h"
#include "data/database/AccountStore.h"

#include <QtDebug>

CustomerProvider::CustomerProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // Another user's customers must never stay on screen, even when the reload after the switch fails.
    _db.addUserSwitchListener(this, [this] {
        _customers.clear();
        emit changed();
    });
    // Every write (a sale on credit, a purchase, a payment, an edit) reaches the list through the
    // store's change notice: those rows are read again and put in place, name ascending.
    connect(&_db.notifier(), &StoreNotifier::committed, this, [this](const StoreChanges& changes) {
        const QStringList ids = changes.ids(QStringLiteral("customers"));
        // A commit that touched no customers causes no redraw.
        if (ids.isEmpty())
            return;
        // The rows are read before patchList is entered, so a failed read leaves the list as it
        // was. The error is caught here because exceptions must not escape a slot into Qt's signal
        // delivery.
        try {
            patchList(_customers, ids, _db.getCustomersByIds(ids),
                      [](const CustomerModel& a, const CustomerModel& b) { return a.name < b.name; });
        } catch (const std::exception& error) {
            qWarning("Customers could not follow a store change: %s", error.what());
        }
        emit changed();
    });
}

// Both tests must pass: with the switch on, a search for "98" shows customers with dues whose name
// or phone contains 98.
bool CustomerProvider::_passes(const CustomerModel& customer) const {
    const bool textMatches = _searchQuery.isEmpty() ||
                             customer.name.toLower().contains(_searchQuery.toLower()) ||
                             customer.phone.contains(_searchQuery);
    const bool duesMatch = !_onlyWithDues || customer.hasDues();
    return textMatches && duesMatch;
}

QList<CustomerModel> CustomerProvider::filteredCustomers() const {
    QList<CustomerModel> result;
    for (const CustomerModel& customer : _customers) {
        if (_passes(customer))
            result.append(customer);
    }
    return result;
}

double CustomerProvider::totalOutstandingDues() const {
    double total = 0;
    // Balances are summed with their signs, so a negative one lowers the total.
    for (const CustomerModel& customer : _customers)
        total += customer.outstandingBalance;
    return total;
}

void CustomerProvider::loadCustomers() {
    _isLoading = true;
    emit changed();
    try {
        // The list is assigned after the read has succeeded, so a throw leaves the old one in
        // place. On both ways out the loading flag is cleared before changed is emitted, so
        // listeners don't redraw a finished load as still running.
        _customers = _db.getCustomers();
    } catch (...) {
        _isLoading = false;
        emit changed();
        throw;
    }
    _isLoading = false;
    emit changed();
}

void CustomerProvider::setSearchQuery(const QString& text) {
    // Trimming turns a search of spaces into an empty one, which every customer passes.
    _searchQuery = text.trimmed();
    emit changed();
}

void CustomerProvider::toggleOnlyWithDues(bool value) {
    _onlyWithDues = value;
    emit changed();
}

void CustomerProvider::addCustomer(const CustomerModel& customer) {
    _db.insertCustomer(customer);
}

void CustomerProvider::updateCustomer(const CustomerModel& customer) {
    _db.updateCustomerProfile(customer);
}

LedgerEntryModel CustomerProvider::collectCustomerPayment(const CustomerModel& customer, double amount,
                                                          const QString& paymentMode, const QString& notes) {
    // The party kind "customer" must match the one getCustomerLedger asks for, or the payment
    // would be missing from that ledger.
    const LedgerEntryModel entry = AccountStore::recordPartyPayment(
        _db, customer.id, customer.name, QStringLiteral("customer"), amount, paymentMode, notes);
    return entry;
}

QList<LedgerEntryModel> CustomerProvider::getCustomerLedger(const QString& customerId) {
    return _db.getLedgerEntries(QStringLiteral("customer"), customerId);
}
