#pragma once

#include "data/models/LedgerEntryModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class DatabaseHelper;

// The accounts' side of the store: the party payment that hands back what it stored, and the
// account reads that stay bounded however long the ledger grows (a page, a day on, one party).
// Every failure is a StorageError, as everywhere in the store.
namespace AccountStore {

// A payment received from a customer ("customer") or made to a supplier (any other type), in one
// transaction: the balance goes down by the amount (never below 0), a "pay-<ms>-<random>" ledger
// entry with a "REC-"/"VOUCH-" reference and its "sync-<entry id>" queue row are written, dated
// paymentDate (now when absent), and the party row as it now stands is queued when it exists.
// Returns the entry exactly as stored, so a voucher prints the stored reference. The amount is not
// checked here; callers accept only amounts above 0.
LedgerEntryModel recordPartyPayment(DatabaseHelper& store, const QString& partyId, const QString& partyName,
                                    const QString& partyType, double amount, const QString& paymentMode,
                                    const QString& notes,
                                    const std::optional<QDateTime>& paymentDate = std::nullopt);

// What the party owed just before a payment entry was recorded: the balance stored with it. For a
// payment stored without one (an older file): exact when the payment left a
// balance (balance after + amount); when it settled the account, the balance after the party's
// previous entry, capped at the amount (and the amount when there is no earlier entry).
double balanceBeforePayment(DatabaseHelper& store, const LedgerEntryModel& payment);

// Where a page of the ledger ends: the stored created_at text (none for a missing one) and the id
// of the page's last entry.
struct LedgerCursor {
    std::optional<QString> createdAt;
    QString id;
};
struct LedgerPage {
    QList<LedgerEntryModel> entries;
    std::optional<LedgerCursor> next; // none when nothing older is left
};
// Up to `limit` entries of every party, newest first (created_at, then id, descending; entries
// without a date last), starting after `after` (from the newest when absent).
LedgerPage getLedgerPage(DatabaseHelper& store, int limit,
                         const std::optional<LedgerCursor>& after = std::nullopt);
// Every entry dated on or after the first moment of `firstDay`, newest first.
QList<LedgerEntryModel> getLedgerEntriesFrom(DatabaseHelper& store, const QDate& firstDay);

// For applying change notices to the lists above, one row read per id (ids with no row are left
// out, the rest in no particular order):
// - the entries with those ids that a list from the newest entry down to `through` holds, that is
//   that do not sort past it (every one of them when `through` is absent);
QList<LedgerEntryModel> getLedgerEntriesByIds(DatabaseHelper& store, const QStringList& ids,
                                              const std::optional<LedgerCursor>& through);
// - the entries with those ids dated on or after the first moment of `firstDay`.
QList<LedgerEntryModel> getLedgerEntriesFrom(DatabaseHelper& store, const QDate& firstDay,
                                             const QStringList& ids);

// The money of one day, added up in SQL: payments received and made, expenses by their date, and
// what the counter took for sales (paid amounts, by payment mode, in the order of the mode names).
struct DayCashTotals {
    QDate day;
    double receipts = 0;
    double payments = 0;
    double expenses = 0;
    QList<std::pair<QString, double>> counterSales;
};
// Each day from `firstDay` on that has any of these, in date order.
QList<DayCashTotals> getDayCashTotalsFrom(DatabaseHelper& store, const QDate& firstDay);

} // namespace AccountStore
