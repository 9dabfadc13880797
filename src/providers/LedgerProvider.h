#pragma once

#include "data/database/AccountStore.h"
#include "data/database/DatabaseHelper.h"
#include "data/models/ExpenseModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The day book and the shop's expenses. The ledger grows with every sale on credit and every
// payment, so it is never held whole: the newest entries a page at a time, the entries from today
// on, and each day's money added up by the store. Expenses are few and held whole. Once loaded, it
// follows the store's change notices: changed entries and expenses are read again by id and put in
// their place, and the day figures are added up again.
class LedgerProvider : public QObject {
    Q_OBJECT

public:
    // Entries per page of the day book's list.
    static constexpr int kPageSize = 100;

    explicit LedgerProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // The categories an expense can take, in the order offered; the first is the default.
    static const QStringList& expenseCategories();
    // The modes an expense or a party payment can be paid by, in the order offered; the first is
    // the default.
    static const QStringList& expensePaymentModes();

    // The newest ledger entries of every party, newest first: the first page after a load, plus
    // every page loaded since with loadMoreEntries().
    const QList<LedgerEntryModel>& ledgerEntries() const { return _entries; }
    bool hasMoreEntries() const { return _nextPage.has_value(); }
    // Appends the next older page; does nothing when there is none. A failure passes on and
    // leaves the list as it was.
    void loadMoreEntries();
    // Every expense, latest date first.
    const QList<ExpenseModel>& expenses() const { return _expenses; }
    // What all expenses of every date add up to.
    double totalExpenses() const { return _expensesTotal; }

    // The day whose figures are shown: always the present moment, so the figures roll over at
    // midnight without a reload.
    QDateTime activeDay() const;
    QList<LedgerEntryModel> dayEntries() const;
    QList<ExpenseModel> dayExpenses() const; // by the expense's date, not when it was entered

    // Payments received from customers today.
    double dayReceipts() const;
    // What the counter took today for sales, by payment mode (paid amounts; credit sales take
    // nothing), in the order of the mode names.
    QList<std::pair<QString, double>> dayCounterSales() const;
    // Payments received plus counter sales: the money that came in today.
    double dayCashIn() const;
    // Payments made to suppliers today.
    double daySupplierPayments() const;
    // Payments made plus expenses dated today.
    double dayCashOut() const;
    double netDayCashflow() const;

    // Reloads the first page of entries, the entries and day totals from today on, and the
    // expenses. On a failure everything stays as it was and the StorageError passes on.
    void loadLedgerData();

    // Each writes through the store (which queues the change); its change notice brings the write
    // into the lists and figures. A failure passes on and changes nothing.
    void addExpense(const ExpenseModel& expense);
    void updateExpense(const ExpenseModel& expense);
    void deleteExpense(const QString& expenseId);

signals:
    void changed();

private:
    const AccountStore::DayCashTotals* _today() const;
    void _apply(const StoreChanges& changes);
    // Adds up every held expense into the total shown.
    void _sumExpenses();

    DatabaseHelper& _db;
    // Nothing is followed until a load has succeeded: there is nothing shown to follow.
    bool _loaded = false;
    QDate _loadDay;
    QList<LedgerEntryModel> _entries;
    std::optional<AccountStore::LedgerCursor> _nextPage;
    // From the first moment of the day of the last load on: entries dated later stay here too, so
    // the figures of a new day need no reload.
    QList<LedgerEntryModel> _entriesFromLoadDay;
    QList<AccountStore::DayCashTotals> _dayTotals;
    QList<ExpenseModel> _expenses;
    double _expensesTotal = 0;
};
