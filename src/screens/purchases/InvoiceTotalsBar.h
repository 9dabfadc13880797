#pragma once

#include <QFrame>

class PurchaseProvider;
class QLabel;
class QPushButton;
class Spinner;

// The foot of the purchase page, kept in view below the scrolling cards: the draft's subtotal, GST
// and "TOTAL INVOICE AMOUNT", and "Save & Inward Stock", so the invoice's total can be checked and
// saved at 1280x720 without scrolling away from the lines.
class InvoiceTotalsBar : public QFrame {
    Q_OBJECT

public:
    explicit InvoiceTotalsBar(PurchaseProvider& purchases, QWidget* parent = nullptr);

    QLabel* subtotalLabel() const { return _subtotal; }
    QLabel* taxLabel() const { return _tax; }
    QLabel* totalLabel() const { return _total; }
    QPushButton* saveButton() const { return _save; }

    // "Inwarding Stock..." with a spinner, disabled, while a save runs.
    void setSubmitting(bool submitting);

signals:
    void saveRequested();

private:
    void _refresh();

    PurchaseProvider& _purchases;
    QLabel* _subtotal;
    QLabel* _tax;
    QLabel* _total;
    QPushButton* _save;
    Spinner* _spinner;
};
