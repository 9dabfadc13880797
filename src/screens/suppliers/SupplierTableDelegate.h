#pragma once

#include <QStyledItemDelegate>

// Paints the supplier table's cells: the avatar beside the name, the payable in a red or green chip,
// and the four action buttons, whose clicks are announced with the row.
class SupplierTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The button of an action (SupplierTableModel::Action) inside an actions cell.
    static QRect actionRect(const QRect& cell, int action);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void actionRequested(int row, int action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
