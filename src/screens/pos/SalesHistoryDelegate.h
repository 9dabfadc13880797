#pragma once

#include <QStyledItemDelegate>

// Paints the sales history cells: a grey second line under the date (the time) and the customer
// (the phone), the status in red (due) or green (paid), and the print button of the action column,
// whose click asks for the invoice's preview.
class SalesHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The print button inside an action cell.
    static QRect printButtonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void previewRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
