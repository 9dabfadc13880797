#pragma once

#include "data/models/LedgerEntryModel.h"

#include <QStyledItemDelegate>

// Paints one entry of a supplier's ledger: a receipt mark for a payment made, a bag for a purchase,
// the title with the payment mode in a chip, the date and notes (or reference) line, and at the
// right "- amount" in green for a payment, "+ amount" in red for what the shop came to owe, with
// "Bal: " under it; payment rows carry a print button whose click is announced with the row.
class SupplierLedgerDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 60;

    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isPayment(const LedgerEntryModel& entry) {
        return entry.referenceType == QLatin1String("payment_out");
    }
    static QString titleText(const LedgerEntryModel& entry);
    static QString detailText(const LedgerEntryModel& entry);
    static QString amountText(const LedgerEntryModel& entry);
    static QString describe(const LedgerEntryModel& entry);
    // The print button of a payment row, and its tooltip (also what Enter on the row does).
    static QRect printRect(const QRect& row);
    static constexpr const char* printText = "View & Print Payment Receipt";
    // The print button's words for a payment row; empty for any other.
    static QString actionText(const LedgerEntryModel& entry);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void printRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
