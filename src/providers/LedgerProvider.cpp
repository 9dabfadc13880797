/*
 * Holds the day book's entries, day totals and expenses, and answers the day's figures from them.
 * loadLedgerData fills everything; from then on each commit notice that touches entries, expenses
 * or invoices runs _apply, which reads the changed rows and patches the lists. The expense methods
 * only write to the store and rely on that notice. The day figures look up the current date at
 * each call among rows held from the load day on. changed() tells the screens to read again.
 */
#include "LedgerProvider.h"

#include "ListPatch.h"
#include "core/Clock.h"

#include <QtDebug>

namespace {

// The ledger's order: newest first, the same moments by id descending.
bool newestFirst(const LedgerEntryModel& a, const LedgerEntryModel& b) {
    // The id settles ties, since without it entries of the same moment would have no defined
    // order.
    return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
}

// Expenses with an equal date count as equivalent; neither is ordered ahead of the other.
bool latestDateFirst(const ExpenseModel& a, const ExpenseModel& b) {
    return a.date > b.date;
}

} // namespace

LedgerProvider::LedgerProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // Another user's accounts must never stay on screen, even when the reload after the switch fails.
    _db.addUserSwitchListener(this, [this] {
        // Stops _apply from patching emptied lists until a load succeeds. _loadDay can stay,
        // because it is read only while _loaded is set.
        _loaded = false;
        _entries.clear();
        // Without this, loadMoreEntries would read on from the previous user's position.
        _nextPage.reset();
        _entriesFromLoadDay.clear();
        _dayTotals.clear();
        _expenses.clear();
        _expensesTotal = 0;
        emit changed();
    });
    connect(&_db.notifier(), &StoreNotifier::committed, this, &LedgerProvider::_apply);
}

void LedgerProvider::_apply(const StoreChanges& changes) {
    const QString entriesTable = QStringLiteral("ledger_entries");
    const QString expensesTable = QStringLiteral("expenses");
    // A sale at the counter moves the day's takings without any ledger entry.
    if (!_loaded || !(changes.touches(entriesTable) || changes.touches(expensesTable) ||
                      changes.touches(QStringLiteral("invoices"))))
        return;
    try {
        // A commit that touched only invoices leaves both id lists empty, so just the day totals
        // are read again.
        const QStringList entryIds = changes.ids(entriesTable);
        const QStringList expenseIds = changes.ids(expensesTable);
        // Every read before anything is replaced: the figures never mix two moments. Only the
        // changed rows are read; the day figures are the store's sums over the rows from the load
        // day on, found through the date indexes.
        QList<LedgerEntryModel> listed, fromLoadDay;
        if (!entryIds.isEmpty()) {
            // An entry older than the last one held comes with its page, as loadMoreEntries reads on.
            listed = AccountStore::getLedgerEntriesByIds(_db, entryIds, _nextPage);
            fromLoadDay = AccountStore::getLedgerEntriesFrom(_db, _loadDay, entryIds);
        }
        QList<ExpenseModel> expenses;
        if (!expenseIds.isEmpty())
            expenses = _db.getExpensesByIds(expenseIds);
        QList<AccountStore::DayCashTotals> totals = AccountStore::getDayCashTotalsFrom(_db, _loadDay);

        patchList(_entries, entryIds, std::move(listed), newestFirst);
        patchList(_entriesFromLoadDay, entryIds, std::move(fromLoadDay), newestFirst);
        // The total is added up again only when patchList returns true.
        if (patchList(_expenses, expenseIds, std::move(expenses), latestDateFirst))
            _sumExpenses();
        _dayTotals = std::move(totals);
    } catch (const std::exception& error) {
        // Logged and not passed on, because this runs as a slot and Qt does not support exceptions
        // leaving one. When a read fails, the lists still hold their earlier rows.
        qWarning("The day book could not follow a store change: %s", error.what());
    }
    emit changed();
}

// Starts from 0 each time instead of adjusting the old total, so rounding errors do not pile up
// over many edits.
void LedgerProvider::_sumExpenses() {
    _expensesTotal = 0;
    for (const ExpenseModel& expense : std::as_const(_expenses))
        _expensesTotal += expense.amount;
}

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& LedgerProvider::expenseCategories() {
    static const QStringList categories{
        QStringLiteral("Shop Rent"),          QStringLiteral("Electricity & Utilities"),
        QStringLiteral("Staff Salaries"),     QStringLiteral("Maintenance & Repairs"),
        QStringLiteral("Tea & Refreshments"), QStringLiteral("Miscellaneous"),
    };
    return categories;
}

const QStringList& LedgerProvider::expensePaymentModes() {
    static const QStringList modes{
        QStringLiteral("Cash"),
        QStringLiteral("UPI / QR"),
        QStringLiteral("Bank Transfer"),
        QStringLiteral("Cheque"),
    };
    return modes;
}

QDateTime LedgerProvider::activeDay() const {
    return Clock::now();
}

// The held rows begin at the load day, which may be past: loaded on the 5th and asked on the 6th,
// this leaves out the entries of the 5th.
QList<LedgerEntryModel> LedgerProvider::dayEntries() const {
    const QDate today = activeDay().date();
    QList<LedgerEntryModel> result;
    for (const LedgerEntryModel& entry : _entriesFromLoadDay) {
        if (entry.createdAt.date() == today)
            result.append(entry);
    }
    return result;
}

QList<ExpenseModel> LedgerProvider::dayExpenses() const {
    const QDate today = activeDay().date();
    QList<ExpenseModel> result;
    for (const ExpenseModel& expense : _expenses) {
        if (expense.date.date() == today)
            result.append(expense);
    }
    return result;
}

// Null when no totals are held for today, which callers turn into 0 or an empty list. The pointer
// leads into _dayTotals, so it must not be kept across a load, a change notice or a user switch.
const AccountStore::DayCashTotals* LedgerProvider::_today() const {
    const QDate today = activeDay().date();
    for (const AccountStore::DayCashTotals& totals : _dayTotals) {
        if (totals.day == today)
            return &totals;
    }
    return nullptr;
}

double LedgerProvider::dayReceipts() const {
    const auto* today = _today();
    return today ? today->receipts : 0.0;
}

QList<std::pair<QString, double>> LedgerProvider::dayCounterSales() const {
    const auto* today = _today();
    return today ? today->counterSales : QList<std::pair<QString, double>>();
}

// Receipts of 500 with counter sales of 1200 in cash and 300 by UPI give 2000.
double LedgerProvider::dayCashIn() const {
    double total = dayReceipts();
    for (const auto& [mode, amount] : dayCounterSales())
        total += amount;
    return total;
}

double LedgerProvider::daySupplierPayments() const {
    const auto* today = _today();
    return today ? today->payments : 0.0;
}

// Supplier payments of 400 and expenses of 250 give 650. Both come from the same day's totals, so
// one lookup serves.
double LedgerProvider::dayCashOut() const {
    const auto* today = _today();
    return today ? today->payments + today->expenses : 0.0;
}

// Negative when more went out than came in; 2000 in and 650 out give 1350.
double LedgerProvider::netDayCashflow() const {
    return dayCashIn() - dayCashOut();
}

void LedgerProvider::loadLedgerData() {
    // Sent before any read, so listeners still see the earlier figures at this point.
    emit changed();
    try {
        // Taken once, so that both day queries and _loadDay agree even if midnight passes during
        // the load.
        const QDate today = activeDay().date();
        AccountStore::LedgerPage page = AccountStore::getLedgerPage(_db, kPageSize);
        QList<LedgerEntryModel> fromToday = AccountStore::getLedgerEntriesFrom(_db, today);
        QList<AccountStore::DayCashTotals> totals = AccountStore::getDayCashTotalsFrom(_db, today);
        QList<ExpenseModel> expenses = _db.getExpenses();
        // Replaced together only when every read succeeded: the figures never mix two moments.
        _entries = std::move(page.entries);
        _nextPage = std::move(page.next);
        _entriesFromLoadDay = std::move(fromToday);
        _dayTotals = std::move(totals);
        _expenses = std::move(expenses);
        _sumExpenses();
        _loadDay = today;
        // Set only after every list is in place; from here on _apply follows commits.
        _loaded = true;
    } catch (...) {
        // Listeners were told at the start, so they are told again on failure; the bare throw then
        // passes the same exception on.
        emit changed();
        throw;
    }
    emit changed();
}

void LedgerProvider::loadMoreEntries() {
    if (!_nextPage)
        return;
    // Read into a local first, so a failure leaves both the list and the cursor untouched and the
    // same page can be asked for again.
    AccountStore::LedgerPage page = AccountStore::getLedgerPage(_db, kPageSize, _nextPage);
    _entries.append(page.entries);
    _nextPage = std::move(page.next);
    emit changed();
}

// Before the first successful load the notice is ignored, so an expense added then appears with
// that load.
void LedgerProvider::addExpense(const ExpenseModel& expense) {
    _db.insertExpense(expense);
}

void LedgerProvider::updateExpense(const ExpenseModel& expense) {
    _db.updateExpense(expense);
}

void LedgerProvider::deleteExpense(const QString& expenseId) {
    _db.deleteExpense(expenseId);
}
