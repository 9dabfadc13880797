// Customer and supplier rows written from their directories.
#include "DatabaseHelper.h"

#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

using StoreGuard::guarded;

namespace {

// The party's stored balance; StorageError when the row is gone (nothing to update).
double storedBalance(SQLite::Database& db, const char* sql, const QString& id, const QString& gone) {
    // The statement must take the id as its only parameter and select the balance as its first
    // column; a NULL balance reads as 0.
    SQLite::Statement read(db, sql);
    SqlRow::bind(read, 1, id);
    if (!read.executeStep())
        throw StorageError(gone);
    return read.getColumn(0).isNull() ? 0.0 : read.getColumn(0).getDouble();
}

} // namespace

void DatabaseHelper::updateCustomerProfile(const CustomerModel& customer) {
    guarded([&] {
        SQLite::Database& db = database();
        SQLite::Transaction tx(db);
        Json row = customer.toMap();
        // The model's balance may be older than the stored one. If a form was opened at 500 and a
        // payment has since brought the account to 200, saving the profile keeps 200.
        row["outstanding_balance"] =
            storedBalance(db, "SELECT outstanding_balance FROM customers WHERE id = ?", customer.id,
                          QStringLiteral("The customer no longer exists"));
        // The queue gets this same row below, so it too carries the stored balance rather than the
        // model's.
        updateRow(QStringLiteral("customers"), row);
        // One commit for the row and its queue row: a profile is never stored without its change.
        enqueue(genericQueueId(customer.id), QStringLiteral("customer"), customer.id,
                QStringLiteral("UPDATE"), row, Clock::now());
        tx.commit();
    });
}

void DatabaseHelper::updateSupplierProfile(const SupplierModel& supplier, bool keepStoredBalance) {
    guarded([&] {
        SQLite::Database& db = database();
        SQLite::Transaction tx(db);
        Json row = supplier.toMap();
        // Read even when the balance is not kept, because this is also the check that the supplier
        // exists; its exception leaves the transaction uncommitted, which rolls it back.
        const double stored = storedBalance(db, "SELECT outstanding_balance FROM suppliers WHERE id = ?",
                                            supplier.id, QStringLiteral("The supplier no longer exists"));
        // Otherwise the supplier's own balance from toMap is written over the stored one.
        if (keepStoredBalance)
            row["outstanding_balance"] = stored;
        updateRow(QStringLiteral("suppliers"), row);
        enqueue(genericQueueId(supplier.id), QStringLiteral("supplier"), supplier.id,
                QStringLiteral("UPDATE"), row, Clock::now());
        tx.commit();
    });
}
