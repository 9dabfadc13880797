/*
 * Builds the add and edit form for one supplier and turns its fields back into a model for the
 * provider. The constructor lays out the widgets, fills them and then records the balance text as
 * first shown. Saving checks the two required fields, copies the rest into a model that starts
 * from the existing record, and calls the provider's update or add. Whether an existing supplier
 * was passed in decides the titles, the button text, the timestamps and which provider call is
 * made.
 */
#include "SupplierDialog.h"

#include "components/common/BottomNotice.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "providers/SupplierProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Makes blank input an absent value: "   " gives nullopt, while " DL-20B " gives "DL-20B".
std::optional<QString> optionalText(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SupplierDialog::SupplierDialog(SupplierProvider& suppliers, std::optional<SupplierModel> existing,
                               QWidget* parent)
    : QDialog(parent), _suppliers(suppliers), _existing(std::move(existing)), _form(new QWidget(this)) {
    // isEdit() reads the member, because the `existing` parameter has already been moved from at
    // this point.
    const QString title =
        isEdit() ? QStringLiteral("Edit Supplier Profile") : QStringLiteral("Add Supplier / Distributor");
    setObjectName(QStringLiteral("supplierDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("supplierDialogTitle"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    // This layout must be installed before the first addLine call, which fetches it back through
    // _form->layout().
    auto* form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    layout->addWidget(_form);

    _name = addLine(QStringLiteral("supplierName"), QStringLiteral("Supplier / Distributor Name *"));
    _phone = addLine(QStringLiteral("supplierPhone"), QStringLiteral("Phone Number *"));
    // The hint only suggests a keyboard to input methods and rejects no typed character; save()
    // checks just that the phone isn't blank.
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _email = addLine(QStringLiteral("supplierEmail"), QStringLiteral("Email Address"));
    _gstin = addLine(QStringLiteral("supplierGstin"), QStringLiteral("GSTIN Number"),
                     QStringLiteral("e.g. 07AAAAA0000A1Z5"));
    _licence = addLine(QStringLiteral("supplierLicence"), QStringLiteral("Drug License Number"),
                       QStringLiteral("DL-20B / 21B"));
    _balance = addLine(QStringLiteral("supplierBalance"),
                       QStringLiteral("Opening Balance (Payable Dues in ₹)"), QStringLiteral("0.00"));
    _balance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* addressLabel = new QLabel(QStringLiteral("Warehouse / Office Address"), _form);
    addressLabel->setProperty("role", QStringLiteral("fieldLabel"));
    _address = new QPlainTextEdit(_form);
    _address->setObjectName(QStringLiteral("supplierAddress"));
    _address->setAccessibleName(addressLabel->text());
    // Tab moves on to the next widget instead of typing a tab character into the address.
    _address->setTabChangesFocus(true);
    _address->setFixedHeight(56);
    addressLabel->setBuddy(_address);
    form->addWidget(addressLabel);
    form->addWidget(_address);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("supplierDialogError"));
    _error->setProperty("role", QStringLiteral("fieldError"));
    _error->hide();
    layout->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("supplierCancel"));
    _save =
        new QPushButton(isEdit() ? QStringLiteral("Update Supplier") : QStringLiteral("Save Supplier"), this);
    _save->setObjectName(QStringLiteral("supplierSave"));
    _save->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {cancel, _save}) {
        button->setAccessibleName(button->text());
        // An auto-default button takes over Enter while it has focus; turning this off leaves
        // Enter with the save button, made the default below.
        button->setAutoDefault(false);
    }
    _save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &SupplierDialog::save);

    if (_existing)
        load(*_existing);
    else
        _balance->setText(QStringLiteral("0.00"));
    // Recorded after both branches so save() can tell whether the user edited the field. Text is
    // compared, not numbers: a stored 10.456 is shown as "10.46", and left alone it still counts
    // as unchanged.
    _shownBalance = _balance->text();
    _name->setFocus();
}

// Appends a caption and its field at the bottom of the form, so the order of the calls is the
// order on screen. The cast holds because the constructor gave _form a QVBoxLayout.
QLineEdit* SupplierDialog::addLine(const QString& objectName, const QString& label, const QString& hint) {
    auto* caption = new QLabel(label, _form);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    auto* edit = new QLineEdit(_form);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    caption->setBuddy(edit);
    auto* layout = static_cast<QVBoxLayout*>(_form->layout());
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

// Absent values become empty fields, which optionalText turns back into absent values on saving.
void SupplierDialog::load(const SupplierModel& supplier) {
    _name->setText(supplier.name);
    _phone->setText(supplier.phone);
    _email->setText(supplier.email.value_or(QString()));
    _gstin->setText(supplier.gstin.value_or(QString()));
    _licence->setText(supplier.dlNumber.value_or(QString()));
    _balance->setText(QString::number(supplier.outstandingBalance, 'f', 2));
    _address->setPlainText(supplier.address.value_or(QString()));
}

bool SupplierDialog::save() {
    // The disabled button doubles as a busy flag: it is set before the provider call and cleared
    // only when that call fails, so a second call during or after a successful save does nothing.
    if (!_save->isEnabled())
        return false;
    const QString name = _name->text().trimmed();
    const QString phone = _phone->text().trimmed();
    if (name.isEmpty() || phone.isEmpty()) {
        const QString message = QStringLiteral("Name and phone number are required");
        _error->setText(message);
        _error->show();
        BottomNotice::showError(this, message);
        return false;
    }
    _error->hide();

    // Starting from the existing record carries over what the form doesn't show, such as the id
    // and the creation time.
    SupplierModel supplier = _existing.value_or(SupplierModel{});
    supplier.name = name;
    supplier.phone = phone;
    supplier.email = optionalText(_email->text());
    supplier.gstin = optionalText(_gstin->text());
    supplier.dlNumber = optionalText(_licence->text());
    supplier.address = optionalText(_address->toPlainText());
    bool ok = false;
    const double balance = _balance->text().trimmed().toDouble(&ok);
    supplier.outstandingBalance = ok && std::isfinite(balance) ? balance : 0.0;
    // One reading of the clock serves both fields, so a new supplier starts with equal creation
    // and update times.
    const QDateTime now = Clock::now();
    supplier.updatedAt = now;
    if (!_existing)
        supplier.createdAt = now;

    _save->setEnabled(false);
    try {
        // The flag passed to the update tells the provider whether the balance text differs from
        // what was first shown.
        if (_existing)
            _suppliers.updateSupplierProfile(supplier, _balance->text() != _shownBalance);
        else
            _suppliers.addSupplier(supplier);
    } catch (const KestoraError& error) {
        // Allows another try with the typed values still in the fields.
        _save->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Could not save the supplier: ") + error.message());
        return false;
    }
    accept();
    return true;
}
