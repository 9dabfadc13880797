#pragma once

#include <QFrame>

class PosProvider;
class QLabel;
class QPushButton;

// The bill's figures under the cart lines: subtotal, the discount with its "<n>% Edit" chip, GST,
// and the highlighted net payable (the rounding is inside it, not a line of its own).
class CartTotals : public QFrame {
    Q_OBJECT

public:
    explicit CartTotals(PosProvider& pos, QWidget* parent = nullptr);

    void redraw();
    void setCompact(bool compact);

signals:
    void discountRequested();

private:
    PosProvider& _pos;
    QLabel* _subtotal;
    QPushButton* _discountChip;
    QLabel* _discount;
    QLabel* _tax;
    QLabel* _netPayable;
};
