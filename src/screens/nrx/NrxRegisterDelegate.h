#pragma once

#include "components/common/RowButtonDelegate.h"

// Paints the register cells: bold bill, medicine and quantity, the schedule as its status pill, a
// grey second line under the patient (address) and the doctor (registration and address), and the
// voucher button of the action column, whose click asks for the row's voucher (buttonClicked).
class NrxRegisterDelegate : public RowButtonDelegate {
    Q_OBJECT

public:
    explicit NrxRegisterDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
