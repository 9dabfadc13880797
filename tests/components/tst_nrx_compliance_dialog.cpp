// The NRX compliance dialog: what it starts from, what it refuses, and what it stores on the cart.
#include "components/dialogs/NrxComplianceDialog.h"
#include "screens/CounterFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Looks up a descendant by type and object name, searching the whole widget tree. A wrong name
// ends the test program through qFatal, so callers use the pointer without a null check. Renaming
// a widget in the dialog therefore means changing the names here as well.
template <class T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

// Each test builds a CounterFixture, opens the dialog on its cart with f.pos(), fills fields by
// object name and presses the real buttons. The outcome is read in two places: the dialog's own
// widgets and result(), and the cart's getters. The fixture is declared before the dialog, so the
// cart outlives the dialog that refers to it.
class TestNrxComplianceDialog : public QObject {
    Q_OBJECT

private slots:
    void startsFromTheCart() {
        CounterFixture f;
        {
            // The inner scope destroys this dialog before the cart gets a customer, so the two
            // openings cannot affect each other.
            NrxComplianceDialog dialog(f.pos());
            // A walk-in bill names no patient and assumes no age.
            QCOMPARE(child<QLineEdit>(dialog, "nrxPatientAge")->text(), QString());
            QCOMPARE(child<QLineEdit>(dialog, "nrxPatientName")->text(), QString());
            // Gender is the one field here that never starts blank: a walk-in bill begins with
            // "Male" already chosen.
            QCOMPARE(child<QComboBox>(dialog, "nrxGender")->currentText(), QStringLiteral("Male"));
            QCOMPARE(child<QLineEdit>(dialog, "nrxDoctorName")->text(), QString());
            QCOMPARE(child<QPlainTextEdit>(dialog, "nrxDoctorAddress")->toPlainText(), QString());
            QCOMPARE(child<QPlainTextEdit>(dialog, "nrxPatientAddress")->toPlainText(), QString());
        }
        CustomerModel meera = f.addCustomer(QStringLiteral("Meera"), QStringLiteral("98000"));
        // addCustomer is given no address, so it is set on the local model. This has to come
        // before selectCustomer, because the dialog is expected to show it from the cart.
        meera.address = QStringLiteral("4 Lake View, Pune");
        f.pos().selectCustomer(meera);
        NrxComplianceDialog dialog(f.pos());
        QCOMPARE(child<QPlainTextEdit>(dialog, "nrxPatientAddress")->toPlainText(),
                 QStringLiteral("4 Lake View, Pune"));
        QCOMPARE(child<QLineEdit>(dialog, "nrxPatientName")->text(), QStringLiteral("Meera"));
        // The asterisk that marks a required field is part of the accessible name, so assistive
        // tools announce it too.
        QCOMPARE(child<QLineEdit>(dialog, "nrxPatientName")->accessibleName(),
                 QStringLiteral("Patient Name *"));
        QCOMPARE(child<QPlainTextEdit>(dialog, "nrxDoctorAddress")->accessibleName(),
                 QStringLiteral("Doctor Address *"));
    }

    // Every row must stream its values in the order of the addColumn calls and with the same
    // types. Plain literals become QString, while the label list has to be a QStringList.
    void verifyRefusesBlankFields_data() {
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("doctorAddress");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("shown"); // the error labels that appear
        // Compared only when nrxPatientAgeError is among the shown labels, so rows with a valid
        // age pass an empty string.
        QTest::addColumn<QString>("ageMessage");
        QTest::newRow("doctor only spaces") << "   "
                                            << "MCI-1"
                                            << "Clinic"
                                            << "Ravi"
                                            << "40"
                                            << "Pune" << QStringList{"nrxDoctorNameError"} << "";
        // Mixes empty text with spaces to show that both count as blank. An empty age has its own
        // message, different from the one for an unusable age.
        QTest::newRow("everything blank")
            << ""
            << " "
            << " "
            << ""
            << ""
            << "  " << QStringList{"nrxDoctorNameError",  "nrxDoctorRegNoError", "nrxDoctorAddressError",
                                   "nrxPatientNameError", "nrxPatientAgeError",  "nrxPatientAddressError"}
            << "Age required";
        QTest::newRow("age in words")
            << "Dr. Rao"
            << "MCI-1"
            << "Clinic"
            << "Ravi"
            << "abc"
            << "Pune" << QStringList{"nrxPatientAgeError"} << "Enter the age in years";
        // A fraction is refused rather than cut down to 34.
        QTest::newRow("age with a fraction")
            << "Dr. Rao"
            << "MCI-1"
            << "Clinic"
            << "Ravi"
            << "34.5"
            << "Pune" << QStringList{"nrxPatientAgeError"} << "Enter the age in years";
        // 121 is the first value past the upper bound; 120 is accepted in
        // verifyStoresTrimmedDetails.
        QTest::newRow("age above 120")
            << "Dr. Rao"
            << "MCI-1"
            << "Clinic"
            << "Ravi"
            << "121"
            << "Pune" << QStringList{"nrxPatientAgeError"} << "Enter the age in years";
        // -1 lies just below the lowest accepted age, 0.
        QTest::newRow("negative age")
            << "Dr. Rao"
            << "MCI-1"
            << "Clinic"
            << "Ravi"
            << "-1"
            << "Pune" << QStringList{"nrxPatientAgeError"} << "Enter the age in years";
        // Two faults in different parts of the form must be reported together, not one per press.
        QTest::newRow("no doctor address, no patient name")
            << "Dr. Rao"
            << "MCI-1"
            << ""
            << " "
            << "40"
            << "Pune" << QStringList{"nrxDoctorAddressError", "nrxPatientNameError"} << "";
    }

    void verifyRefusesBlankFields() {
        QFETCH(QString, doctor);
        QFETCH(QString, reg);
        QFETCH(QString, doctorAddress);
        QFETCH(QString, patient);
        QFETCH(QString, age);
        QFETCH(QString, address);
        QFETCH(QStringList, shown);
        QFETCH(QString, ageMessage);
        CounterFixture f;
        NrxComplianceDialog dialog(f.pos());
        // A child of a hidden window reports isVisible() as false, so without show() the checks
        // for hidden labels would pass whatever the dialog did.
        dialog.show();
        const QStringList all{"nrxDoctorNameError",  "nrxDoctorRegNoError", "nrxDoctorAddressError",
                              "nrxPatientNameError", "nrxPatientAgeError",  "nrxPatientAddressError"};
        for (const QString& name : all)
            QVERIFY(!dialog.findChild<QLabel*>(name)->isVisible()); // nothing before the button
        child<QLineEdit>(dialog, "nrxDoctorName")->setText(doctor);
        child<QLineEdit>(dialog, "nrxDoctorRegNo")->setText(reg);
        child<QPlainTextEdit>(dialog, "nrxDoctorAddress")->setPlainText(doctorAddress);
        child<QLineEdit>(dialog, "nrxPatientName")->setText(patient);
        // setText is not held back by a line edit's validator, so values such as "abc" or "-1" get
        // as far as the button.
        child<QLineEdit>(dialog, "nrxPatientAge")->setText(age);
        child<QPlainTextEdit>(dialog, "nrxPatientAddress")->setPlainText(address);
        // Twice: the second press finds the same faults.
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(child<QPushButton>(dialog, "nrxVerify"), Qt::LeftButton);
            // A refused press must leave the dialog open for correction.
            QVERIFY(dialog.isVisible());
            const QHash<QString, QString> messages{
                {"nrxDoctorNameError", "Doctor name required"},
                {"nrxDoctorRegNoError", "Reg No required"},
                {"nrxDoctorAddressError", "Doctor address required for NRX"},
                {"nrxPatientNameError", "Patient name required"},
                {"nrxPatientAgeError", ageMessage},
                {"nrxPatientAddressError", "Patient address required for NRX"}};
            // Every label is checked both ways. For "doctor only spaces" one label must be visible
            // and the other five must stay hidden.
            for (const QString& name : all) {
                auto* label = dialog.findChild<QLabel*>(name);
                QCOMPARE(label->isVisible(), shown.contains(name));
                if (shown.contains(name))
                    QCOMPARE(label->text(), messages.value(name));
            }
        }
        // Nothing may be stored in part: in the "age in words" row the doctor is valid, yet the
        // cart's doctor name stays empty. The age is an optional, so "not given" differs from 0.
        QCOMPARE(f.pos().doctorName(), QString());
        QCOMPARE(f.pos().patientAge(), std::nullopt);
    }

    void verifyStoresTrimmedDetails_data() {
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("stored");
        QTest::newRow("a number") << " 34 " << 34;
        // Zero is a real age and must not be treated as missing.
        QTest::newRow("a newborn") << "0" << 0;
        QTest::newRow("the oldest accepted") << "120" << 120;
    }

    void verifyStoresTrimmedDetails() {
        QFETCH(QString, age);
        QFETCH(int, stored);
        CounterFixture f;
        NrxComplianceDialog dialog(f.pos());
        dialog.show();
        child<QLineEdit>(dialog, "nrxDoctorName")->setText(QStringLiteral("  Dr. Rao  "));
        child<QLineEdit>(dialog, "nrxDoctorRegNo")->setText(QStringLiteral("MCI-49210 "));
        child<QPlainTextEdit>(dialog, "nrxDoctorAddress")->setPlainText(QStringLiteral(" Rao Clinic, Pune "));
        child<QLineEdit>(dialog, "nrxPatientName")->setText(QStringLiteral(" Ravi Kumar "));
        child<QLineEdit>(dialog, "nrxPatientAge")->setText(age);
        // Index 1 is the entry shown as "Female"; the cart receives the short code "F", checked
        // below.
        child<QComboBox>(dialog, "nrxGender")->setCurrentIndex(1);
        // Only the outer spaces go. The line break inside the address must survive, as the stored
        // value below shows.
        child<QPlainTextEdit>(dialog, "nrxPatientAddress")
            ->setPlainText(QStringLiteral(" 4 Lake View\nPune "));
        QTest::mouseClick(child<QPushButton>(dialog, "nrxVerify"), Qt::LeftButton);
        // The dialog was opened with show(), not exec(), so its outcome is read from result().
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.pos().doctorName(), QStringLiteral("Dr. Rao"));
        QCOMPARE(f.pos().doctorRegNo(), QStringLiteral("MCI-49210"));
        // Comparing with a filled optional matters for the newborn row: 0 must be stored as a
        // value, not as nullopt.
        QCOMPARE(f.pos().patientAge(), std::optional<int>(stored));
        QCOMPARE(f.pos().doctorAddress(), QStringLiteral("Rao Clinic, Pune"));
        QCOMPARE(f.pos().patientName(), QStringLiteral("Ravi Kumar"));
        QCOMPARE(f.pos().patientGender(), QStringLiteral("F"));
        // Confirming the details leaves the cart's prescription number empty.
        QCOMPARE(f.pos().rxNumber(), QString());
        QCOMPARE(f.pos().patientAddress(), QStringLiteral("4 Lake View\nPune"));

        // A second opening shows what was confirmed; "Cancel Sale" changes nothing.
        NrxComplianceDialog again(f.pos());
        again.show();
        QCOMPARE(child<QLineEdit>(again, "nrxDoctorName")->text(), QStringLiteral("Dr. Rao"));
        QCOMPARE(child<QComboBox>(again, "nrxGender")->currentText(), QStringLiteral("Female"));
        QCOMPARE(child<QLineEdit>(again, "nrxPatientName")->text(), QStringLiteral("Ravi Kumar"));
        // The age comes back from the stored number, not from the typed text: " 34 " reopens as
        // "34".
        QCOMPARE(child<QLineEdit>(again, "nrxPatientAge")->text(), QString::number(stored));
        // This edit must live only in the widget until the verify button is pressed, so cancelling
        // below leaves "Dr. Rao" on the cart.
        child<QLineEdit>(again, "nrxDoctorName")->setText(QStringLiteral("Dr. Someone Else"));
        QTest::mouseClick(child<QPushButton>(again, "nrxCancel"), Qt::LeftButton);
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QCOMPARE(f.pos().doctorName(), QStringLiteral("Dr. Rao"));
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, the moc output has to be included after
// it.
QTEST_MAIN(TestNrxComplianceDialog)
#include "tst_nrx_compliance_dialog.moc"
