#pragma once

#include "data/models/ExpenseModel.h"

#include <QAbstractListModel>
#include <QList>

// The shop's expenses, latest date first, painted by AccountRowDelegate with an edit and a delete
// button each.
class ExpenseListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Button { EditButton = 0, DeleteButton = 1 };

    using QAbstractListModel::QAbstractListModel;

    void setExpenses(QList<ExpenseModel> expenses);
    const ExpenseModel& expenseAt(int row) const { return _expenses.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ExpenseModel> _expenses;
};
