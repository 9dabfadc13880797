/*
 * Keeps a copy of the suppliers table in memory and emits changed when the list, the search text
 * or the loading flag may have altered. Writes go to the store alone; the list catches up through
 * the committed notice the constructor connects to, so the write methods neither touch _suppliers
 * nor emit changed themselves. Payments, and the balance before one, go through AccountStore,
 * while ledger entries are read from the store on each call.
 */
#include "SupplierProvider.h"

#include "ListPatch.h"
#include "data/database/AccountStore.h"

#include <QtDebug>

SupplierProvider::SupplierProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // Another user's suppliers must never stay on screen, even when the reload after the switch fails.
    _db.addUserSwitchListener(this, [this] {
        _suppliers.clear();
        emit changed();
    });
    // Every write (a sale on credit, a purchase, a payment, an edit) reaches the list through the
    // store's change notice: those rows are read again and put in place, name ascending.
    connect(&_db.notifier(), &StoreNotifier::committed, this, [this](const StoreChanges& changes) {
        const QStringList ids = changes.ids(QStringLiteral("suppliers"));
        if (ids.isEmpty())
            return;
        // The rows are read before patchList starts, so a failed read leaves the list as it was.
        // The error ends here because Qt does not support exceptions leaving a slot; changed still
        // goes out below.
        try {
            patchList(_suppliers, ids, _db.getSuppliersByIds(ids),
                      [](const SupplierModel& a, const SupplierModel& b) { return a.name < b.name; });
        } catch (const std::exception& error) {
            qWarning("Suppliers could not follow a store change: %s", error.what());
        }
        emit changed();
    });
}

bool SupplierProvider::_passes(const SupplierModel& supplier) const {
    if (_searchQuery.isEmpty())
        return true;
    const QString lower = _searchQuery.toLower();
    return supplier.name.toLower().contains(lower) || supplier.phone.contains(_searchQuery) ||
           (supplier.gstin && supplier.gstin->toLower().contains(lower));
}

QList<SupplierModel> SupplierProvider::filteredSuppliers() const {
    QList<SupplierModel> result;
    for (const SupplierModel& supplier : _suppliers) {
        if (_passes(supplier))
            result.append(supplier);
    }
    return result;
}

double SupplierProvider::totalOutstandingPayables() const {
    double total = 0;
    for (const SupplierModel& supplier : _suppliers)
        total += supplier.outstandingBalance;
    return total;
}

void SupplierProvider::loadSuppliers() {
    _isLoading = true;
    emit changed();
    try {
        // The list is replaced only once the read has returned, and both exits clear the loading
        // flag before emitting, so a listener does not take a finished load for a running one.
        _suppliers = _db.getSuppliers();
    } catch (...) {
        _isLoading = false;
        emit changed();
        throw;
    }
    _isLoading = false;
    emit changed();
}

void SupplierProvider::setSearchQuery(const QString& text) {
    _searchQuery = text.trimmed();
    emit changed();
}

void SupplierProvider::addSupplier(const SupplierModel& supplier) {
    _db.insertSupplier(supplier);
}

void SupplierProvider::updateSupplier(const SupplierModel& supplier) {
    _db.updateSupplier(supplier);
}

void SupplierProvider::updateSupplierProfile(const SupplierModel& supplier, bool balanceEdited) {
    // The store's flag has the opposite sense: true keeps the stored balance, so an edited balance
    // passes false.
    _db.updateSupplierProfile(supplier, !balanceEdited);
}

void SupplierProvider::deleteSupplier(const QString& supplierId) {
    _db.deleteSupplier(supplierId);
}

LedgerEntryModel SupplierProvider::makeSupplierPayment(const SupplierModel& supplier, double amount,
                                                       const QString& paymentMode, const QString& notes,
                                                       const std::optional<QDateTime>& paymentDate) {
    // The party type given here must equal the one getSupplierLedger asks for, or the payment
    // would be missing there.
    const LedgerEntryModel entry = AccountStore::recordPartyPayment(
        _db, supplier.id, supplier.name, QStringLiteral("supplier"), amount, paymentMode, notes, paymentDate);
    return entry;
}

QList<LedgerEntryModel> SupplierProvider::getSupplierLedger(const QString& supplierId) {
    return _db.getLedgerEntries(QStringLiteral("supplier"), supplierId);
}

double SupplierProvider::payableBeforePayment(const LedgerEntryModel& payment) {
    return AccountStore::balanceBeforePayment(_db, payment);
}
