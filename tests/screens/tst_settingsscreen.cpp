/*
 * Drives the settings page inside a whole application started by a harness, the way a person
 * would: it fills fields, clicks and presses keys, then compares the outcome on the page, in the
 * services and, where storage matters, in the preference file, the database or the cloud. Each
 * test begins with a new harness signed in to one account and opened on the settings page, so
 * nothing carries over between tests. Accepted work may finish after the click returns, so the
 * tests wait for a notice or a service state before reading results. Refused input is checked
 * right after the click.
 */
#include "components/common/BottomNotice.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/nrx/Form35ExportDialog.h"
#include "screens/settings/SettingsScreen.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/AppHarness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QtTest>

class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function, and around every data row
    // as well, so each row of a table starts with its own application.
    void init();
    void cleanup();
    // QtTest calls the slot with the _data ending first to build a table, then runs the slot of
    // the same name once per row. The two names must stay in step, or QFETCH finds no data.
    void validation_data();
    void validation();
    void shopGstinIsChecked_data();
    void shopGstinIsChecked();
    void savesWithEmptyEmailAndUpi();
    void enterSubmitsTheForm();
    void rollWidthIsStoredAtOnce();
    void compositionSchemeIsStoredAtOnce();
    void compositionSchemeFailureIsShown();
    void forceSyncSendsOnlyWhenOnline_data();
    void forceSyncSendsOnlyWhenOnline();
    void wipeCancelKeepsData();
    void wipeConfirmEmptiesEverything();
    void wipeOffersTheRegisterFirst();
    void fieldsFollowSettingsUntilTypedInto();

private:
    // The cast is unchecked, so it relies on page 8 of the shell being the settings page. init()
    // navigates to the same number; if the pages are reordered, both must change.
    SettingsScreen* screen() { return static_cast<SettingsScreen*>(_app->root->shell()->page(8)); }
    // Finds a child by type and object name together. findChild gives null when either differs,
    // and the callers use the result directly, so the object names set in the screen are a
    // contract with these tests.
    template <class T> T* find(const char* name) {
        return screen()->findChild<T*>(QString::fromLatin1(name));
    }
    // Sets the five fields the form requires. Email and UPI are left alone, so a test that cares
    // about them sets them itself. Note that the argument order differs from updateShopDetails(),
    // which takes the address second.
    void fill(const QString& name, const QString& phone, const QString& gstin, const QString& dl,
              const QString& address);
    // Owns the running application. Widgets and services reached through it die with it, so a
    // pointer taken before a reset must be looked up again afterwards.
    std::unique_ptr<AppHarness> _app;
};

void TestSettingsScreen::init() {
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidSettings1"), QStringLiteral("shop@example.com"), QStringLiteral("Shop")));
    // The window must be shown and the page opened before a test runs, because isVisible() on an
    // error label is true only when all its parents are visible too.
    _app->show();
    _app->root->shell()->navigate(8);
}

void TestSettingsScreen::cleanup() {
    // Ends the application here rather than at the next init(), so its windows and files are
    // released before another one is built.
    _app.reset();
}

void TestSettingsScreen::fill(const QString& name, const QString& phone, const QString& gstin,
                              const QString& dl, const QString& address) {
    find<QLineEdit>("shopNameField")->setText(name);
    find<QLineEdit>("shopPhoneField")->setText(phone);
    find<QLineEdit>("shopGstinField")->setText(gstin);
    find<QLineEdit>("shopDlField")->setText(dl);
    find<QPlainTextEdit>("shopAddressField")->setPlainText(address);
}

void TestSettingsScreen::validation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("gstin");
    QTest::addColumn<QString>("dl");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("errorField");
    QTest::addColumn<QString>("message");
    // Each row spoils one field and expects the message under that field. Blank means blank after
    // trimming: a single space, three spaces and a newline with a space all count as empty.
    QTest::newRow("name") << " "
                          << "98"
                          << "27AB"
                          << "DL1"
                          << "Pune"
                          << "shopNameFieldError"
                          << "Shop name required";
    QTest::newRow("phone") << "A"
                           << ""
                           << "27AB"
                           << "DL1"
                           << "Pune"
                           << "shopPhoneFieldError"
                           << "Phone required";
    QTest::newRow("gstin spaces") << "A"
                                  << "98"
                                  << "   "
                                  << "DL1"
                                  << "Pune"
                                  << "shopGstinFieldError"
                                  << "GSTIN required";
    // The GSTIN 27AB in this row and the next is far short of 15 characters, yet the licence and
    // address messages are still expected. A fault in one field must not hide the message of
    // another.
    QTest::newRow("dl") << "A"
                        << "98"
                        << "27AB"
                        << ""
                        << "Pune"
                        << "shopDlFieldError"
                        << "DL required";
    QTest::newRow("address") << "A"
                             << "98"
                             << "27AB"
                             << "DL1"
                             << "\n "
                             << "shopAddressFieldError"
                             << "Address required";
}

void TestSettingsScreen::validation() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, gstin);
    QFETCH(QString, dl);
    QFETCH(QString, address);
    QFETCH(QString, errorField);
    QFETCH(QString, message);
    // The spy is attached before the click so that it would catch a change announced during the
    // save. Zero signals, an empty shop name and no notice together show that the form stopped
    // before storing.
    QSignalSpy changed(&_app->get<SettingsService>(), &SettingsService::changed);
    fill(name, phone, gstin, dl, address);
    QTest::mouseClick(find<QAbstractButton>("saveDetailsButton"), Qt::LeftButton);
    // The label's name comes from the data row as a QString, so the lookup is made directly
    // instead of through find(), which takes a C string.
    auto* error = screen()->findChild<QLabel*>(errorField);
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), message);
    QCOMPARE(changed.size(), 0);
    QVERIFY(_app->get<SettingsService>().shopName().isEmpty());
    QVERIFY(!BottomNotice::current(screen()));
}

void TestSettingsScreen::shopGstinIsChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Fourteen characters: the final check character is left off, so the length rule answers.
    QTest::newRow("a character short") << "27ABCDE1234F1Z"
                                       << "A GSTIN has 15 characters";
    // The space stands in the thirteenth place, which keeps the length at 15. The row therefore
    // passes the length rule and reaches the one about letters and digits.
    QTest::newRow("a space inside") << "27ABCDE1234F Z0"
                                    << "A GSTIN has only letters and digits";
    // The check character is wrong here too: with state 40 it would be C, not 0. Expecting the
    // state message fixes the order, with the state code tested before the check character.
    QTest::newRow("state 40") << "40ABCDE1234F1Z0"
                              << "The GSTIN's state code 40 is not a state (01 to 38)";
    // The check character weights the first 14 characters by 1 and 2 in turn, with A as 10 up to Z
    // as 35, and adds the base-36 digits of each product. For 27ABCDE1234F1Z the sum is 180, which
    // 36 divides exactly, so the right character is 0 and the typed 5 is refused.
    QTest::newRow("check character mistyped")
        << "27ABCDE1234F1Z5"
        << "This GSTIN's last character does not match: check it for a typing mistake";
}

// A shop GSTIN that is not one is refused under its field and nothing is saved; corrected (typed in
// small letters), it is saved in capitals, shown so, and still there when the program starts again.
void TestSettingsScreen::shopGstinIsChecked() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QSignalSpy changed(&_app->get<SettingsService>(), &SettingsService::changed);
    fill(QStringLiteral("Sharma Medical"), QStringLiteral("9822"), typed, QStringLiteral("MH-20B-1"),
         QStringLiteral("12 MG Road, Pune"));
    QTest::mouseClick(find<QAbstractButton>("saveDetailsButton"), Qt::LeftButton);
    auto* error = find<QLabel>("shopGstinFieldError");
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), message);
    // The other four fields are good, so no signal here means that one bad GSTIN holds back the
    // whole form, not just its own field.
    QCOMPARE(changed.size(), 0);
    QVERIFY(_app->get<SettingsService>().shopGstin().isEmpty());
    QVERIFY(!BottomNotice::current(screen()));

    // Spaces around the number and small letters are forgiven: both are normalised before the
    // check, unlike the space inside the number in the table above.
    find<QLineEdit>("shopGstinField")->setText(QStringLiteral(" 27abcde1234f1z0 "));
    QTest::mouseClick(find<QAbstractButton>("saveDetailsButton"), Qt::LeftButton);
    QTRY_VERIFY(BottomNotice::current(screen()));
    QCOMPARE(BottomNotice::current(screen())->kind(), BottomNotice::Kind::Success);
    // The label found before the first click is still the one in use, so this shows that a
    // successful save clears the earlier message.
    QVERIFY(!error->isVisible());
    QCOMPARE(_app->get<SettingsService>().shopGstin(), QStringLiteral("27ABCDE1234F1Z0"));
    QCOMPARE(find<QLineEdit>("shopGstinField")->text(), QStringLiteral("27ABCDE1234F1Z0"));

    // The stored bytes are copied into memory before the application ends, then written for the
    // second one at the path its harness passes to the callback.
    QFile file(_app->preferences.filePath("prefs.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // Reset first, then build. Assigning straight away would construct the second application
    // while the first was still alive, and the two would overlap.
    _app.reset();
    _app = std::make_unique<AppHarness>(
        AppHarness::savedSignIn(QStringLiteral("uidSettings1"), QStringLiteral("shop@example.com"),
                                QStringLiteral("Shop")),
        [saved](const QString& path) {
            // The callback has to run before the settings are read, otherwise the new page would
            // open with an empty GSTIN. It stops the program with qFatal, since a failed QVERIFY
            // in a lambda would only leave the lambda and let the test go on.
            QFile again(path);
            if (!again.open(QIODevice::WriteOnly) || again.write(saved) != saved.size())
                qFatal("cannot write the preferences");
        });
    _app->show();
    _app->root->shell()->navigate(8);
    QCOMPARE(find<QLineEdit>("shopGstinField")->text(), QStringLiteral("27ABCDE1234F1Z0"));
}

void TestSettingsScreen::savesWithEmptyEmailAndUpi() {
    // The name is padded with two spaces on each side, and the checks below expect it trimmed both
    // in the service and in the file.
    fill(QStringLiteral("  Sharma Medical  "), QStringLiteral("9822"), QStringLiteral("27ABCDE1234F1Z0"),
         QStringLiteral("MH-20B-1"), QStringLiteral("12 MG Road, Pune"));
    // Email and UPI are emptied explicitly so that the test doesn't depend on what the page put
    // there, such as something taken from the signed-in account.
    find<QLineEdit>("shopEmailField")->clear();
    find<QLineEdit>("shopUpiField")->clear();
    QTest::mouseClick(find<QAbstractButton>("saveDetailsButton"), Qt::LeftButton);
    // Waits for the notice before reading anything, because the save completes only after control
    // has gone back to the event loop.
    QTRY_VERIFY(BottomNotice::current(screen()));
    QCOMPARE(BottomNotice::current(screen())->text(), QStringLiteral("Shop settings updated!"));
    QCOMPARE(BottomNotice::current(screen())->kind(), BottomNotice::Kind::Success);
    const auto& settings = _app->get<SettingsService>();
    QCOMPARE(settings.shopName(), QStringLiteral("Sharma Medical"));
    QCOMPARE(settings.shopEmail(), QString());
    QCOMPARE(settings.shopUpiId(), QString());
    QCOMPARE(settings.shopGstin(), QStringLiteral("27ABCDE1234F1Z0"));
    // On disk, not only in memory.
    QSettings file(_app->preferences.filePath("prefs.ini"), QSettings::IniFormat);
    QCOMPARE(file.value("shop_name").toString(), QStringLiteral("Sharma Medical"));
    QCOMPARE(file.value("shop_email").toString(), QString());
    QCOMPARE(_app->root->shell()->avatarLetter(), QStringLiteral("S"));
}

void TestSettingsScreen::enterSubmitsTheForm() {
    fill(QStringLiteral("Apollo"), QStringLiteral("98"), QStringLiteral("27ABCDE1234F1Z0"),
         QStringLiteral("DL"), QStringLiteral("Pune"));
    // Return is pressed in the licence field, not on the button, so this passes only if the fields
    // themselves submit the form.
    QTest::keyClick(find<QLineEdit>("shopDlField"), Qt::Key_Return);
    // The notice comes once the details are stored and copied to the cloud.
    QTRY_VERIFY(BottomNotice::current(screen()));
    QCOMPARE(_app->get<SettingsService>().shopName(), QStringLiteral("Apollo"));
}

void TestSettingsScreen::rollWidthIsStoredAtOnce() {
    // Establishes the starting point, 80 mm selected, so that the 58 seen later can only come from
    // the click.
    QVERIFY(find<QAbstractButton>("thermal80Option")->isChecked());
    QTest::mouseClick(find<QAbstractButton>("thermal58Option"), Qt::LeftButton);
    // No save button is pressed. The wait is on the service's value, and once that reads 58 the
    // file must already agree.
    QTRY_COMPARE(_app->get<SettingsService>().thermalWidth(), 58);
    QSettings file(_app->preferences.filePath("prefs.ini"), QSettings::IniFormat);
    QCOMPARE(file.value("thermal_width").toInt(), 58);
    QVERIFY(find<QAbstractButton>("thermal58Option")->isChecked());
}

// The switch stores its choice at once; the next start reads it back and the page opens with it.
void TestSettingsScreen::compositionSchemeIsStoredAtOnce() {
    auto* scheme = find<QCheckBox>("compositionSchemeSwitch");
    // A custom-drawn switch still has to tell a screen reader what it is, so its accessible name
    // is held fixed here.
    QCOMPARE(scheme->accessibleName(), QStringLiteral("Composition scheme (bill of supply)"));
    QVERIFY(!scheme->isChecked());
    // QTest clicks the centre of a widget by default, and in a wide check box that can lie beyond
    // the part that reacts. Pressing 8 pixels from the left edge lands on the switch itself.
    QTest::mouseClick(scheme, Qt::LeftButton, {}, QPoint(8, scheme->height() / 2));
    QTRY_VERIFY(_app->get<SettingsService>().compositionScheme());
    QVERIFY(scheme->isChecked());
    // Success is silent: the moved switch is the only feedback, and a notice appears just when
    // storing fails.
    QVERIFY(!BottomNotice::current(screen()));
    // Read through a temporary QSettings and kept as a variant, so the very value that was stored
    // is handed to the second application.
    const QVariant onDisk =
        QSettings(_app->preferences.filePath("prefs.ini"), QSettings::IniFormat).value("composition_scheme");
    QCOMPARE(onDisk.toBool(), true);

    _app.reset();
    _app = std::make_unique<AppHarness>(
        AppHarness::savedSignIn(QStringLiteral("uidSettings1"), QStringLiteral("shop@example.com"),
                                QStringLiteral("Shop")),
        [onDisk](const QString& file) {
            // The temporary QSettings writes its change out when it is destroyed at the end of
            // this statement, so the file is complete before the callback returns.
            QSettings(file, QSettings::IniFormat).setValue("composition_scheme", onDisk);
        });
    _app->show();
    _app->root->shell()->navigate(8);
    // The earlier pointer belonged to the application that has ended, so the switch is looked up
    // again.
    scheme = find<QCheckBox>("compositionSchemeSwitch");
    QVERIFY(scheme->isChecked());
    // Switched off from the keyboard.
    scheme->setFocus();
    QTest::keyClick(scheme, Qt::Key_Space);
    QTRY_VERIFY(!_app->get<SettingsService>().compositionScheme());
    QCOMPARE(QSettings(_app->preferences.filePath("prefs.ini"), QSettings::IniFormat)
                 .value("composition_scheme")
                 .toBool(),
             false);
}

// A preference file that cannot be written is told in a red notice.
void TestSettingsScreen::compositionSchemeFailureIsShown() {
    const QString file = _app->preferences.filePath("prefs.ini");
    // The result is ignored because the file may not exist yet. What counts is that the path is
    // free, which the mkpath() check below confirms.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file)); // a folder where the file goes: nothing can be written there
    auto* scheme = find<QCheckBox>("compositionSchemeSwitch");
    QTest::mouseClick(scheme, Qt::LeftButton, {}, QPoint(8, scheme->height() / 2));
    QTRY_VERIFY(BottomNotice::current(screen()));
    BottomNotice* notice = BottomNotice::current(screen());
    QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
    // Only the start of the message is compared, leaving its ending free to vary. QVERIFY2 prints
    // the whole text when the comparison fails.
    QVERIFY2(
        notice->text().startsWith(QStringLiteral("Could not change the composition scheme: The preference "
                                                 "\"composition_scheme\" could not be saved")),
        qPrintable(notice->text()));
}

void TestSettingsScreen::forceSyncSendsOnlyWhenOnline_data() {
    QTest::addColumn<bool>("offline");
    // The two rows run the same steps and differ only in the offline switch. The online row shows
    // that the changes can be sent at all, which gives the zero in the offline row its meaning.
    QTest::newRow("forced offline: the box turns amber and nothing is sent") << true;
    QTest::newRow("online: the same steps send both changes") << false;
}

void TestSettingsScreen::forceSyncSendsOnlyWhenOnline() {
    QFETCH(bool, offline);
    AppHarness::addCustomers(2);
    SyncService& sync = _app->get<SyncService>();
    // Brings the service's count up to date with the two customers just added, since the queue
    // line checked below shows that number. waitFor keeps the event loop running until the
    // coroutine ends.
    QCoro::waitFor(sync.refreshPendingCount());
    QCOMPARE(find<QLabel>("syncStatusBoxText")->text(), QStringLiteral("Online Engine Active"));
    QCOMPARE(find<QWidget>("syncStatusBox")->property("statusColor").toString(), QStringLiteral("#10b981"));
    // Compared up to the dash after "Last sync:", which is what stands there before any pass has
    // run.
    QVERIFY(find<QLabel>("syncQueueLine")
                ->text()
                .startsWith(QStringLiteral("2 transactions in local outbox queue • Last sync: -")));

    if (offline) {
        auto* offlineSwitch = find<QAbstractButton>("forceOfflineSwitch");
        QTest::mouseClick(offlineSwitch, Qt::LeftButton, {}, QPoint(8, offlineSwitch->height() / 2));
        // The switch acts through the settings service, so the test waits for the stored choice
        // before expecting the box to change its text and colour.
        QTRY_VERIFY(_app->get<SettingsService>().simulateOffline());
        QCOMPARE(find<QLabel>("syncStatusBoxText")->text(), QStringLiteral("Operating Completely Offline"));
        QCOMPARE(find<QWidget>("syncStatusBox")->property("statusColor").toString(),
                 QStringLiteral("#f59e0b"));
    }

    // Attached only now, so that announcements from the count refresh or the offline switch are
    // not mistaken for the end of the pass. Being idle is no proof by itself: the service is idle
    // before the click as well.
    QSignalSpy announced(&sync, &SyncService::changed);
    QTest::mouseClick(find<QAbstractButton>("forceSyncButton"), Qt::LeftButton);
    // The pass, or its refusal while offline, is over once the service has announced and is idle.
    QTRY_VERIFY(!announced.isEmpty() && !sync.isSyncing());
    // Traced with two customers: offline leaves 0 documents in the cloud and 2 changes waiting,
    // online gives 2 and 0. A change leaves the queue only by being sent, so a refused pass loses
    // nothing.
    QCOMPARE(_app->cloud->documentCount(), offline ? 0 : 2);
    QCOMPARE(sync.pendingCount(), offline ? 2 : 0);
}

void TestSettingsScreen::wipeCancelKeepsData() {
    AppHarness::addCustomers(3);
    _app->get<CustomerProvider>().loadCustomers();
    bool asked = false;
    // Answers the confirmation in place of a person. The flag is captured by reference, which
    // works because the question is asked during the click, while this function is still running.
    screen()->setWipeConfirmationForTesting([&asked] {
        asked = true;
        return SettingsScreen::WipeChoice::Cancel;
    });
    QTest::mouseClick(find<QAbstractButton>("clearDataButton"), Qt::LeftButton);
    // The answer is taken before the click returns; a cancelled wipe starts nothing.
    QVERIFY(asked);
    QCOMPARE(DatabaseHelper::instance().getCustomers().size(), 3);
    QVERIFY(!BottomNotice::current(screen()));
}

void TestSettingsScreen::wipeConfirmEmptiesEverything() {
    AppHarness::addCustomers(3);
    // Loads the list before the wipe, so the empty list expected afterwards tests that the
    // provider was refreshed and not merely that it had never loaded.
    _app->get<CustomerProvider>().loadCustomers();
    QCoro::waitFor(_app->get<SyncService>().refreshPendingCount());
    // Confirms that three changes are waiting, otherwise the zero checked after the wipe would
    // prove nothing.
    QCOMPARE(_app->get<SyncService>().pendingCount(), 3);
    screen()->setWipeConfirmationForTesting([] { return SettingsScreen::WipeChoice::ClearData; });
    QTest::mouseClick(find<QAbstractButton>("clearDataButton"), Qt::LeftButton);
    // The wipe runs on after the click, so the notice marks its end. Only then are the database,
    // the provider's list and the outbox count read, and all three must be empty.
    QTRY_VERIFY(BottomNotice::current(screen()));
    QCOMPARE(BottomNotice::current(screen())->text(), QStringLiteral("Store data wiped successfully."));
    QCOMPARE(DatabaseHelper::instance().getCustomers().size(), 0);
    QCOMPARE(_app->get<CustomerProvider>().customers().size(), 0);
    QCOMPARE(_app->get<SyncService>().pendingCount(), 0);
    // The settings are untouched by the wipe.
    QCOMPARE(_app->get<SettingsService>().thermalWidth(), 80);
}

// The wipe says plainly that the register of scheduled-drug sales goes too, and "Export NRX Register
// First" erases nothing: it offers the whole register, from its first day to today.
void TestSettingsScreen::wipeOffersTheRegisterFirst() {
    // The warning is a static function, so its wording can be checked without opening the
    // confirmation.
    QVERIFY(SettingsScreen::wipeWarning().contains(QStringLiteral("NRX / Schedule H1 register")));
    QVERIFY(SettingsScreen::wipeWarning().contains(QStringLiteral("Export the Form 35 register first")));
    NrxRecordModel record;
    record.invoiceId = QStringLiteral("inv-1");
    record.invoiceNumber = QStringLiteral("INV-2024-0001");
    record.medicineId = QStringLiteral("med-1");
    record.medicineName = QStringLiteral("Alprax 0.5");
    record.batchNumber = QStringLiteral("AL-1");
    record.quantity = 1;
    record.patientName = QStringLiteral("Ravi");
    record.doctorName = QStringLiteral("Dr. Rao");
    record.doctorRegNo = QStringLiteral("KMC-1");
    // An old date on the only record makes the expected start of the range unmistakable: the
    // dialog must take it from the register, not from a default such as the current month.
    record.dispensingDate = QDateTime(QDate(2024, 2, 3), QTime(10, 0), Qt::LocalTime);
    DatabaseHelper::instance().insertRow(QStringLiteral("nrx_register"), record.toMap());
    screen()->setWipeConfirmationForTesting([] { return SettingsScreen::WipeChoice::ExportRegisterFirst; });
    QTest::mouseClick(find<QAbstractButton>("clearDataButton"), Qt::LeftButton);
    // Looked up with no wait: the dialog must already exist when the click returns, and the click
    // must return while it is still open.
    auto* dialog = screen()->findChild<Form35ExportDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->from(), QDate(2024, 2, 3));
    QCOMPARE(dialog->to(), QDate::currentDate());
    // One row is still there, so choosing the export did not start the wipe. The qint64 is needed
    // because QCOMPARE wants both sides to have the same type.
    QCOMPARE(DatabaseHelper::instance().getNrxSummary({}).rows, qint64(1));
    // Closes the dialog without exporting, so it isn't left open when the application is taken
    // down.
    dialog->reject();
}

// The page is built before a signed-in user's settings arrive: untouched fields take them, a field
// the pharmacist has typed into keeps the typing.
void TestSettingsScreen::fieldsFollowSettingsUntilTypedInto() {
    // setText() emits textChanged but not textEdited, so the page has to recognise a touched field
    // by something other than textEdited for this to count as typing.
    find<QLineEdit>("shopPhoneField")->setText(QStringLiteral("typed by hand"));
    // Changes the settings behind the page's back, as arriving account data would. The phone
    // passed here, 9800000000, must not replace the typed text, while the name and address must
    // appear.
    QCoro::waitFor(_app->get<SettingsService>().updateShopDetails(
        QStringLiteral("Apollo Medicals"), QStringLiteral("MG Road"), QStringLiteral("9800000000"), QString(),
        QStringLiteral("29ABCDE1234F1ZW"), QStringLiteral("DL-20B-1"), QString()));
    QCOMPARE(find<QLineEdit>("shopNameField")->text(), QStringLiteral("Apollo Medicals"));
    QCOMPARE(find<QPlainTextEdit>("shopAddressField")->toPlainText(), QStringLiteral("MG Road"));
    QCOMPARE(find<QLineEdit>("shopPhoneField")->text(), QStringLiteral("typed by hand"));

    // Once saved, the fields stand for the settings again and follow the next change.
    fill(QStringLiteral("Apollo Medicals"), QStringLiteral("9811111111"), QStringLiteral("29ABCDE1234F1ZW"),
         QStringLiteral("DL-20B-1"), QStringLiteral("MG Road"));
    // Called directly and awaited, so the save is complete on the next line. The form would refuse
    // a bad GSTIN, so the number has to be valid: with state 29 the sum is 184, 4 over a multiple
    // of 36, and 36 - 4 = 32 is W.
    QCoro::waitFor(screen()->saveShopDetails());
    QCoro::waitFor(_app->get<SettingsService>().updateShopDetails(
        QStringLiteral("Apollo"), QStringLiteral("MG Road"), QStringLiteral("9822222222"), QString(),
        QStringLiteral("29ABCDE1234F1ZW"), QStringLiteral("DL-20B-1"), QString()));
    QCOMPARE(find<QLineEdit>("shopNameField")->text(), QStringLiteral("Apollo"));
    // The phone goes from the saved 9811111111 to 9822222222, so the field that kept its typing
    // before now follows the settings. Saving has cleared its touched state.
    QCOMPARE(find<QLineEdit>("shopPhoneField")->text(), QStringLiteral("9822222222"));
}

// QTEST_MAIN supplies main() with an application object and runs the slots. The class is declared
// in a .cpp file with Q_OBJECT, so its generated moc code has to be included at the end, after the
// declaration.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
