#pragma once

#include "providers/ReorderList.h"

#include <QAbstractTableModel>
#include <QList>

// The reorder list as a table: each row can be picked for ordering (all are at first) and its order
// quantity changed (the suggestion at first). Qt::UserRole gives each cell's value for sorting
// (numbers as numbers) and, in the supplier column, the supplier's id for the filter.
class ReorderTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Medicine,
        Stock,
        Sold,
        Cover,
        Suggested,
        OrderQty,
        Supplier,
        Rate,
        LastPurchase,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<ReorderRow> rows);
    const QList<ReorderRow>& rows() const { return _rows; }
    bool isPicked(int row) const { return _picked.value(row); }
    int orderQuantity(int row) const { return _quantities.value(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QVariant display(const ReorderRow& row, int column, int quantity) const;
    QVariant sortValue(const ReorderRow& row, int column, int quantity) const;

    QList<ReorderRow> _rows;
    QList<bool> _picked;
    QList<int> _quantities;
};
