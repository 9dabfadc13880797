#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/ExpenseModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The day book and the shop's expenses: every ledger entry and expense, today's cash in and out
// worked out from them on every read, and the expense writes.
class LedgerProvider : public QObject {
    Q_OBJECT

public:
    explicit LedgerProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // The categories an expense can take, in the order offered; the first is the default.
    static const QStringList& expenseCategories();
    // The modes an expense or a party payment can be paid by, in the order offered; the first is
    // the default.
    static const QStringList& expensePaymentModes();

    // Every ledger entry, newest first, and every expense, latest date first, as last loaded.
    const QList<LedgerEntryModel>& ledgerEntries() const { return _entries; }
    const QList<ExpenseModel>& expenses() const { return _expenses; }

    // The day whose figures are shown: always the present moment, so the figures roll over at
    // midnight without a reload.
    QDateTime activeDay() const;
    QList<LedgerEntryModel> dayEntries() const;
    QList<ExpenseModel> dayExpenses() const; // by the expense's date, not when it was entered
    // Payments received plus sales not on credit.
    double dayCashIn() const;
    // Payments made plus expenses.
    double dayCashOut() const;
    double netDayCashflow() const;

    // Reloads both lists. When the expenses fail to load, the entries are already replaced and the
    // old expenses stay; the StorageError passes on.
    void loadLedgerData();

    // Each writes through the store (which queues the change) and then reloads; a failure passes on
    // without a reload.
    void addExpense(const ExpenseModel& expense);
    void updateExpense(const ExpenseModel& expense);
    void deleteExpense(const QString& expenseId);

signals:
    void changed();

private:
    DatabaseHelper& _db;
    QList<LedgerEntryModel> _entries;
    QList<ExpenseModel> _expenses;
};
