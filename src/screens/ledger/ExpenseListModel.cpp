/*
 * Turns expenses into the texts, colours and buttons that AccountRowDelegate asks for by role.
 * setExpenses() hands a whole new list to the base class, and data() works out each value from the
 * stored row on request. ExpensesTab supplies the list and acts on the buttons.
 */
#include "ExpenseListModel.h"

#include "AccountRowDelegate.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

void ExpenseListModel::setExpenses(QList<ExpenseModel> expenses) {
    // Rows are compared as whole expenses, not by id alone, so an edited amount or title counts as
    // a difference.
    replaceRows(std::move(expenses), std::equal_to<ExpenseModel>());
}

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ExpenseModel& expense = _rows.at(index.row());
    const QString line = expense.category + QStringLiteral(" • Paid via ") + expense.paymentMode +
                         QStringLiteral(" • ") + Formatters::date(expense.date);
    switch (role) {
    case Qt::DisplayRole:
    case AccountRowDelegate::TitleRole:
        return expense.title;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3").arg(expense.title, line, Formatters::currency(expense.amount));
    case AccountRowDelegate::IconRole:
        return static_cast<int>(Icons::Kind::Document);
    case AccountRowDelegate::AvatarColorRole:
        return AppTheme::status(AppTheme::Status::Red);
    case AccountRowDelegate::SubtitleRole:
        return line;
    case AccountRowDelegate::AmountRole:
        return Formatters::currency(expense.amount);
    case AccountRowDelegate::AmountColorRole:
        return AppTheme::status(AppTheme::Status::Red);
    case AccountRowDelegate::ButtonsRole:
        // The order here must match the Button enum: edit at position 0, delete at position 1.
        // ExpensesTab compares the clicked position with DeleteButton, so swapping the entries
        // would make the pencil delete.
        return QVariantList{
            AccountRowDelegate::button({}, true, static_cast<int>(Icons::Kind::Pencil),
                                       QStringLiteral("Edit Expense")),
            AccountRowDelegate::button({}, true, static_cast<int>(Icons::Kind::Delete),
                                       QStringLiteral("Delete Expense")),
        };
    default:
        return {};
    }
}
