#pragma once

#include "components/common/RowButtonDelegate.h"

// Paints the sales history cells: a grey second line under the date (the time) and the customer
// (the phone), the status in red (due) or green (paid), and the print button of the action column,
// whose click asks for the invoice's preview (buttonClicked).
class SalesHistoryDelegate : public RowButtonDelegate {
    Q_OBJECT

public:
    explicit SalesHistoryDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
