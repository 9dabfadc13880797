/*
 * Drives the sign-in and sign-up form of a complete running app, with accounts held by an
 * emulator. One emulator serves the whole run, while its accounts are wiped and the app is rebuilt
 * before each test, so no test sees another's users. A test fills fields by object name, clicks or
 * presses a key, then waits for the outcome: an error label or notice on the form, or the shell
 * that replaces it. AuthService and SettingsService are read straight from the app to check what
 * happened behind the form. Tests that need an existing user sign one up through the service first
 * and sign out again.
 */
#include "app/BusinessReload.h"
#include "components/common/BottomNotice.h"
#include "components/common/Spinner.h"
#include "data/database/DatabaseHelper.h"
#include "screens/auth/AuthScreen.h"
#include "screens/home/MainNavigationShell.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"
#include "support/AppHarness.h"
#include "support/AuthEmulator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestAuthScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void validation_data();
    void validation();
    void modeSwitchResetsValidation();
    void mismatchedPasswordsSendNothing();
    void signUpStoresTheShopAndOpensTheShell();
    void wrongPasswordShowsTheMessageAndKeepsTheForm();
    void spinnerWhileTheRequestRuns();
    void sixSpacesPassTheForm();
    void enterSignsIn();
    void tabFollowsReadingOrder();
    void signingInAgainBringsBackTheProfile_data();
    void signingInAgainBringsBackTheProfile();

private:
    // Asks the root afresh on each call, because the form comes and goes as the user signs in and
    // out. It is null while no form is there, so find() and type() need a signed-out app.
    AuthScreen* screen() { return _app->root->authScreen(); }
    // findChild matches both the object name and the type T and gives null when either differs.
    // Hidden widgets are found too, so a test can reach fields the current mode does not show.
    template <class T> T* find(const char* name) {
        return screen()->findChild<T*>(QString::fromLatin1(name));
    }
    // Replaces the whole content at once, without key events. Tests about keys use QTest::keyClick
    // instead.
    void type(const char* field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    void createAccount(const QString& email, const QString& password);

    // Started once for all tests; init() empties its accounts instead of restarting it.
    AuthEmulator _emulator;
    // One app per test. It is declared after the emulator, so it is also destroyed before it.
    std::unique_ptr<AppHarness> _app;
};

// QtTest runs no test function when this one fails, so an emulator that cannot start is reported
// once, with its own error text, and not as a timeout in each test.
void TestAuthScreen::initTestCase() {
    QVERIFY2(_emulator.start(), qPrintable(_emulator.errorText()));
}

void TestAuthScreen::init() {
    // The environment is set and the accounts are wiped before the harness is built, so the app
    // finds both in place when it starts.
    _emulator.applyToEnvironment();
    QVERIFY(_emulator.wipeAccounts());
    _app = std::make_unique<AppHarness>();
    _app->show();
    // With no saved sign-in the app has to start on the form, which every test here takes as its
    // starting point.
    QVERIFY(screen());
}

void TestAuthScreen::cleanup() {
    // Destroys the app now. Left to the assignment in init(), the new harness would be built while
    // the old one still lived.
    _app.reset();
}

// Makes the account through the service, so the test of the form starts from a known user without
// filling in the sign-up fields. It ends signed out with the form showing again.
void TestAuthScreen::createAccount(const QString& email, const QString& password) {
    auto& auth = _app->get<AuthService>();
    QVERIFY(QCoro::waitFor(auth.signUp(email, password, QStringLiteral("Existing"))));
    QCoro::waitFor(auth.signOut());
    // The form the caller types into next has to be back before this returns.
    QTRY_VERIFY(screen());
}

// Each row breaks exactly one rule and keeps the other fields valid for its mode, so the label it
// names is the one that must light up.
void TestAuthScreen::validation_data() {
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("errorLabel");
    QTest::addColumn<QString>("message");
    // Two spaces count as nothing typed: the message asks for an address and does not call the
    // spaces an invalid one.
    QTest::newRow("empty email") << false << ""
                                 << "  "
                                 << "secret1"
                                 << ""
                                 << "authEmailError"
                                 << "Enter email address";
    QTest::newRow("no @") << false << ""
                          << "chemist.example.com"
                          << "secret1"
                          << ""
                          << "authEmailError"
                          << "Enter a valid email";
    // One character short of the minimum. The sign-up rows use "secret", which has exactly 6 and
    // must pass.
    QTest::newRow("five characters") << false << ""
                                     << "a@b.in"
                                     << "12345"
                                     << ""
                                     << "authPasswordError"
                                     << "Password must be at least 6 characters";
    // Three spaces are not a shop name, although the field is not empty.
    QTest::newRow("shop of spaces") << true << "   "
                                    << "a@b.in"
                                    << "secret"
                                    << "secret"
                                    << "authShopNameError"
                                    << "Enter your medical shop name";
    // An empty confirmation is marked under its own field. A filled one that differs gives a
    // notice instead, see mismatchedPasswordsSendNothing().
    QTest::newRow("no confirmation") << true << "Apollo"
                                     << "a@b.in"
                                     << "secret"
                                     << ""
                                     << "authConfirmPasswordError"
                                     << "Re-enter password";
}

void TestAuthScreen::validation() {
    QFETCH(bool, signUp);
    QFETCH(QString, shop);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, errorLabel);
    QFETCH(QString, message);
    // The form opens in sign-in mode, so one click reaches sign-up and the sign-in rows need none.
    if (signUp)
        QTest::mouseClick(find<QAbstractButton>("authSwitchModeButton"), Qt::LeftButton);
    QCOMPARE(screen()->mode(), signUp ? AuthScreen::Mode::SignUp : AuthScreen::Mode::SignIn);
    // All four fields are set in both modes. In sign-in mode the shop and confirmation fields
    // still exist, and those rows put empty text into them.
    type("authShopNameField", shop);
    type("authEmailField", email);
    type("authPasswordField", password);
    type("authConfirmPasswordField", confirm);
    // Connected before the click, so a change announced during the click itself is counted as
    // well.
    QSignalSpy authChanged(&_app->get<AuthService>(), &AuthService::changed);
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    // The label's name comes from the row as a QString, which find() does not take.
    auto* error = screen()->findChild<QLabel*>(errorLabel);
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), message);
    // Nothing was sent: the service never started a request.
    QCOMPARE(authChanged.size(), 0);
}

// An error raised in one mode must not follow the user into the other. The same click also has to
// change the headline, the submit text and the fields on show.
void TestAuthScreen::modeSwitchResetsValidation() {
    // Submitting the untouched form is the quickest way to raise the email error.
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    QVERIFY(find<QLabel>("authEmailError")->isVisible());
    QCOMPARE(find<QLabel>("authHeadline")->text(), QStringLiteral("Sign in to Your Medical Shop"));
    QTest::mouseClick(find<QAbstractButton>("authSwitchModeButton"), Qt::LeftButton);
    QVERIFY(!find<QLabel>("authEmailError")->isVisible());
    QCOMPARE(find<QLabel>("authHeadline")->text(), QStringLiteral("Create Pharmacy Account"));
    QCOMPARE(find<QAbstractButton>("authSubmitButton")->text(), QStringLiteral("Create My Account"));
    QVERIFY(find<QLineEdit>("authShopNameField")->isVisible());
    // The switch button names the mode it leads to, so in sign-up mode it reads "Sign In".
    QCOMPARE(find<QAbstractButton>("authSwitchModeButton")->text(), QStringLiteral("Sign In"));
    // The eye flips both password fields.
    QCOMPARE(find<QLineEdit>("authConfirmPasswordField")->echoMode(), QLineEdit::Password);
    QTest::mouseClick(find<QAbstractButton>("authPasswordVisibilityButton"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("authPasswordField")->echoMode(), QLineEdit::Normal);
    QCOMPARE(find<QLineEdit>("authConfirmPasswordField")->echoMode(), QLineEdit::Normal);
}

void TestAuthScreen::mismatchedPasswordsSendNothing() {
    QTest::mouseClick(find<QAbstractButton>("authSwitchModeButton"), Qt::LeftButton);
    type("authShopNameField", QStringLiteral("Apollo"));
    type("authEmailField", QStringLiteral("a@b.in"));
    type("authPasswordField", QStringLiteral("secret1"));
    // Differs from the password in the case of one letter. Both have 7 characters, so the length
    // rule passes and the comparison itself has to refuse them.
    type("authConfirmPasswordField", QStringLiteral("Secret1"));
    QSignalSpy authChanged(&_app->get<AuthService>(), &AuthService::changed);
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    QTRY_VERIFY(BottomNotice::current(screen()));
    QCOMPARE(BottomNotice::current(screen())->text(), QStringLiteral("Passwords do not match"));
    QCOMPARE(BottomNotice::current(screen())->kind(), BottomNotice::Kind::Error);
    // The notice comes from the form's own check: the service announced no change, so no request
    // was started.
    QCOMPARE(authChanged.size(), 0);
}

void TestAuthScreen::signUpStoresTheShopAndOpensTheShell() {
    QTest::mouseClick(find<QAbstractButton>("authSwitchModeButton"), Qt::LeftButton);
    type("authShopNameField", QStringLiteral("  Sharma Medical  "));
    type("authEmailField", QStringLiteral(" sharma@example.com "));
    type("authPasswordField", QStringLiteral("secret1"));
    type("authConfirmPasswordField", QStringLiteral("secret1"));
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    // The account request has to finish before the shell appears, so this waits longer than the 5
    // seconds QTRY_VERIFY allows by default.
    QTRY_VERIFY_WITH_TIMEOUT(_app->root->shell(), 15000);
    auto& settings = _app->get<SettingsService>();
    // The name may arrive after the shell, so it is waited for. The fields below are then compared
    // at once.
    QTRY_COMPARE(settings.shopName(), QStringLiteral("Sharma Medical"));
    QCOMPARE(settings.shopEmail(), QStringLiteral("sharma@example.com"));
    // The sign-up form does not ask for these five, so a new shop must start with them empty.
    QCOMPARE(settings.shopAddress(), QString());
    QCOMPARE(settings.shopPhone(), QString());
    QCOMPARE(settings.shopGstin(), QString());
    QCOMPARE(settings.shopDlNumber(), QString());
    QCOMPARE(settings.shopUpiId(), QString());
    QVERIFY(DatabaseHelper::instance().localId().has_value());
    // Announced once the cloud copy of the profile is written.
    QTRY_COMPARE(_app->root->shell()->avatarLetter(), QStringLiteral("S"));
}

void TestAuthScreen::wrongPasswordShowsTheMessageAndKeepsTheForm() {
    createAccount(QStringLiteral("meera@example.com"), QStringLiteral("secret1"));
    type("authEmailField", QStringLiteral("meera@example.com"));
    type("authPasswordField", QStringLiteral("wrong-one"));
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(BottomNotice::current(screen()), 15000);
    auto& auth = _app->get<AuthService>();
    // Checked before the next line dereferences it.
    QVERIFY(auth.errorMessage());
    QCOMPARE(BottomNotice::current(screen())->text(), *auth.errorMessage());
    QCOMPARE(BottomNotice::current(screen())->kind(), BottomNotice::Kind::Error);
    // The user must read a sentence, not a raw error code beginning with INVALID_.
    QVERIFY(!auth.errorMessage()->contains(QStringLiteral("INVALID_")));
    QVERIFY(screen());
    // Both fields keep their text after the refusal, so the user can correct the password without
    // typing everything again.
    QCOMPARE(find<QLineEdit>("authEmailField")->text(), QStringLiteral("meera@example.com"));
    QCOMPARE(find<QLineEdit>("authPasswordField")->text(), QStringLiteral("wrong-one"));
}

void TestAuthScreen::spinnerWhileTheRequestRuns() {
    // This address has no account after the wipe, so the request ends in a refusal and the form
    // stays. A successful sign-in would replace it and the checks on the button afterwards could
    // not be made.
    type("authEmailField", QStringLiteral("nobody@example.com"));
    type("authPasswordField", QStringLiteral("secret1"));
    auto* submit = find<QAbstractButton>("authSubmitButton");
    QTest::mouseClick(submit, Qt::LeftButton);
    // Read straight after the click with no wait: the request has to be marked as running, and the
    // button disabled, before the click returns. Otherwise a second click could send it twice.
    QVERIFY(_app->get<AuthService>().isLoading());
    QVERIFY(!submit->isEnabled());
    QVERIFY(submit->findChild<Spinner*>()->isVisible());
    // The spinner takes the place of the text, which comes back once the request ends.
    QVERIFY(submit->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!_app->get<AuthService>().isLoading(), 15000);
    QVERIFY(submit->isEnabled());
    QVERIFY(!submit->findChild<Spinner*>()->isVisible());
    QCOMPARE(submit->text(), QStringLiteral("Sign In to Store"));
}

void TestAuthScreen::sixSpacesPassTheForm() {
    type("authEmailField", QStringLiteral("nobody@example.com"));
    // Passwords are not trimmed, unlike the email: six spaces are six characters and meet the
    // minimum. The request goes out, and the refusal comes back as a notice.
    type("authPasswordField", QStringLiteral("      "));
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    QVERIFY(!find<QLabel>("authPasswordError")->isVisible());
    QVERIFY(_app->get<AuthService>().isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(BottomNotice::current(screen()), 15000);
}

void TestAuthScreen::enterSignsIn() {
    createAccount(QStringLiteral("ravi@example.com"), QStringLiteral("secret1"));
    type("authEmailField", QStringLiteral("ravi@example.com"));
    type("authPasswordField", QStringLiteral("secret1"));
    // Return in the password field has to do the same as a click on the submit button.
    QTest::keyClick(find<QLineEdit>("authPasswordField"), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(_app->root->shell(), 15000);
    QCOMPARE(_app->root->shell()->currentPage(), 0);
    // The restore after the sign-in finishes before the next test starts.
    const SyncService& sync = _app->get<SyncService>();
    // Both parts are needed: isSyncing() is also false before the sync has begun, so
    // lastSyncTime() shows that one has finished.
    QTRY_VERIFY_WITH_TIMEOUT(sync.lastSyncTime() && !sync.isSyncing(), 15000);
}

void TestAuthScreen::tabFollowsReadingOrder() {
    // Sign-up mode shows the shop and confirmation fields, so the walk covers all seven stops.
    QTest::mouseClick(find<QAbstractButton>("authSwitchModeButton"), Qt::LeftButton);
    const char* order[] = {
        "authShopNameField",        "authEmailField",   "authPasswordField",   "authPasswordVisibilityButton",
        "authConfirmPasswordField", "authSubmitButton", "authSwitchModeButton"};
    find<QWidget>(order[0])->setFocus();
    // Focus arrives once the window is active, which may take a few turns of the event loop.
    QTRY_VERIFY(find<QWidget>(order[0])->hasFocus());
    for (size_t i = 1; i < std::size(order); ++i) {
        // The key goes to the widget that has focus now, as a real key press would. Seven names
        // make six presses, and a failure prints the name of the stop that was missed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(find<QWidget>(order[i])->hasFocus(), order[i]);
    }
}

// "Sign In Again" signs out and back in: the profile the cloud holds comes back, also when its first
// reads fail; when it cannot be read at all, the user is told and the copy this machine kept for the
// same user is shown, never an empty profile.
void TestAuthScreen::signingInAgainBringsBackTheProfile_data() {
    QTest::addColumn<int>("failedReads");
    QTest::addColumn<bool>("told");
    QTest::newRow("read at once") << 0 << false;
    // Requests one and two get a 503 and the third is answered, so the profile must return without
    // the user hearing of it.
    QTest::newRow("first two reads fail") << 2 << false;
    // A count far higher than the reads the test waits for, so none gets through and the copy kept
    // on this machine has to serve.
    QTest::newRow("every read fails") << 1000 << true;
}

void TestAuthScreen::signingInAgainBringsBackTheProfile() {
    QFETCH(int, failedReads);
    QFETCH(bool, told);
    auto& auth = _app->get<AuthService>();
    auto& settings = _app->get<SettingsService>();
    QVERIFY(QCoro::waitFor(auth.signUp(QStringLiteral("asha@example.com"), QStringLiteral("secret1"),
                                       QStringLiteral("Asha Medical"))));
    // Fills in the details sign-up does not ask for. The comparisons at the end can then tell a
    // full profile from one holding just the shop name.
    QCoro::waitFor(settings.updateShopDetails(
        QStringLiteral("Asha Medical"), QStringLiteral("12 MG Road, Pune"), QStringLiteral("9822012345"),
        QStringLiteral("asha@example.com"), QStringLiteral("27AAPFU0939F1ZV"), QStringLiteral("MH-PZ-1234"),
        QStringLiteral("asha@upi"), QStringLiteral("Asha Kulkarni")));
    QTRY_VERIFY(_app->root->shell());

    int refused = 0;
    // Set after the profile has been saved and before the sign-out, so it meets the reads of the
    // second sign-in.
    _app->cloud->setFaultPlan([&](const RecordedRequest& request) {
        // Reads of the profile document are refused until the row's count is used up. Writes, and
        // reads of other paths, are let through.
        if (request.method == "GET" && request.rawPath.endsWith("/profile/settings") &&
            refused < failedReads) {
            ++refused;
            return RequestFault::failWith(503);
        }
        return RequestFault{};
    });
    QCoro::waitFor(BusinessReload::signOut(_app->context()));
    QTRY_VERIFY(screen());
    // Signing out clears the settings, so the values compared below must have been brought back by
    // the new sign-in.
    QCOMPARE(settings.shopName(), QString());

    type("authEmailField", QStringLiteral("asha@example.com"));
    type("authPasswordField", QStringLiteral("secret1"));
    QTest::mouseClick(find<QAbstractButton>("authSubmitButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(_app->root->shell(), 15000);
    const SyncService& sync = _app->get<SyncService>();
    QTRY_VERIFY_WITH_TIMEOUT(sync.lastSyncTime() && !sync.isSyncing(), 20000);
    // The profile may land after the sync has finished, so it gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(settings.shopName(), QStringLiteral("Asha Medical"), 15000);
    QCOMPARE(settings.shopAddress(), QStringLiteral("12 MG Road, Pune"));
    QCOMPARE(settings.shopGstin(), QStringLiteral("27AAPFU0939F1ZV"));
    QCOMPARE(settings.pharmacistName(), QStringLiteral("Asha Kulkarni"));
    // The settings form has to show the name too; it is not enough that the service holds it.
    auto* nameField = _app->root->shell()->findChild<QLineEdit*>(QStringLiteral("shopNameField"));
    QVERIFY(nameField);
    QCOMPARE(nameField->text(), QStringLiteral("Asha Medical"));
    const BottomNotice* notice = BottomNotice::current(_app->root->shell());
    // Matched by its text, because another notice may be showing. No notice at all counts as not
    // told.
    const bool sawNotice = notice && notice->text().contains(QStringLiteral("shop profile"));
    QCOMPARE(sawNotice, told);
    // The plan refers to locals of this function, so it is replaced by an empty one before they
    // go.
    _app->cloud->setFaultPlan({});
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT is included below.
QTEST_MAIN(TestAuthScreen)
#include "tst_authscreen.moc"
