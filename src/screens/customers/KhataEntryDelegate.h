#pragma once

#include "data/models/LedgerEntryModel.h"

#include <QStyledItemDelegate>

// Paints one entry of a customer's khata history: its notes (or its reference type), its date and
// time, and at the right "+ amount" in red for what the customer came to owe, "- amount" in green
// for what was paid.
class KhataEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 56;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The three painted texts, also read out to screen readers.
    static QString titleText(const LedgerEntryModel& entry);
    static QString amountText(const LedgerEntryModel& entry);
    static QString describe(const LedgerEntryModel& entry);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
