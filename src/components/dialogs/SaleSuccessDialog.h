#pragma once

#include "data/models/InvoiceModel.h"

#include <QDialog>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class SuccessMark;

// Confirms a recorded sale with a short animated check mark, and offers to print it: "Direct Done"
// closes (accepted), "Print Bill" asks for the invoice preview (printRequested) and closes.
class SaleSuccessDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 1100;

    explicit SaleSuccessDialog(const InvoiceModel& invoice, QWidget* parent = nullptr);

    const InvoiceModel& invoice() const { return _invoice; }
    // The confirmation animation, from 0 to kAnimationMs. Tests move it by hand instead of waiting.
    int animationTime() const;
    void setAnimationTime(int ms);
    // The texts' opacity now, 0 to 1.
    double textOpacity() const;

signals:
    void printRequested(const InvoiceModel& invoice);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyProgress(double progress);

    InvoiceModel _invoice;
    SuccessMark* _mark;
    QWidget* _texts;
    QGraphicsOpacityEffect* _textFade;
    QVariantAnimation* _animation;
    bool _started = false;
};
