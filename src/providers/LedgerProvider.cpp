#include "LedgerProvider.h"

#include "core/Clock.h"

namespace {

bool onDay(const QDateTime& moment, const QDate& day) {
    return moment.date() == day;
}

} // namespace

LedgerProvider::LedgerProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // Another user's accounts must never stay on screen, even when the reload after the switch fails.
    _db.addUserSwitchListener(this, [this] {
        _entries.clear();
        _expenses.clear();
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
    for (const LedgerEntryModel& entry : _entries) {
        if (onDay(entry.createdAt, today))
            result.append(entry);
    }
    return result;
}

QList<ExpenseModel> LedgerProvider::dayExpenses() const {
    const QDate today = activeDay().date();
    QList<ExpenseModel> result;
    for (const ExpenseModel& expense : _expenses) {
        if (onDay(expense.date, today))
            result.append(expense);
    }
    return result;
}

double LedgerProvider::dayCashIn() const {
    double total = 0;
    for (const LedgerEntryModel& entry : dayEntries()) {
        const bool received = entry.referenceType == QLatin1String("payment_in");
        // A credit sale raised a due; no money changed hands.
        const bool paidSale = entry.referenceType == QLatin1String("sale") &&
                              entry.paymentMode != QLatin1String("Credit (Khata)");
        if (received || paidSale)
            total += entry.amount;
    }
    return total;
}

double LedgerProvider::dayCashOut() const {
    double total = 0;
    for (const LedgerEntryModel& entry : dayEntries()) {
        if (entry.referenceType == QLatin1String("payment_out"))
            total += entry.amount;
    }
    for (const ExpenseModel& expense : dayExpenses())
        total += expense.amount;
    return total;
}

double LedgerProvider::netDayCashflow() const {
    return dayCashIn() - dayCashOut();
}

void LedgerProvider::loadLedgerData() {
    emit changed();
    try {
        _entries = _db.getLedgerEntries();
        _expenses = _db.getExpenses();
    } catch (...) {
        emit changed();
        throw;
    }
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
