#pragma once

#include <QDialog>

class PosProvider;
class QLineEdit;

// "Set Bill Discount %": one percentage field; "Apply" sets the bill discount (text that is not a
// number counts as 0; the cart clamps to 0..100).
class DiscountDialog : public QDialog {
    Q_OBJECT

public:
    explicit DiscountDialog(PosProvider& pos, QWidget* parent = nullptr);

private:
    void apply();

    PosProvider& _pos;
    QLineEdit* _percent;
};
