// The accounts' side of the store: payments received from customers and made to suppliers, and the
// account reads that stay bounded however long the history grows.
#include "AccountStore.h"
#include "DatabaseHelper.h"
#include "Query.h"
#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Uuid.h"
#include "data/models/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <map>

using StoreGuard::guarded;

namespace {

// Receipt and voucher numbers are the last five digits of the millisecond clock (0 to 99999).
qint64 lastFiveDigits(qint64 millis) {
    return ((millis % 100000) + 100000) % 100000;
}

// "pay-" + epoch milliseconds + "-" + eight random hex digits: two payments in one millisecond, here
// or on another machine of the same shop, never share an id (locally or in the cloud).
QString paymentEntryId(qint64 millis) {
    return QStringLiteral("pay-%1-%2").arg(millis).arg(Uuid::v4().left(8));
}

QList<LedgerEntryModel> readEntries(Query& query) {
    const ColumnLookup columns(query.handle());
    QList<LedgerEntryModel> entries;
    while (query.step())
        entries.append(LedgerEntryModel::fromRow(RowReader(query.handle(), columns, "ledger_entries")));
    return entries;
}

// The first moment of a day as stored texts compare: "YYYY-MM-DD" sorts before every time of it.
QString dayStart(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// True for an entry that sorts past `after` in the ledger's newest-first order (created_at, then
// id, descending; missing dates last); binds ?1 to the cursor's created_at and ?2 to its id.
std::string pastCursor(const AccountStore::LedgerCursor& after) {
    return after.createdAt ? "(created_at < ?1 OR (created_at = ?1 AND id < ?2) OR created_at IS NULL)"
                           : "(created_at IS NULL AND id < ?2)";
}

void bindCursor(Query& query, const AccountStore::LedgerCursor& cursor) {
    if (cursor.createdAt)
        query.bind(1, *cursor.createdAt);
    query.bind(2, cursor.id);
}

// Runs `query` once per id, bound at `idIndex` after `bindOthers` (a reset clears every value),
// and keeps the entries found.
template <typename BindOthers>
QList<LedgerEntryModel> readEntriesByIds(Query& query, int idIndex, const QStringList& ids,
                                         BindOthers bindOthers) {
    QList<LedgerEntryModel> entries;
    for (const QString& id : ids) {
        query.reset();
        bindOthers();
        query.bind(idIndex, id);
        entries.append(readEntries(query));
    }
    return entries;
}

} // namespace

void DatabaseHelper::recordPartyPayment(const QString& partyId, const QString& partyName,
                                        const QString& partyType, double amount, const QString& paymentMode,
                                        const QString& notes, const std::optional<QDateTime>& paymentDate) {
    AccountStore::recordPartyPayment(*this, partyId, partyName, partyType, amount, paymentMode, notes,
                                     paymentDate);
}

namespace AccountStore {

LedgerEntryModel recordPartyPayment(DatabaseHelper& store, const QString& partyId, const QString& partyName,
                                    const QString& partyType, double amount, const QString& paymentMode,
                                    const QString& notes, const std::optional<QDateTime>& paymentDate) {
    const QDateTime paidAt = paymentDate.value_or(Clock::now());
    const bool customer = partyType == QLatin1String("customer");
    const QString table = customer ? QStringLiteral("customers") : QStringLiteral("suppliers");

    return guarded([&] {
        SQLite::Database& db = store.database();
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

        const QString entryId = paymentEntryId(Clock::now().toMSecsSinceEpoch());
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
            .balanceBefore = oldBalance,
            .createdAt = paidAt,
        };
        const Json row = entry.toMap();
        store.insertRow(QStringLiteral("ledger_entries"), row);
        store.enqueue(QStringLiteral("sync-") + entryId, QStringLiteral("ledger_entry"), entryId,
                      QStringLiteral("INSERT"), row, paidAt);

        // The cloud copy must carry the new balance too, so the party row follows its entry.
        store.enqueueCurrentRow(table, customer ? QStringLiteral("customer") : QStringLiteral("supplier"),
                                partyId, QStringLiteral("UPDATE"));

        tx.commit();
        return entry;
    });
}

double balanceBeforePayment(DatabaseHelper& store, const LedgerEntryModel& payment) {
    if (payment.balanceBefore)
        return *payment.balanceBefore;
    // A payment stored before the balance was kept with it: worked out from the entries.
    if (payment.balanceAfter > 0.005)
        return payment.balanceAfter + payment.amount;
    // The payment settled the account, so it owed at most the amount: the earlier entry tells how much.
    return guarded([&] {
        Query earlier(store.database(),
                      "SELECT balance_after FROM ledger_entries WHERE party_id = ?1 AND party_type = ?2 "
                      "AND rowid < (SELECT rowid FROM ledger_entries WHERE id = ?3) "
                      "ORDER BY rowid DESC LIMIT 1");
        earlier.bind(1, payment.partyId);
        earlier.bind(2, payment.partyType);
        earlier.bind(3, payment.id);
        if (!earlier.step())
            return payment.amount;
        return std::clamp(sqlite3_column_double(earlier.handle(), 0), 0.0, payment.amount);
    });
}

LedgerPage getLedgerPage(DatabaseHelper& store, int limit, const std::optional<LedgerCursor>& after) {
    return guarded([&] {
        // Missing dates sort last (SQLite orders NULL below every text), as in a newest-first list.
        std::string sql = "SELECT * FROM ledger_entries";
        // Appended in two steps: g++ 12 at -O3 warns falsely (array-bounds) on "literal" + string.
        if (after)
            sql.append(" WHERE ").append(pastCursor(*after));
        sql += " ORDER BY created_at DESC, id DESC LIMIT ?3";
        Query query(store.database(), sql);
        if (after)
            bindCursor(query, *after);
        query.bind(3, static_cast<std::int64_t>(limit) + 1);
        LedgerPage page;
        page.entries = readEntries(query);
        if (page.entries.size() <= limit)
            return page;
        page.entries.removeLast();
        // The cursor holds the stored text, not the record's reading of it (a missing date reads as now).
        Query last(store.database(), "SELECT created_at FROM ledger_entries WHERE id = ?1");
        last.bind(1, page.entries.constLast().id);
        LedgerCursor cursor{.createdAt = std::nullopt, .id = page.entries.constLast().id};
        if (last.step() && sqlite3_column_type(last.handle(), 0) != SQLITE_NULL)
            cursor.createdAt = last.text(0);
        page.next = cursor;
        return page;
    });
}

QList<LedgerEntryModel> getLedgerEntriesFrom(DatabaseHelper& store, const QDate& firstDay) {
    return guarded([&] {
        Query query(store.database(),
                    "SELECT * FROM ledger_entries WHERE created_at >= ?1 ORDER BY created_at DESC, id DESC");
        query.bind(1, dayStart(firstDay));
        return readEntries(query);
    });
}

QList<LedgerEntryModel> getLedgerEntriesByIds(DatabaseHelper& store, const QStringList& ids,
                                              const std::optional<LedgerCursor>& through) {
    return guarded([&] {
        std::string sql = "SELECT * FROM ledger_entries WHERE id = ?3";
        if (through)
            sql.append(" AND NOT ").append(pastCursor(*through));
        Query query(store.database(), sql);
        return readEntriesByIds(query, 3, ids, [&] {
            if (through)
                bindCursor(query, *through);
        });
    });
}

QList<LedgerEntryModel> getLedgerEntriesFrom(DatabaseHelper& store, const QDate& firstDay,
                                             const QStringList& ids) {
    return guarded([&] {
        Query query(store.database(), "SELECT * FROM ledger_entries WHERE id = ?2 AND created_at >= ?1");
        const QString from = dayStart(firstDay);
        return readEntriesByIds(query, 2, ids, [&] { query.bind(1, from); });
    });
}

QList<DayCashTotals> getDayCashTotalsFrom(DatabaseHelper& store, const QDate& firstDay) {
    return guarded([&] {
        std::map<QString, DayCashTotals> days;
        const auto dayOf = [&](const QString& text) -> DayCashTotals& {
            DayCashTotals& totals = days[text];
            totals.day = QDate::fromString(text, Qt::ISODate);
            return totals;
        };
        const QString from = dayStart(firstDay);

        Query ledger(store.database(),
                     "SELECT substr(created_at, 1, 10), reference_type, SUM(amount) FROM ledger_entries "
                     "WHERE created_at >= ?1 AND reference_type IN ('payment_in', 'payment_out') "
                     "GROUP BY 1, 2");
        ledger.bind(1, from);
        while (ledger.step()) {
            DayCashTotals& totals = dayOf(ledger.text(0));
            const double sum = sqlite3_column_double(ledger.handle(), 2);
            if (ledger.text(1) == QLatin1String("payment_in"))
                totals.receipts += sum;
            else
                totals.payments += sum;
        }

        Query expenses(store.database(), "SELECT substr(date, 1, 10), SUM(amount) FROM expenses "
                                         "WHERE date >= ?1 GROUP BY 1");
        expenses.bind(1, from);
        while (expenses.step())
            dayOf(expenses.text(0)).expenses += sqlite3_column_double(expenses.handle(), 1);

        // A credit sale's paid amount is 0: it raised a due and is no money in the drawer.
        Query sales(store.database(), "SELECT substr(created_at, 1, 10), payment_mode, SUM(paid_amount) "
                                      "FROM invoices WHERE created_at >= ?1 AND paid_amount > 0 "
                                      "GROUP BY 1, 2 ORDER BY 1, 2");
        sales.bind(1, from);
        while (sales.step())
            dayOf(sales.text(0))
                .counterSales.append({sales.text(1), sqlite3_column_double(sales.handle(), 2)});

        QList<DayCashTotals> result;
        for (auto& [text, totals] : days) {
            if (totals.day.isValid())
                result.append(std::move(totals));
        }
        return result;
    });
}

} // namespace AccountStore
