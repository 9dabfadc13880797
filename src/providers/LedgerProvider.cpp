#include "LedgerProvider.h"

#include "core/Clock.h"

LedgerProvider::LedgerProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // Another user's accounts must never stay on screen, even when the reload after the switch fails.
    _db.addUserSwitchListener(this, [this] {
        _entries.clear();
        _nextPage.reset();
        _entriesFromLoadDay.clear();
        _dayTotals.clear();
        _expenses.clear();
        _expensesTotal = 0;
        emit changed();
    });
}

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

double LedgerProvider::dayCashOut() const {
    const auto* today = _today();
    return today ? today->payments + today->expenses : 0.0;
}

double LedgerProvider::netDayCashflow() const {
    return dayCashIn() - dayCashOut();
}

void LedgerProvider::loadLedgerData() {
    emit changed();
    try {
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
        _expensesTotal = 0;
        for (const ExpenseModel& expense : _expenses)
            _expensesTotal += expense.amount;
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
}

void LedgerProvider::loadMoreEntries() {
    if (!_nextPage)
        return;
    AccountStore::LedgerPage page = AccountStore::getLedgerPage(_db, kPageSize, _nextPage);
    _entries.append(page.entries);
    _nextPage = std::move(page.next);
    emit changed();
}

void LedgerProvider::addExpense(const ExpenseModel& expense) {
    _db.insertExpense(expense);
    loadLedgerData();
}

void LedgerProvider::updateExpense(const ExpenseModel& expense) {
    _db.updateExpense(expense);
    loadLedgerData();
}

void LedgerProvider::deleteExpense(const QString& expenseId) {
    _db.deleteExpense(expenseId);
    loadLedgerData();
}
