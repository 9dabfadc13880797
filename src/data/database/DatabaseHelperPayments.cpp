// The accounts' side of the store: payments received from customers and made to suppliers.
#include "DatabaseHelper.h"

#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using StoreGuard::guarded;

namespace {

// Receipt and voucher numbers are the last five digits of the millisecond clock (0 to 99999).
qint64 lastFiveDigits(qint64 millis) {
    return ((millis % 100000) + 100000) % 100000;
}

} // namespace

void DatabaseHelper::recordPartyPayment(const QString& partyId, const QString& partyName,
                                        const QString& partyType, double amount, const QString& paymentMode,
                                        const QString& notes, const std::optional<QDateTime>& paymentDate) {
    const QDateTime paidAt = paymentDate.value_or(Clock::now());
    const bool customer = partyType == QLatin1String("customer");
    const QString table = customer ? QStringLiteral("customers") : QStringLiteral("suppliers");

    guarded([&] {
        SQLite::Database& db = database();
        SQLite::Transaction tx(db);

        SQLite::Statement read(db, customer ? "SELECT outstanding_balance FROM customers WHERE id = ?"
                                            : "SELECT outstanding_balance FROM suppliers WHERE id = ?");
        SqlRow::bind(read, 1, partyId);
        double oldBalance = 0;
        if (read.executeStep() && !read.getColumn(0).isNull())
            oldBalance = read.getColumn(0).getDouble();
        read.reset();

        // A payment larger than the balance settles it; the surplus is not held as an advance.
        const double newBalance = std::max(0.0, oldBalance - amount);
        SQLite::Statement update(db, customer ? "UPDATE customers SET outstanding_balance = ? WHERE id = ?"
                                              : "UPDATE suppliers SET outstanding_balance = ? WHERE id = ?");
        update.bind(1, newBalance);
        SqlRow::bind(update, 2, partyId);
        update.exec();

        const QString entryId = QStringLiteral("pay-") + QString::number(Clock::now().toMSecsSinceEpoch());
        const QString reference = (customer ? QStringLiteral("REC-") : QStringLiteral("VOUCH-")) +
                                  QString::number(lastFiveDigits(Clock::now().toMSecsSinceEpoch()));

        const LedgerEntryModel entry{
            .id = entryId,
            .partyType = customer ? QStringLiteral("customer") : QStringLiteral("supplier"),
            .partyId = partyId,
            .partyName = partyName,
            .transactionType = customer ? QStringLiteral("credit") : QStringLiteral("debit"),
            .amount = amount,
            .referenceType = customer ? QStringLiteral("payment_in") : QStringLiteral("payment_out"),
            .referenceId = reference,
            .paymentMode = paymentMode,
            .notes = notes,
            .balanceAfter = newBalance,
            .createdAt = paidAt,
        };
        const Json row = entry.toMap();
        insertRow(QStringLiteral("ledger_entries"), row);
        enqueue(QStringLiteral("sync-") + entryId, QStringLiteral("ledger_entry"), entryId,
                QStringLiteral("INSERT"), row, paidAt);

        // The cloud copy must carry the new balance too, so the party row follows its entry.
        enqueueCurrentRow(table, customer ? QStringLiteral("customer") : QStringLiteral("supplier"), partyId,
                          QStringLiteral("UPDATE"));

        tx.commit();
    });
}
