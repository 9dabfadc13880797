#pragma once

#include <QDialog>

class PosProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Collects the prescribing doctor and the patient's details that the register of scheduled-drug
// sales needs, and stores them on the cart. Accepted after "Verify & Proceed to Payment" stored
// them; rejected by "Cancel Sale" (or Esc), which changes nothing.
class NrxComplianceDialog : public QDialog {
    Q_OBJECT

public:
    explicit NrxComplianceDialog(PosProvider& pos, QWidget* parent = nullptr);

private:
    void verify();

    PosProvider& _pos;
    QLineEdit* _docNameEdit;
    QLineEdit* _docRegEdit;
    QLineEdit* _patientAgeEdit;
    QComboBox* _genderBox;
    QLineEdit* _rxNumberEdit;
    QPlainTextEdit* _patientAddressEdit;
    QLabel* _docNameError;
    QLabel* _docRegError;
    QLabel* _patientAgeError;
    QLabel* _patientAddressError;
};
