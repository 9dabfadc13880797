#pragma once

#include "providers/CartItem.h"

#include <QAbstractListModel>
#include <QList>

// The bill's lines as the cart station shows them, copied from the cart on every change.
class CartLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<CartItem> items);
    const CartItem& itemAt(int row) const { return _items.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<CartItem> _items;
};
