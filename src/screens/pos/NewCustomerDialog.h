#pragma once

#include <QDialog>

class CustomerProvider;
class PosProvider;
class QLabel;
class QLineEdit;

// "Add New Customer Profile": stores a customer and puts it on the bill. A blank name or phone, or a
// GSTIN that is not one (a business customer's, optional), is marked under its field and keeps the
// dialog open; a storage failure is reported and keeps it open with the bill unchanged.
class NewCustomerDialog : public QDialog {
    Q_OBJECT

public:
    NewCustomerDialog(PosProvider& pos, CustomerProvider& customers, QWidget* parent = nullptr);

private:
    void save();

    PosProvider& _pos;
    CustomerProvider& _customers;
    QLineEdit* _name;
    QLineEdit* _phone;
    QLineEdit* _address;
    QLineEdit* _gstin;
    QLineEdit* _doctor;
    QLineEdit* _creditLimit;
    QLabel* _nameError;
    QLabel* _phoneError;
    QLabel* _gstinError;
};
