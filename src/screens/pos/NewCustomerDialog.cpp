#include "NewCustomerDialog.h"

#include "components/common/BottomNotice.h"
#include "core/Errors.h"
#include "providers/CustomerProvider.h"
#include "providers/PosProvider.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* field(const QString& objectName, const QString& label) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    return edit;
}

} // namespace

NewCustomerDialog::NewCustomerDialog(PosProvider& pos, CustomerProvider& customers, QWidget* parent)
    : QDialog(parent), _pos(pos), _customers(customers),
      _name(field(QStringLiteral("newCustomerName"), QStringLiteral("Customer Full Name *"))),
      _phone(field(QStringLiteral("newCustomerPhone"), QStringLiteral("Phone Number *"))),
      _address(field(QStringLiteral("newCustomerAddress"), QStringLiteral("Address"))),
      _doctor(field(QStringLiteral("newCustomerDoctor"), QStringLiteral("Consulting Doctor"))),
      _creditLimit(field(QStringLiteral("newCustomerCreditLimit"), QStringLiteral("Credit Limit (₹)"))) {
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
    _creditLimit->setText(QString::number(CustomerModel::defaultCreditLimit));
    for (QLineEdit* edit : {_name, _phone, _address, _doctor, _creditLimit})
        form->addRow(edit->accessibleName(), edit);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("newCustomerCancel"));
    auto* saveButton = new QPushButton(QStringLiteral("Save Customer"));
    saveButton->setObjectName(QStringLiteral("newCustomerSave"));
    saveButton->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {cancel, saveButton}) {
        button->setAccessibleName(button->text());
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
    if (name.isEmpty() || phone.isEmpty())
        return;
    bool ok = false;
    const double limit = _creditLimit->text().trimmed().toDouble(&ok);
    CustomerModel customer;
    customer.name = name;
    customer.phone = phone;
    const QString address = _address->text().trimmed();
    const QString doctor = _doctor->text().trimmed();
    customer.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    customer.doctorName = doctor.isEmpty() ? std::nullopt : std::optional<QString>(doctor);
    customer.creditLimit = ok ? limit : CustomerModel::defaultCreditLimit;
    try {
        _customers.addCustomer(customer);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not save the customer: ") + error.message());
        return;
    }
    _pos.selectCustomer(customer);
    accept();
}
