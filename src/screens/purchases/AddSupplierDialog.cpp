/*
 * Collects a new supplier's details, checks them and stores them. The constructor lays out the
 * fields, each checked one with its own error label, and connects the save button to save().
 * save() validates the input, passes the record to the supplier provider and, once that succeeds,
 * makes it the supplier of the current purchase and closes the dialog.
 */
#include "AddSupplierDialog.h"

#include "FormParts.h"
#include "components/common/BottomNotice.h"
#include "core/Errors.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

AddSupplierDialog::AddSupplierDialog(SupplierProvider& suppliers, PurchaseProvider& purchases,
                                     QWidget* parent)
    : QDialog(parent), _suppliers(suppliers), _purchases(purchases),
      _name(FormParts::lineEdit(QStringLiteral("supplierNameField"),
                                QStringLiteral("Supplier / Distributor Name *"))),
      _phone(FormParts::lineEdit(QStringLiteral("supplierPhoneField"), QStringLiteral("Phone Number *"))),
      _opening(FormParts::lineEdit(QStringLiteral("supplierOpeningField"),
                                   QStringLiteral("Opening Balance (Payable ₹)"))),
      _gstin(FormParts::lineEdit(QStringLiteral("supplierGstinField"), QStringLiteral("GSTIN Number"))),
      _license(
          FormParts::lineEdit(QStringLiteral("supplierLicenseField"), QStringLiteral("Drug License Number"))),
      _address(
          FormParts::lineEdit(QStringLiteral("supplierAddressField"), QStringLiteral("Warehouse Address"))),
      _nameError(FormParts::errorLabel(QStringLiteral("supplierNameError"))),
      _phoneError(FormParts::errorLabel(QStringLiteral("supplierPhoneError"))),
      _openingError(FormParts::errorLabel(QStringLiteral("supplierOpeningError"))) {
    setObjectName(QStringLiteral("addSupplierDialog"));
    setWindowTitle(QStringLiteral("Add New Supplier"));
    setModal(true);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // A field left untouched reads as a balance of zero.
    _opening->setText(QStringLiteral("0.00"));
    _opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(FormParts::column(_name, {_nameError}));
    layout->addWidget(FormParts::column(_phone, {_phoneError}));
    // The edit sits inside a wrapper with its currency prefix, so its accessible name is handed
    // over separately.
    layout->addWidget(FormParts::column(FormParts::withPrefix(QStringLiteral("₹ "), _opening),
                                        {_openingError}, _opening->accessibleName()));
    for (QLineEdit* edit : {_gstin, _license, _address})
        layout->addWidget(FormParts::column(edit, {}));
    auto* buttons = new QHBoxLayout;
    auto* cancel = FormParts::button(QStringLiteral("addSupplierCancel"), QStringLiteral("Cancel"));
    auto* saveButton = FormParts::button(QStringLiteral("addSupplierSave"), QStringLiteral("Save Supplier"));
    saveButton->setProperty("role", QStringLiteral("primary"));
    // Enter in a text field triggers this button, so the form can be saved from the keyboard.
    saveButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &AddSupplierDialog::save);
    _name->setFocus();
}

// All three checks run before the first return, so every message is visible after one attempt.
// Providers are touched only when all of them pass.
bool AddSupplierDialog::save() {
    const QString name = _name->text().trimmed();
    const QString phone = _phone->text().trimmed();
    // The label is updated on every attempt, with an empty text when the field is filled, so it
    // follows the latest check.
    FormParts::showError(_nameError,
                         name.isEmpty() ? QStringLiteral("Enter the supplier's name") : QString());
    FormParts::showError(_phoneError, phone.isEmpty() ? QStringLiteral("Enter a phone number") : QString());
    // An unreadable or negative opening balance would quietly become a wrong payable.
    const QString openingText = _opening->text().trimmed();
    // Starts true because an empty field skips the conversion and counts as 0.
    bool ok = true;
    const double opening = openingText.isEmpty() ? 0.0 : openingText.toDouble(&ok);
    QString openingMessage;
    if (!ok || !std::isfinite(opening))
        openingMessage = QStringLiteral("Enter a number");
    else if (opening < 0)
        openingMessage = QStringLiteral("Cannot be below 0");
    FormParts::showError(_openingError, openingMessage);
    if (name.isEmpty() || phone.isEmpty() || !openingMessage.isEmpty())
        return false;

    // Blank optional fields become nullopt, which keeps "not given" distinct from an empty text.
    const auto optional = [](const QLineEdit* edit) {
        const QString text = edit->text().trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    SupplierModel supplier;
    supplier.name = name;
    supplier.phone = phone;
    supplier.gstin = optional(_gstin);
    supplier.dlNumber = optional(_license);
    supplier.address = optional(_address);
    supplier.outstandingBalance = opening;
    try {
        _suppliers.addSupplier(supplier);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not save the supplier: ") + error.message());
        // Returning before accept() keeps the dialog and everything typed in it, so the user can
        // try again.
        return false;
    }
    // Runs only after addSupplier() has returned without an error, so a supplier that could not be
    // stored does not end up on the purchase.
    _purchases.setSupplier(supplier);
    accept();
    return true;
}
