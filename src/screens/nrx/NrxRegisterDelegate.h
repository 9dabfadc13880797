#pragma once

#include <QStyledItemDelegate>

// Paints the register cells: bold bill, medicine and quantity, the schedule as its status pill, a
// grey second line under the patient (address) and the doctor (registration and address), and the
// voucher button of the action column, whose click asks for the row's voucher.
class NrxRegisterDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The voucher button inside an action cell.
    static QRect voucherButtonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void voucherRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
