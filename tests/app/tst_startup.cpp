/*
 * Starts the whole application in a test harness and checks which screen, store file and theme it
 * comes up with. Tests prepare the start by passing the harness a hook that fills the credential
 * store or writes the settings file, then look at the root window and at the shared
 * DatabaseHelper. The cases cover a first start, a saved and an unreadable sign-in, a store that
 * cannot be opened, signing out and the stored theme.
 */
#include "data/database/DatabaseHelper.h"
#include "screens/auth/AuthScreen.h"
#include "screens/home/MainNavigationShell.h"
#include "services/AuthService.h"
#include "services/AuthUser.h"
#include "support/AppHarness.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsSignInOverANewSignedOutFile();
    void savedSignInOpensTheUsersFileAndTheShell();
    void corruptSavedSignInIsIgnored();
    void failingStoreStepStillOpensTheWindow();
    void signOutBringsBackTheSignInScreen();
    void themeModeFromTheSettings_data();
    void themeModeFromTheSettings();
};

namespace {

// Opens the file read-only, so a missing file is an error and is not created by the check itself.
int tableCount(const QString& file) {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    // Leaves out SQLite's own tables and those whose names begin with either search prefix, so the
    // count covers only the ordinary tables.
    SQLite::Statement count(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
            "AND name NOT LIKE 'invoices_search%' AND name NOT LIKE 'nrx_search%'");
    // COUNT(*) gives exactly one row, so a single step is enough.
    count.executeStep();
    return count.getColumn(0).getInt();
}

// Stores the user under the service's own key and in the form AuthUser itself produces, so the
// start reads it like a real saved sign-in.
void saveSignIn(MemoryCredentialStore& store, const QString& uid) {
    const AuthUser user{.uid = uid,
                        .email = QStringLiteral("meera@example.com"),
                        .displayName = QStringLiteral("Meera"),
                        .idToken = QStringLiteral("token")};
    store.setValue(QString::fromLatin1(AuthService::savedSignInKey),
                   QString::fromStdString(user.toMap().dump()));
}

} // namespace

void TestStartup::firstStartShowsSignInOverANewSignedOutFile() {
    AppHarness app;
    const QString file = app.store.storeFolder() + QStringLiteral("/kestora_pharmacy.db");
    // Checked before counting, because opening a missing file read-only would throw instead of
    // failing with a clear message.
    QVERIFY(QFile::exists(file));
    // The twelve, the invoice counter, the register's copy, and purchase orders with their lines.
    QCOMPARE(tableCount(file), 16);
    // An empty id means that no user's file is open.
    QVERIFY(!DatabaseHelper::instance().localId());
    QVERIFY(app.root->authScreen());
    QVERIFY(!app.root->shell());
    QCOMPARE(app.root->windowTitle(), QStringLiteral("Kestora"));
}

void TestStartup::savedSignInOpensTheUsersFileAndTheShell() {
    AppHarness app([](MemoryCredentialStore& store) { saveSignIn(store, QStringLiteral("uidMeera1")); });
    // The id from the saved record must reach the database helper, and the file name below must
    // end with that same id.
    QCOMPARE(DatabaseHelper::instance().localId(), std::optional<QString>(QStringLiteral("uidMeera1")));
    QVERIFY(DatabaseHelper::instance().databasePath().endsWith(QStringLiteral("kestora_user_uidMeera1.db")));
    // The signed-out file was opened first.
    QVERIFY(QFile::exists(app.store.storeFolder() + QStringLiteral("/kestora_pharmacy.db")));
    QVERIFY(app.root->shell());
    QCOMPARE(app.root->shell()->currentPage(), 0);
}

// The stored text is not a user record at all; the start must go on as signed out, with no user
// and no local id.
void TestStartup::corruptSavedSignInIsIgnored() {
    AppHarness app([](MemoryCredentialStore& store) {
        store.setValue(QString::fromLatin1(AuthService::savedSignInKey), QStringLiteral("not a user record"));
    });
    QVERIFY(!app.get<AuthService>().currentUser());
    QVERIFY(app.root->authScreen());
    QVERIFY(!DatabaseHelper::instance().localId());
}

void TestStartup::failingStoreStepStillOpensTheWindow() {
    // A documents "folder" that is a plain file: the store cannot be opened.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    // Opening for writing creates the empty file that stands where the folder should be.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Made before the harness, since the message is logged while the harness is being constructed.
    LogCapture log;
    AppHarness app(
        [&blocker](MemoryCredentialStore&) { qputenv("KESTORA_DOCUMENTS_DIR", blocker.toUtf8()); });
    // Exactly one line: the failure must be logged, and not repeated.
    QCOMPARE(log.linesContaining(QStringLiteral("Database init: ")).size(), 1);
    // The program's entry stops on this error; it names the place and what to do.
    QVERIFY2(app.startup->storeError().contains(blocker), qPrintable(app.startup->storeError()));
    // Despite the store error, the sign-in screen is there and the window can be shown.
    QVERIFY(app.root->authScreen());
    app.show();
    QVERIFY(app.root->isVisible());
}

void TestStartup::signOutBringsBackTheSignInScreen() {
    AppHarness app([](MemoryCredentialStore& store) { saveSignIn(store, QStringLiteral("uidMeera2")); });
    // A child widget counts as visible only when its window is shown, so the last check depends on
    // this call.
    app.show();
    QVERIFY(app.root->shell());
    // Created after the start, so it counts only the screen change caused by signing out.
    QSignalSpy switched(app.root, &KestoraApp::screenChanged);
    // Runs the event loop until the logout coroutine has finished; checking earlier could still
    // find the shell.
    QCoro::waitFor(app.root->shell()->logout());
    QCOMPARE(switched.size(), 1);
    QVERIFY(app.root->authScreen());
    QVERIFY(!DatabaseHelper::instance().localId());
    QVERIFY(app.root->authScreen()->isVisible());
}

void TestStartup::themeModeFromTheSettings_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << "dark" << true;
    QTest::newRow("light") << "light" << false;
    // An empty value stands for no stored setting: the test then writes no key, and light is
    // expected.
    QTest::newRow("unset") << "" << false;
}

void TestStartup::themeModeFromTheSettings() {
    QFETCH(QString, stored);
    QFETCH(bool, dark);
    // The first hook is left empty, so there is no saved sign-in. The settings object goes out of
    // scope at the end of the second, which writes its values to the file.
    AppHarness app({}, [&stored](const QString& file) {
        QSettings prefs(file, QSettings::IniFormat);
        if (!stored.isEmpty())
            prefs.setValue("theme_mode", stored);
    });
    QCOMPARE(app.root->themeMode(), dark ? AppTheme::Mode::Dark : AppTheme::Mode::Light);
    // Checks the application's palette as well as the mode, so a mode that is stored but not
    // applied to the colours fails.
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             dark ? QColor(0x0B, 0x0F, 0x19) : QColor(0xF3, 0xF4, 0xF9));
    QCOMPARE(QApplication::palette().color(QPalette::Base),
             dark ? QColor(0x16, 0x1F, 0x30) : QColor(Qt::white));
}

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
