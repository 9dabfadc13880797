#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The shop's suppliers and what the shop owes them, for the screens: the whole table, a search view
// of it, the total payable, and payments made.
class SupplierProvider : public QObject {
    Q_OBJECT

public:
    explicit SupplierProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // Every supplier, name ascending, as last loaded.
    const QList<SupplierModel>& suppliers() const { return _suppliers; }
    bool isLoading() const { return _isLoading; }
    const QString& searchQuery() const { return _searchQuery; }

    // The suppliers whose name or GSTIN (any letter case) or phone (as typed) contains the search
    // text, in list order.
    QList<SupplierModel> filteredSuppliers() const;
    // What the shop owes all suppliers, whatever the search.
    double totalOutstandingPayables() const;

    // Reloads the list. On failure the previous list stays and the StorageError passes on.
    void loadSuppliers();
    void setSearchQuery(const QString& text);

    // Each writes through the store (which queues the change); the store's change notice then puts
    // the changed rows in place. A failure passes on.
    void addSupplier(const SupplierModel& supplier);
    void updateSupplier(const SupplierModel& supplier);
    // The supplier dialog's edit: the typed payable replaces the stored one only when the user
    // changed it; otherwise the store keeps what it holds (a purchase may have raised it since the
    // list was read).
    void updateSupplierProfile(const SupplierModel& supplier, bool balanceEdited);
    // The supplier's ledger entries and purchases stay.
    void deleteSupplier(const QString& supplierId);
    // Dated paymentDate (now when absent), so a payment can be entered after the day it was made.
    // What the shop owed the supplier just before a stored payment entry: the voucher's "previous
    // payable", the same on the first print and on every reprint.
    double payableBeforePayment(const LedgerEntryModel& payment);
    // Returns the ledger entry as stored (its voucher reference included).
    LedgerEntryModel makeSupplierPayment(const SupplierModel& supplier, double amount,
                                         const QString& paymentMode, const QString& notes,
                                         const std::optional<QDateTime>& paymentDate = std::nullopt);

    // The supplier's ledger entries, newest first.
    QList<LedgerEntryModel> getSupplierLedger(const QString& supplierId);

signals:
    void changed();

private:
    bool _passes(const SupplierModel& supplier) const;

    DatabaseHelper& _db;
    QList<SupplierModel> _suppliers;
    bool _isLoading = false;
    QString _searchQuery;
};
