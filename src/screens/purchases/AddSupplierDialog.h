#pragma once

#include <QDialog>

class PurchaseProvider;
class QLabel;
class QLineEdit;
class SupplierProvider;

// "Add New Supplier": stores a supplier and makes it the purchase's supplier. A blank name or phone
// keeps the dialog open with a message under the field; an opening balance that is not a number of
// at least 0 is refused likewise. A storage failure is reported and keeps the dialog open.
class AddSupplierDialog : public QDialog {
    Q_OBJECT

public:
    AddSupplierDialog(SupplierProvider& suppliers, PurchaseProvider& purchases, QWidget* parent = nullptr);

    // Validates and saves; returns whether it saved (and closed).
    bool save();

private:
    SupplierProvider& _suppliers;
    PurchaseProvider& _purchases;
    QLineEdit* _name;
    QLineEdit* _phone;
    QLineEdit* _opening;
    QLineEdit* _gstin;
    QLineEdit* _license;
    QLineEdit* _address;
    QLabel* _nameError;
    QLabel* _phoneError;
    QLabel* _openingError;
};
