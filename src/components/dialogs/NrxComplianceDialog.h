#pragma once

#include <QDialog>

class PosProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// Collects the prescribing doctor (name, registration, address) and the patient's details (name,
// age, gender, address) that the register of scheduled-drug sales needs, and stores them on the
// cart. The patient's name starts as the bill's customer; a walk-in bill starts with none. Accepted after
// "Verify & Proceed to Payment" stored them; rejected by "Cancel Sale" (or Esc), which changes nothing.
class NrxComplianceDialog : public QDialog {
    Q_OBJECT

public:
    explicit NrxComplianceDialog(PosProvider& pos, QWidget* parent = nullptr);

private:
    // The dialog's parts, top to bottom; each adds its widgets to the dialog's layout.
    void buildHeading(QVBoxLayout* layout);
    void buildDoctorSection(QVBoxLayout* layout);
    void buildPatientSection(QVBoxLayout* layout);
    void buildButtons(QVBoxLayout* layout);
    void verify();

    PosProvider& _pos;
    QLineEdit* _docNameEdit;
    QLineEdit* _docRegEdit;
    QPlainTextEdit* _docAddressEdit;
    QLineEdit* _patientNameEdit;
    QLineEdit* _patientAgeEdit;
    QComboBox* _genderBox;
    QLineEdit* _rxNumberEdit;
    QPlainTextEdit* _patientAddressEdit;
    QLabel* _docNameError;
    QLabel* _docRegError;
    QLabel* _docAddressError;
    QLabel* _patientNameError;
    QLabel* _patientAgeError;
    QLabel* _patientAddressError;
};
