#pragma once

#include "data/models/ExpenseModel.h"

#include <QWidget>
#include <functional>

class AccountList;
class ExpenseListModel;
class LedgerProvider;
class QLabel;

// "Shop Expenses": what all expenses add up to and every expense, latest date first, each with an
// edit and a delete button (Enter edits the current row, Delete deletes it).
class ExpensesTab : public QWidget {
    Q_OBJECT

public:
    ExpensesTab(LedgerProvider& ledger, std::function<void(const ExpenseModel&)> edit,
                std::function<void(const ExpenseModel&)> remove, QWidget* parent = nullptr);

    AccountList* list() const { return _list; }
    ExpenseListModel* model() const { return _model; }
    void refresh();

private:
    LedgerProvider& _ledger;
    std::function<void(const ExpenseModel&)> _edit;
    std::function<void(const ExpenseModel&)> _remove;
    QLabel* _total;
    ExpenseListModel* _model;
    AccountList* _list;
};
