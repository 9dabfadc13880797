#pragma once

#include <QDateTime>
#include <QFrame>

class ElidingComboBox;
class PurchaseProvider;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class SupplierProvider;

// "Supplier & Invoice Details": the supplier selector with each supplier's dues, the add-supplier
// button, the supplier's invoice number, its date and the payment status. The selector follows the
// draft's supplier; the other fields belong to the screen and reach the draft when it is saved.
class SupplierInvoiceCard : public QFrame {
    Q_OBJECT

public:
    // With at least this much room, the controls stand in one row.
    static constexpr int rowLayoutMinWidth = 650;

    SupplierInvoiceCard(SupplierProvider& suppliers, PurchaseProvider& purchases, QWidget* parent = nullptr);

    ElidingComboBox* supplierBox() const { return _supplier; }
    QLineEdit* invoiceNumberField() const { return _invoiceNumber; }
    QDateEdit* invoiceDateField() const { return _date; }
    QComboBox* paymentStatusBox() const { return _status; }
    QToolButton* addSupplierButton() const { return _add; }

    // "Unpaid" or "Paid".
    QString paymentStatus() const;
    // The chosen day at the current time of day, so purchases of one day keep their order.
    QDateTime invoiceDate() const;
    // A new draft starts on today's date.
    void resetInvoiceDate();
    // True once the user picked a date for this draft.
    bool dateChosen() const { return _dateChosen; }
    bool isRowLayout() const { return _row; }
    // One row or one column for the width the page has to give (not the card's own width, which a
    // row of controls would hold open).
    void fitWidth(int width);

signals:
    void addSupplierRequested();

private:
    void _fillSuppliers();

    SupplierProvider& _suppliers;
    PurchaseProvider& _purchases;
    ElidingComboBox* _supplier;
    QToolButton* _add;
    QLineEdit* _invoiceNumber;
    QDateEdit* _date;
    QComboBox* _status;
    QBoxLayout* _fields;
    bool _row = true;
    bool _dateChosen = false;
};
