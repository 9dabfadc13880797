#pragma once

#include "data/models/CustomerModel.h"

#include <QDialog>
#include <optional>

class CustomerProvider;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Add Customer Profile" / "Edit Customer Profile": edits a copy of the customer and saves it through
// the provider in one call. The balance is not a field: an edit saves the profile only and the store
// keeps the dues it holds. A blank name or phone, or a GSTIN that is not one (a business customer's,
// optional), is marked under its field; a storage failure is shown in a red notice and keeps the
// dialog open with the typed values.
class CustomerProfileDialog : public QDialog {
    Q_OBJECT

public:
    // `existing` absent: a new customer.
    CustomerProfileDialog(CustomerProvider& customers, std::optional<CustomerModel> existing,
                          QWidget* parent = nullptr);

    bool isEdit() const { return _existing.has_value(); }
    // Validates and saves; true when the customer was stored (the dialog is then accepted).
    bool save();

private:
    QLineEdit* addLine(const QString& objectName, const QString& label, QLabel** error = nullptr);
    void load(const CustomerModel& customer);

    CustomerProvider& _customers;
    std::optional<CustomerModel> _existing;
    QWidget* _form;
    QLineEdit* _name;
    QLabel* _nameError = nullptr;
    QLineEdit* _phone;
    QLabel* _phoneError = nullptr;
    QLineEdit* _email;
    QLineEdit* _address;
    QLineEdit* _gstin;
    QLabel* _gstinError = nullptr;
    QLineEdit* _doctor;
    QLineEdit* _creditLimit;
    QPlainTextEdit* _notes;
    QPushButton* _save;
};
