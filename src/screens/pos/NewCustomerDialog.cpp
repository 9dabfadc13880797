/*
 * Collects a new customer's details, checks them, stores the customer and selects it for the
 * current bill. The helpers build each input and, for the checked ones, a hidden error label below
 * it. save() does the rest in a fixed order: show the field errors, stop if there are any, store
 * through the customer provider, then select through the cart provider and close. Any earlier exit
 * leaves the dialog open with the typed text intact.
 */
#include "NewCustomerDialog.h"

#include "components/common/BottomNotice.h"
#include "core/Errors.h"
#include "core/Gst.h"
#include "providers/CustomerProvider.h"
#include "providers/PosProvider.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The label is stored as the accessible name, and the constructor reads it back from there as the
// text of the form row.
QLineEdit* field(const QString& objectName, const QString& label) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    return edit;
}

// A red message under a field, hidden until set; typing into the field takes it away.
QLabel* errorUnder(QLineEdit* edit) {
    auto* error = new QLabel;
    // Derived from the field's name: newCustomerPhone gets newCustomerPhoneError.
    error->setObjectName(edit->objectName() + QStringLiteral("Error"));
    error->setProperty("role", QStringLiteral("fieldError"));
    error->setWordWrap(true);
    error->hide();
    // textEdited reports typing by the user, not text set by code. With the label as receiver, the
    // connection ends when either widget is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, error, &QLabel::hide);
    return error;
}

// An empty message hides the label, so save() can call this for each checked field and clear old
// errors in the same pass.
void showError(QLabel* error, const QString& message) {
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

// The field with its message under it, as one cell of the form.
QWidget* withError(QLineEdit* edit, QLabel* error) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit);
    layout->addWidget(error);
    cell->setFocusProxy(edit); // the row's label names and focuses the field
    return cell;
}

} // namespace

// Members are initialised in the order the class declares them. The error labels read the name of
// their field, so the fields must stay declared before them.
NewCustomerDialog::NewCustomerDialog(PosProvider& pos, CustomerProvider& customers, QWidget* parent)
    : QDialog(parent), _pos(pos), _customers(customers),
      _name(field(QStringLiteral("newCustomerName"), QStringLiteral("Customer Full Name *"))),
      _phone(field(QStringLiteral("newCustomerPhone"), QStringLiteral("Phone Number *"))),
      _address(field(QStringLiteral("newCustomerAddress"), QStringLiteral("Address"))),
      _gstin(field(QStringLiteral("newCustomerGstin"), QStringLiteral("GSTIN (business customers)"))),
      _doctor(field(QStringLiteral("newCustomerDoctor"), QStringLiteral("Consulting Doctor"))),
      _creditLimit(field(QStringLiteral("newCustomerCreditLimit"), QStringLiteral("Credit Limit (₹)"))),
      _nameError(errorUnder(_name)), _phoneError(errorUnder(_phone)), _gstinError(errorUnder(_gstin)) {
    setObjectName(QStringLiteral("newCustomerDialog"));
    setWindowTitle(QStringLiteral("Add New Customer Profile"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Add New Customer Profile"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    auto* form = new QFormLayout;
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _creditLimit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The prefilled limit is the same constant that save() falls back to.
    _creditLimit->setText(QString::number(CustomerModel::defaultCreditLimit));
    // A placeholder is not part of the text, so an untouched field still reads as empty in save().
    _gstin->setPlaceholderText(QStringLiteral("e.g. 27AAPFU0939F1ZV"));
    // One table sets the order of the rows and which fields can show an error; a null label marks
    // a field that save() accepts as it is.
    const QList<QPair<QLineEdit*, QLabel*>> rows{{_name, _nameError}, {_phone, _phoneError},
                                                 {_address, nullptr}, {_gstin, _gstinError},
                                                 {_doctor, nullptr},  {_creditLimit, nullptr}};
    for (const auto& [edit, error] : rows) {
        if (error)
            form->addRow(edit->accessibleName(), withError(edit, error));
        else
            form->addRow(edit->accessibleName(), edit);
    }
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("newCustomerCancel"));
    auto* saveButton = new QPushButton(QStringLiteral("Save Customer"));
    saveButton->setObjectName(QStringLiteral("newCustomerSave"));
    saveButton->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {cancel, saveButton}) {
        button->setAccessibleName(button->text());
        // Keeps a focused Cancel from taking the Enter key, which belongs to the default Save
        // button.
        button->setAutoDefault(false);
    }
    saveButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &NewCustomerDialog::save);
    _name->setFocus();
}

void NewCustomerDialog::save() {
    const QString name = _name->text().trimmed();
    const QString phone = _phone->text().trimmed();
    // Capitals are applied before the check, so a GSTIN typed in small letters is checked and
    // stored in upper case.
    const QString gstin = _gstin->text().trimmed().toUpper();
    // All three fields are marked before the method returns, so a blank name and a blank phone
    // show up together and not one per attempt.
    showError(_nameError, name.isEmpty() ? QStringLiteral("Customer name is required") : QString());
    showError(_phoneError, phone.isEmpty() ? QStringLiteral("Phone number is required") : QString());
    // The field is optional, so blank text skips the check. An empty result from the check means
    // there is no problem.
    const QString gstinProblem = gstin.isEmpty() ? QString() : Gst::gstinError(gstin);
    showError(_gstinError, gstinProblem);
    if (name.isEmpty() || phone.isEmpty() || !gstinProblem.isEmpty())
        return;
    bool ok = false;
    // Blank text or letters leave ok false and lead to the default limit below; "5000" is taken as
    // 5000.
    const double limit = _creditLimit->text().trimmed().toDouble(&ok);
    CustomerModel customer;
    customer.name = name;
    customer.phone = phone;
    const QString address = _address->text().trimmed();
    const QString doctor = _doctor->text().trimmed();
    // Blank optional fields are stored as no value, which keeps "not given" distinct from an empty
    // string.
    customer.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    customer.doctorName = doctor.isEmpty() ? std::nullopt : std::optional<QString>(doctor);
    customer.gstin = gstin.isEmpty() ? std::nullopt : std::optional<QString>(gstin);
    // "inf" reads as a number too; a limit no sale can reach is no limit.
    customer.creditLimit = ok && std::isfinite(limit) ? limit : CustomerModel::defaultCreditLimit;
    try {
        // Storing comes before selecting: if it throws, the return below is taken and the bill
        // never refers to a customer that was not saved.
        _customers.addCustomer(customer);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not save the customer: ") + error.message());
        return;
    }
    _pos.selectCustomer(customer);
    accept();
}
