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
#include <QVBoxLayout>

namespace {

QLabel* errorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("fieldError"));
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    label->hide();
    return label;
}

QLineEdit* field(const QString& objectName, const QString& label, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}

// Shows the message under its field, or hides it; true when the field failed.
bool check(QLabel* error, bool failed, const QString& message) {
    error->setText(message);
    error->setVisible(failed);
    return failed;
}

} // namespace

NrxComplianceDialog::NrxComplianceDialog(PosProvider& pos, QWidget* parent)
    : QDialog(parent), _pos(pos),
      _docNameEdit(field(QStringLiteral("nrxDoctorName"), QStringLiteral("Doctor Full Name *"),
                         QStringLiteral("e.g. Dr. Anjali Sharma (MBBS, MD)"))),
      _docRegEdit(field(QStringLiteral("nrxDoctorRegNo"), QStringLiteral("Medical Reg. No. *"),
                        QStringLiteral("e.g. MCI-49210"))),
      _patientAgeEdit(
          field(QStringLiteral("nrxPatientAge"), QStringLiteral("Patient Age *"), QStringLiteral("34"))),
      _genderBox(new QComboBox),
      _rxNumberEdit(field(QStringLiteral("nrxRxNumber"), QStringLiteral("Prescription Rx #"),
                          QStringLiteral("RX-9921"))),
      _patientAddressEdit(new QPlainTextEdit),
      _docNameError(errorLabel(QStringLiteral("nrxDoctorNameError"))),
      _docRegError(errorLabel(QStringLiteral("nrxDoctorRegNoError"))),
      _patientAgeError(errorLabel(QStringLiteral("nrxPatientAgeError"))),
      _patientAddressError(errorLabel(QStringLiteral("nrxPatientAddressError"))) {
    setObjectName(QStringLiteral("nrxComplianceDialog"));
    setWindowTitle(QStringLiteral("NRX & Schedule H1 Compliance"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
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
    notice->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 6px; "
                       "padding: 8px;")
            .arg(AppTheme::css(red), AppTheme::css(AppTheme::paleBackground(red))));
    layout->addWidget(notice);

    auto* doctorTitle = new QLabel(QStringLiteral("Prescribing Doctor Details"));
    doctorTitle->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(doctorTitle);
    auto* doctor = new QGridLayout;
    doctor->addWidget(new QLabel(QStringLiteral("Doctor Full Name *")), 0, 0);
    doctor->addWidget(_docNameEdit, 1, 0);
    doctor->addWidget(_docNameError, 2, 0);
    doctor->addWidget(new QLabel(QStringLiteral("Medical Reg. No. *")), 0, 1);
    doctor->addWidget(_docRegEdit, 1, 1);
    doctor->addWidget(_docRegError, 2, 1);
    layout->addLayout(doctor);

    auto* patientTitle = new QLabel(QStringLiteral("Patient Record"));
    patientTitle->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(patientTitle);
    auto* patient = new QGridLayout;
    _patientAgeEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    patient->addWidget(new QLabel(QStringLiteral("Patient Age *")), 0, 0);
    patient->addWidget(_patientAgeEdit, 1, 0);
    patient->addWidget(_patientAgeError, 2, 0);
    _genderBox->setObjectName(QStringLiteral("nrxGender"));
    _genderBox->setAccessibleName(QStringLiteral("Gender"));
    _genderBox->addItem(QStringLiteral("Male"), QStringLiteral("M"));
    _genderBox->addItem(QStringLiteral("Female"), QStringLiteral("F"));
    _genderBox->addItem(QStringLiteral("Other"), QStringLiteral("O"));
    patient->addWidget(new QLabel(QStringLiteral("Gender")), 0, 1);
    patient->addWidget(_genderBox, 1, 1);
    patient->addWidget(new QLabel(QStringLiteral("Prescription Rx #")), 0, 2);
    patient->addWidget(_rxNumberEdit, 1, 2);
    layout->addLayout(patient);
    layout->addWidget(new QLabel(QStringLiteral("Patient Full Address *")));
    _patientAddressEdit->setObjectName(QStringLiteral("nrxPatientAddress"));
    _patientAddressEdit->setAccessibleName(QStringLiteral("Patient Full Address *"));
    _patientAddressEdit->setPlaceholderText(QStringLiteral("Flat/House number, Street, Locality, City"));
    _patientAddressEdit->setTabChangesFocus(true);
    _patientAddressEdit->setFixedHeight(_patientAddressEdit->fontMetrics().lineSpacing() * 2 + 16);
    layout->addWidget(_patientAddressEdit);
    layout->addWidget(_patientAddressError);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel Sale"));
    cancel->setObjectName(QStringLiteral("nrxCancel"));
    cancel->setAccessibleName(cancel->text());
    cancel->setAutoDefault(false);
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

    // The dialog edits its own copy of the cart's details; nothing reaches the cart before Verify.
    _docNameEdit->setText(pos.doctorName());
    _docRegEdit->setText(pos.doctorRegNo());
    _patientAgeEdit->setText(QString::number(pos.patientAge()));
    const int gender = _genderBox->findData(pos.patientGender());
    _genderBox->setCurrentIndex(gender < 0 ? 0 : gender);
    _rxNumberEdit->setText(pos.rxNumber());
    _patientAddressEdit->setPlainText(pos.patientAddress());
    _docNameEdit->setFocus();
}

void NrxComplianceDialog::verify() {
    const QString doctor = _docNameEdit->text().trimmed();
    const QString reg = _docRegEdit->text().trimmed();
    const QString ageText = _patientAgeEdit->text().trimmed();
    const QString address = _patientAddressEdit->toPlainText().trimmed();
    bool failed = false;
    failed |= check(_docNameError, doctor.isEmpty(), QStringLiteral("Doctor name required"));
    failed |= check(_docRegError, reg.isEmpty(), QStringLiteral("Reg No required"));
    failed |= check(_patientAgeError, ageText.isEmpty(), QStringLiteral("Age required"));
    failed |=
        check(_patientAddressError, address.isEmpty(), QStringLiteral("Patient address required for NRX"));
    if (failed)
        return;
    bool whole = false;
    const int age = ageText.toInt(&whole);
    _pos.setDoctorAndPatientDetails(doctor, reg, address, whole ? age : 30,
                                    _genderBox->currentData().toString(), _rxNumberEdit->text().trimmed());
    accept();
}
