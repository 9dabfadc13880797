#pragma once

#include "data/models/SupplierModel.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SupplierProvider;

// "Add Supplier / Distributor" / "Edit Supplier Profile": edits a copy of the supplier and saves it
// through the provider in one call. The balance field sets the payable directly (no ledger entry);
// on an edit it is written only when changed, so an untouched form keeps the stored payable. A
// blank name or phone is refused with "Name and phone number are required"; a storage failure is
// shown in a red notice and keeps the dialog open.
class SupplierDialog : public QDialog {
    Q_OBJECT

public:
    // `existing` absent: a new supplier.
    SupplierDialog(SupplierProvider& suppliers, std::optional<SupplierModel> existing,
                   QWidget* parent = nullptr);

    bool isEdit() const { return _existing.has_value(); }
    // Validates and saves; true when the supplier was stored (the dialog is then accepted).
    bool save();

private:
    QLineEdit* addLine(const QString& objectName, const QString& label, const QString& hint = {});
    void load(const SupplierModel& supplier);

    SupplierProvider& _suppliers;
    std::optional<SupplierModel> _existing;
    QString _shownBalance;
    QWidget* _form;
    QLineEdit* _name;
    QLineEdit* _phone;
    QLineEdit* _email;
    QLineEdit* _gstin;
    QLineEdit* _licence;
    QLineEdit* _balance;
    QPlainTextEdit* _address;
    QLabel* _error;
    QPushButton* _save;
};
