/*
 * Collects a customer's details in a modal form and hands the result to CustomerProvider as an
 * addition or an update. The optional customer given to the constructor decides which: when
 * present, load() fills the fields from it and save() builds on it. save() checks the input,
 * assembles the record and closes the dialog once the provider has returned without an error. On a
 * failure the form stays open with its text intact.
 */
#include "CustomerProfileDialog.h"

#include "components/common/BottomNotice.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Gst.h"
#include "providers/CustomerProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Keeps blank input from being stored as an empty string: "  " becomes nullopt, " Rao " becomes
// "Rao".
std::optional<QString> optionalText(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString twoDecimals(double amount) {
    return QString::number(amount, 'f', 2);
}

} // namespace

CustomerProfileDialog::CustomerProfileDialog(CustomerProvider& customers,
                                             std::optional<CustomerModel> existing, QWidget* parent)
    : QDialog(parent), _customers(customers), _existing(std::move(existing)), _form(new QWidget(this)) {
    const QString title =
        isEdit() ? QStringLiteral("Edit Customer Profile") : QStringLiteral("Add Customer Profile");
    setObjectName(QStringLiteral("customerProfileDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(440);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("profileTitle"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    auto* form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    layout->addWidget(_form);

    _name = addLine(QStringLiteral("profileName"), QStringLiteral("Customer Full Name *"), &_nameError);
    _phone = addLine(QStringLiteral("profilePhone"), QStringLiteral("Phone Number *"), &_phoneError);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _email = addLine(QStringLiteral("profileEmail"), QStringLiteral("Email Address"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _address = addLine(QStringLiteral("profileAddress"), QStringLiteral("Address"));
    _gstin =
        addLine(QStringLiteral("profileGstin"), QStringLiteral("GSTIN (business customers)"), &_gstinError);
    _gstin->setPlaceholderText(QStringLiteral("e.g. 27AAPFU0939F1ZV"));
    _doctor = addLine(QStringLiteral("profileDoctor"), QStringLiteral("Regular Prescribing Doctor"));
    _creditLimit = addLine(QStringLiteral("profileCreditLimit"), QStringLiteral("Credit Limit (₹)"));
    _creditLimit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* notesLabel = new QLabel(QStringLiteral("Chronic Medical Notes / Allergies"), _form);
    notesLabel->setProperty("role", QStringLiteral("fieldLabel"));
    _notes = new QPlainTextEdit(_form);
    _notes->setObjectName(QStringLiteral("profileNotes"));
    _notes->setAccessibleName(notesLabel->text());
    _notes->setTabChangesFocus(true);
    _notes->setFixedHeight(72);
    notesLabel->setBuddy(_notes);
    form->addWidget(notesLabel);
    form->addWidget(_notes);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("profileCancel"));
    _save = new QPushButton(QStringLiteral("Save Customer"), this);
    _save->setObjectName(QStringLiteral("profileSave"));
    _save->setProperty("role", QStringLiteral("primary"));
    // Push buttons in a dialog are auto-default, so Enter on a focused Cancel would press it. With
    // that off, Enter goes to Save, the one default button.
    for (QPushButton* button : {cancel, _save}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    _save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &CustomerProfileDialog::save);

    if (_existing)
        load(*_existing);
    else
        _creditLimit->setText(twoDecimals(CustomerModel::defaultCreditLimit));
    _name->setFocus();
}

// Adds a caption and field at the end of the form, so the order of calls is the order on screen.
// Passing error also adds a hidden message label below the field and returns it through the
// pointer.
QLineEdit* CustomerProfileDialog::addLine(const QString& objectName, const QString& label, QLabel** error) {
    auto* caption = new QLabel(label, _form);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    auto* edit = new QLineEdit(_form);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    // The cast relies on the constructor giving _form a QVBoxLayout before the first call.
    auto* layout = static_cast<QVBoxLayout*>(_form->layout());
    layout->addWidget(caption);
    layout->addWidget(edit);
    if (error) {
        *error = new QLabel(_form);
        (*error)->setObjectName(objectName + QStringLiteral("Error"));
        (*error)->setProperty("role", QStringLiteral("fieldError"));
        (*error)->hide();
        layout->addWidget(*error);
        // textEdited fires for user typing but not for setText(), so a message disappears as soon
        // as the user starts correcting the field.
        connect(edit, &QLineEdit::textEdited, *error, &QLabel::hide);
    }
    return edit;
}

// Unset optional fields show as empty text, which optionalText() turns back into nullopt on
// saving.
void CustomerProfileDialog::load(const CustomerModel& customer) {
    _name->setText(customer.name);
    _phone->setText(customer.phone);
    _email->setText(customer.email.value_or(QString()));
    _address->setText(customer.address.value_or(QString()));
    _gstin->setText(customer.gstin.value_or(QString()));
    _doctor->setText(customer.doctorName.value_or(QString()));
    // Two decimals, so saving an untouched form never rounds the limit.
    _creditLimit->setText(twoDecimals(customer.creditLimit));
    _notes->setPlainText(customer.notes.value_or(QString()));
}

// Returns true once the provider has taken the customer and the dialog is accepted. The three
// checks all run before the first return on bad input, so the user sees every problem at once.
bool CustomerProfileDialog::save() {
    // The button doubles as a busy flag: it is off during the provider call and stays off after
    // success, so a repeated call does not store the customer twice.
    if (!_save->isEnabled())
        return false;
    const QString name = _name->text().trimmed();
    const QString phone = _phone->text().trimmed();
    _nameError->setText(QStringLiteral("Customer name is required"));
    _nameError->setVisible(name.isEmpty());
    _phoneError->setText(QStringLiteral("Phone number is required"));
    _phoneError->setVisible(phone.isEmpty());
    // Upper-cased before the check, so a number typed in small letters is judged and stored in
    // capitals. An empty one is allowed, as the field is optional.
    const QString gstin = _gstin->text().trimmed().toUpper();
    const QString gstinProblem = gstin.isEmpty() ? QString() : Gst::gstinError(gstin);
    _gstinError->setText(gstinProblem);
    _gstinError->setVisible(!gstinProblem.isEmpty());
    if (name.isEmpty() || phone.isEmpty() || !gstinProblem.isEmpty())
        return false;

    // Editing starts from the existing record, so what the form does not show, such as the id, the
    // outstanding balance and the creation time, survives the update.
    CustomerModel customer = _existing.value_or(CustomerModel{});
    customer.name = name;
    customer.phone = phone;
    customer.email = optionalText(_email->text());
    customer.address = optionalText(_address->text());
    customer.gstin = optionalText(gstin);
    customer.doctorName = optionalText(_doctor->text());
    customer.notes = optionalText(_notes->toPlainText());
    bool ok = false;
    const double limit = _creditLimit->text().trimmed().toDouble(&ok);
    customer.creditLimit = ok && std::isfinite(limit) ? limit : CustomerModel::defaultCreditLimit;
    const QDateTime now = Clock::now();
    customer.updatedAt = now;
    // A new customer starts without dues, and both timestamps come from the same reading of the
    // clock, so they are equal.
    if (!_existing) {
        customer.outstandingBalance = 0;
        customer.createdAt = now;
    }

    _save->setEnabled(false);
    try {
        if (_existing)
            _customers.updateCustomer(customer);
        else
            _customers.addCustomer(customer);
    } catch (const KestoraError& error) {
        // Enabled again so the user can retry; otherwise the guard at the top would turn down each
        // further attempt.
        _save->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Could not save the customer: ") + error.message());
        return false;
    }
    accept();
    return true;
}
