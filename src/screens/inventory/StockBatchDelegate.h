#pragma once

#include <QStyledItemDelegate>

// Paints a row of a StockBatchModel: the title in bold followed by its expiry pill, the subtitle
// in grey below, the stock in bold at the right (details rows), and a thin divider underneath.
class StockBatchDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 56;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
