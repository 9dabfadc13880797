#pragma once

#include <QStyledItemDelegate>

// Paints one customer of the directory: the avatar (red-tinted with dues), the name with a medical
// mark when the customer has health notes, the phone and doctor line, and at the right the balance
// (red with dues, green without) over the credit limit, and a chevron.
class CustomerDirectoryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
