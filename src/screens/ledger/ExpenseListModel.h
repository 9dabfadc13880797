#pragma once

#include "components/common/RowListModel.h"
#include "data/models/ExpenseModel.h"

#include <QList>

// The shop's expenses, latest date first, painted by AccountRowDelegate with an edit and a delete
// button each.
class ExpenseListModel : public RowListModel<ExpenseModel> {
    Q_OBJECT

public:
    enum Button { EditButton = 0, DeleteButton = 1 };

    using RowListModel::RowListModel;

    void setExpenses(QList<ExpenseModel> expenses);
    const ExpenseModel& expenseAt(int row) const { return _rows.at(row); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
};
