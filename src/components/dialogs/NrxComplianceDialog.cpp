/*
 * Collects the doctor and patient details for a controlled sale and hands them to PosProvider. The
 * constructor creates the fields, lets the build functions place them, and then fills them from
 * the provider's current details, an order the gender choice depends on. verify() reads the form
 * into one PrescriptionDetails, checks the mandatory entries together and stores the result when
 * none failed. Cancelling writes nothing back. Each checked field has its own error label, which
 * check() shows or hides on every attempt.
 */
#include "NrxComplianceDialog.h"

#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "providers/PosProvider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Hidden explicitly, so the label stays out of sight when the dialog is shown, until check() makes
// it visible.
QLabel* errorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("fieldError"));
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    label->hide();
    return label;
}

// The visible captions are separate labels not linked to their fields, so the label text is also
// set as the accessible name for screen readers. The field has no parent yet; it gets one when its
// layout joins the dialog's.
QLineEdit* field(const QString& objectName, const QString& label, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}

// Shows the message under its field, or hides it; true when the field failed.
bool check(QLabel* error, bool failed, const QString& message) {
    // The text is set even when the field passed, which does no harm as the label is then hidden.
    // Hiding it also removes the message of an earlier attempt.
    error->setText(message);
    error->setVisible(failed);
    return failed;
}

QPlainTextEdit* addressField(const QString& objectName, const QString& label, const QString& hint) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character into the address.
    edit->setTabChangesFocus(true);
    // Room for two lines of text and 16 pixels around them: a line spacing of 15 gives 15 * 2 + 16
    // = 46.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 16);
    return edit;
}

// A whole number of years from 0 to 120, or none.
std::optional<int> ageInYears(const QString& text) {
    // The pattern must match the whole text; unanchored, "34 years" would pass on its first
    // digits. An empty text, "-5" and "3.5" give no age.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    // At most three plain digits get here, so the conversion cannot fail or overflow. "120" is
    // kept and "121" gives none; "0" is a valid age and differs from having none.
    const int age = text.toInt();
    return age <= 120 ? std::optional<int>(age) : std::nullopt;
}

} // namespace

// The fields are created in the initialiser list because the build functions called in the body
// place them in layouts. The gender box starts bare: buildPatientSection() gives it its name and
// choices.
NrxComplianceDialog::NrxComplianceDialog(PosProvider& pos, QWidget* parent)
    : QDialog(parent), _pos(pos),
      _docNameEdit(field(QStringLiteral("nrxDoctorName"), QStringLiteral("Doctor Full Name *"),
                         QStringLiteral("e.g. Dr. Anjali Sharma (MBBS, MD)"))),
      _docRegEdit(field(QStringLiteral("nrxDoctorRegNo"), QStringLiteral("Medical Reg. No. *"),
                        QStringLiteral("e.g. MCI-49210"))),
      _docAddressEdit(addressField(QStringLiteral("nrxDoctorAddress"), QStringLiteral("Doctor Address *"),
                                   QStringLiteral("Clinic or hospital, Street, City"))),
      _patientNameEdit(field(QStringLiteral("nrxPatientName"), QStringLiteral("Patient Name *"),
                             QStringLiteral("e.g. Ravi Kumar"))),
      _patientAgeEdit(
          field(QStringLiteral("nrxPatientAge"), QStringLiteral("Patient Age *"), QStringLiteral("34"))),
      _genderBox(new QComboBox),
      _rxNumberEdit(field(QStringLiteral("nrxRxNumber"), QStringLiteral("Prescription Rx #"),
                          QStringLiteral("RX-9921"))),
      _patientAddressEdit(addressField(QStringLiteral("nrxPatientAddress"),
                                       QStringLiteral("Patient Full Address *"),
                                       QStringLiteral("Flat/House number, Street, Locality, City"))),
      _docNameError(errorLabel(QStringLiteral("nrxDoctorNameError"))),
      _docRegError(errorLabel(QStringLiteral("nrxDoctorRegNoError"))),
      _docAddressError(errorLabel(QStringLiteral("nrxDoctorAddressError"))),
      _patientNameError(errorLabel(QStringLiteral("nrxPatientNameError"))),
      _patientAgeError(errorLabel(QStringLiteral("nrxPatientAgeError"))),
      _patientAddressError(errorLabel(QStringLiteral("nrxPatientAddressError"))) {
    setObjectName(QStringLiteral("nrxComplianceDialog"));
    setWindowTitle(QStringLiteral("NRX & Schedule H1 Compliance"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    buildHeading(layout);
    buildDoctorSection(layout);
    buildPatientSection(layout);
    buildButtons(layout);

    // The dialog edits its own copy of the cart's details; nothing reaches the cart before Verify.
    _docNameEdit->setText(pos.doctorName());
    _docRegEdit->setText(pos.doctorRegNo());
    _docAddressEdit->setPlainText(pos.doctorAddress());
    _patientNameEdit->setText(pos.patientName());
    // An age not yet entered leaves the field blank with its hint, while a stored age of 0 shows
    // as "0".
    _patientAgeEdit->setText(pos.patientAge() ? QString::number(*pos.patientAge()) : QString());
    // Looks up the stored code, not the text shown, so it must run after buildPatientSection() has
    // added the choices. An unknown or empty code gives -1 and falls back to the first entry,
    // "Male".
    const int gender = _genderBox->findData(pos.patientGender());
    _genderBox->setCurrentIndex(gender < 0 ? 0 : gender);
    _rxNumberEdit->setText(pos.rxNumber());
    _patientAddressEdit->setPlainText(pos.patientAddress());
    _docNameEdit->setFocus();
}

// The shield and title, and the notice of why the details are asked for.
void NrxComplianceDialog::buildHeading(QVBoxLayout* layout) {
    auto* titleRow = new QHBoxLayout;
    auto* shield = new QLabel;
    shield->setPixmap(
        Icons::icon(Icons::Kind::ShieldFilled, AppTheme::status(AppTheme::Status::Red), 32).pixmap(32, 32));
    titleRow->addWidget(shield);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("NRX & Schedule H1 Compliance"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle =
        new QLabel(QStringLiteral("Mandatory regulatory verification under Drug Controller rules"));
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    layout->addLayout(titleRow);

    const QColor red = AppTheme::status(AppTheme::Status::Red);
    auto* notice = new QLabel(QStringLiteral(
        "You are dispensing controlled psychotropic / Schedule H1 medications. Prescribing doctor "
        "registration and patient contact details are legally required for the inspection register."));
    notice->setObjectName(QStringLiteral("nrxNotice"));
    notice->setWordWrap(true);
    // %1 is used twice, so text and border share the red and %2 is its pale background.
    notice->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 6px; "
                       "padding: 8px;")
            .arg(AppTheme::css(red), AppTheme::css(AppTheme::paleBackground(red))));
    layout->addWidget(notice);
}

// The prescribing doctor: name and registration side by side, the address under them.
void NrxComplianceDialog::buildDoctorSection(QVBoxLayout* layout) {
    auto* doctorTitle = new QLabel(QStringLiteral("Prescribing Doctor Details"));
    doctorTitle->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(doctorTitle);
    // Caption, field and error take rows 0, 1 and 2 of a column, which puts each message right
    // under its field. A hidden error label takes up no height.
    auto* doctor = new QGridLayout;
    doctor->addWidget(new QLabel(QStringLiteral("Doctor Full Name *")), 0, 0);
    doctor->addWidget(_docNameEdit, 1, 0);
    doctor->addWidget(_docNameError, 2, 0);
    doctor->addWidget(new QLabel(QStringLiteral("Medical Reg. No. *")), 0, 1);
    doctor->addWidget(_docRegEdit, 1, 1);
    doctor->addWidget(_docRegError, 2, 1);
    layout->addLayout(doctor);
    layout->addWidget(new QLabel(QStringLiteral("Doctor Address *")));
    layout->addWidget(_docAddressEdit);
    layout->addWidget(_docAddressError);
}

// The patient: name, then age, gender and prescription number, then the address.
void NrxComplianceDialog::buildPatientSection(QVBoxLayout* layout) {
    auto* patientTitle = new QLabel(QStringLiteral("Patient Record"));
    patientTitle->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(patientTitle);
    auto* patient = new QGridLayout;
    // The name spans three columns, the width of the age, gender and prescription number below it.
    patient->addWidget(new QLabel(QStringLiteral("Patient Name *")), 0, 0, 1, 3);
    patient->addWidget(_patientNameEdit, 1, 0, 1, 3);
    patient->addWidget(_patientNameError, 2, 0, 1, 3);
    // Just a hint for on-screen keyboards: other characters can still be typed, and ageInYears()
    // rejects them in verify().
    _patientAgeEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    patient->addWidget(new QLabel(QStringLiteral("Patient Age *")), 3, 0);
    patient->addWidget(_patientAgeEdit, 4, 0);
    patient->addWidget(_patientAgeError, 5, 0);
    _genderBox->setObjectName(QStringLiteral("nrxGender"));
    _genderBox->setAccessibleName(QStringLiteral("Gender"));
    // The second argument is the code that verify() stores and the constructor searches for;
    // changing one would make a stored gender fall back to the first entry.
    _genderBox->addItem(QStringLiteral("Male"), QStringLiteral("M"));
    _genderBox->addItem(QStringLiteral("Female"), QStringLiteral("F"));
    _genderBox->addItem(QStringLiteral("Other"), QStringLiteral("O"));
    patient->addWidget(new QLabel(QStringLiteral("Gender")), 3, 1);
    patient->addWidget(_genderBox, 4, 1);
    patient->addWidget(new QLabel(QStringLiteral("Prescription Rx #")), 3, 2);
    // No error label here: the prescription number is optional and may be stored empty. Gender
    // needs none either, as the constructor selects an entry.
    patient->addWidget(_rxNumberEdit, 4, 2);
    layout->addLayout(patient);
    layout->addWidget(new QLabel(QStringLiteral("Patient Full Address *")));
    layout->addWidget(_patientAddressEdit);
    layout->addWidget(_patientAddressError);
}

// "Cancel Sale" and "Verify & Proceed to Payment".
void NrxComplianceDialog::buildButtons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel Sale"));
    cancel->setObjectName(QStringLiteral("nrxCancel"));
    cancel->setAccessibleName(cancel->text());
    // Buttons in a dialog are auto-default, so Enter would press Cancel while it has the focus.
    // With this off, Enter goes to the default button, the verify one. In the address fields Enter
    // starts a new line instead.
    cancel->setAutoDefault(false);
    // In button text a single & marks a shortcut letter, so it is doubled to show one. The
    // accessible name is not displayed and takes it once.
    auto* verifyButton = new QPushButton(QStringLiteral("Verify && Proceed to Payment"));
    verifyButton->setObjectName(QStringLiteral("nrxVerify"));
    verifyButton->setAccessibleName(QStringLiteral("Verify & Proceed to Payment"));
    verifyButton->setProperty("role", QStringLiteral("primary"));
    verifyButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(verifyButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(verifyButton, &QPushButton::clicked, this, &NrxComplianceDialog::verify);
}

void NrxComplianceDialog::verify() {
    // Trimming comes before the checks, so an entry of spaces alone counts as missing. Line breaks
    // inside an address are kept. The age stays empty here and is filled in below, because its raw
    // text is also needed to choose the error message.
    PrescriptionDetails details{
        .doctorName = _docNameEdit->text().trimmed(),
        .doctorRegNo = _docRegEdit->text().trimmed(),
        .doctorAddress = _docAddressEdit->toPlainText().trimmed(),
        .patientName = _patientNameEdit->text().trimmed(),
        .patientAddress = _patientAddressEdit->toPlainText().trimmed(),
        .patientAge = std::nullopt,
        .patientGender = _genderBox->currentData().toString(),
        .rxNumber = _rxNumberEdit->text().trimmed(),
    };
    const QString ageText = _patientAgeEdit->text().trimmed();
    details.patientAge = ageInYears(ageText);
    bool failed = false;
    // |= evaluates its right side each time, so every check runs and all the missing entries are
    // marked at once. A chain of || would stop at the first failure and leave later labels showing
    // their previous state.
    failed |= check(_docNameError, details.doctorName.isEmpty(), QStringLiteral("Doctor name required"));
    failed |= check(_docRegError, details.doctorRegNo.isEmpty(), QStringLiteral("Reg No required"));
    failed |= check(_docAddressError, details.doctorAddress.isEmpty(),
                    QStringLiteral("Doctor address required for NRX"));
    failed |=
        check(_patientNameError, details.patientName.isEmpty(), QStringLiteral("Patient name required"));
    // Tests whether an age is present, not its value, so 0 passes. A blank field reads "Age
    // required"; "abc" or "121" reads "Enter the age in years".
    failed |=
        check(_patientAgeError, !details.patientAge,
              ageText.isEmpty() ? QStringLiteral("Age required") : QStringLiteral("Enter the age in years"));
    failed |= check(_patientAddressError, details.patientAddress.isEmpty(),
                    QStringLiteral("Patient address required for NRX"));
    if (failed)
        return;
    // The details are stored before the dialog closes, so whoever continues the sale on acceptance
    // finds them in the provider.
    _pos.setPrescriptionDetails(details);
    accept();
}
