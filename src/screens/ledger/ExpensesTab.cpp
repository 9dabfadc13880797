/*
 * Lists the expenses under their total and passes row actions on to the two callbacks it was
 * given, without changing any data itself. Button clicks, row activation and the Delete key all
 * meet in one lambda, which checks the row and picks the callback. When the provider reports a
 * change, refresh() reads the total and the list again.
 */
#include "ExpensesTab.h"

#include "AccountList.h"
#include "AccountRowDelegate.h"
#include "ExpenseListModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "providers/LedgerProvider.h"

#include <QLabel>
#include <QListView>
#include <QShortcut>
#include <QVBoxLayout>

ExpensesTab::ExpensesTab(LedgerProvider& ledger, std::function<void(const ExpenseModel&)> edit,
                         std::function<void(const ExpenseModel&)> remove, QWidget* parent)
    : QWidget(parent), _ledger(ledger), _edit(std::move(edit)), _remove(std::move(remove)),
      _total(new QLabel), _model(new ExpenseListModel(this)) {
    setObjectName(QStringLiteral("expensesTab"));
    auto* layout = new QVBoxLayout(this);
    _total->setObjectName(QStringLiteral("expensesTotal"));
    _total->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(_total);
    _list = new AccountList(QStringLiteral("expensesList"), QStringLiteral("Shop Expenses"), _model,
                            QStringLiteral("No expenses recorded yet."), this);
    layout->addWidget(_list, 1);

    const auto act = [this](int row, int button) {
        // An invalid index has row -1, which is what the Delete key passes on when the list has no
        // current row.
        if (row < 0 || row >= _model->rowCount())
            return;
        // Taken as a copy because the callback may lead to a refresh that replaces the model's
        // rows, and a reference into them would then dangle.
        const ExpenseModel expense = _model->expenseAt(row);
        if (button == ExpenseListModel::DeleteButton)
            _remove(expense);
        else
            _edit(expense);
    };
    connect(_list->delegate(), &AccountRowDelegate::buttonClicked, this,
            [act](const QModelIndex& index, int button) { act(index.row(), button); });
    connect(_list->view(), &QListView::activated, this,
            [act](const QModelIndex& index) { act(index.row(), ExpenseListModel::EditButton); });
    auto* deleteKey = new QShortcut(QKeySequence(QKeySequence::Delete), _list->view());
    // Limits the shortcut to the time the list view itself has the focus, so Delete pressed in
    // another widget does not remove an expense.
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this,
            [this, act] { act(_list->view()->currentIndex().row(), ExpenseListModel::DeleteButton); });
    connect(&_ledger, &LedgerProvider::changed, this, &ExpensesTab::refresh);
    refresh();
}

void ExpensesTab::refresh() {
    _total->setText(QStringLiteral("Total Shop Expenses: ") + Formatters::currency(_ledger.totalExpenses()));
    _model->setExpenses(_ledger.expenses());
}
