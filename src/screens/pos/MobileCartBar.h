#pragma once

#include <QFrame>

class PosProvider;
class QLabel;
class QPushButton;

// The narrow layout's bar under the product list, shown while the cart has lines: the item count,
// the net payable and "Checkout Cart".
class MobileCartBar : public QFrame {
    Q_OBJECT

public:
    explicit MobileCartBar(PosProvider& pos, QWidget* parent = nullptr);

    // Whether the narrow layout wants the bar at all; it still hides itself while the cart is empty.
    void setActive(bool active);

signals:
    void payRequested();

private:
    void redraw();

    PosProvider& _pos;
    bool _active = false;
    QLabel* _count;
    QLabel* _total;
};
