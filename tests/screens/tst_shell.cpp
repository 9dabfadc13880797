/*
 * Runs the signed-in main window as a whole and checks what a user would see: page changes,
 * sidebar, drawer and bottom bar, the sync badge and its dialog, data reloads and signing out. Qt
 * Test calls init before and cleanup after every test function and data row, so each starts with
 * its own harness and saved sign-in. A test acts through clicks, keys or the services taken from
 * the harness, then compares widgets found by object name. Widgets, services and the single
 * DatabaseHelper instance share one state, so a change made in a service must show up in the
 * shell. Work that ends later is awaited with QCoro::waitFor or polled with the QTRY macros; a
 * plain compare there would read the old state.
 */
#include "app/BusinessReload.h"
#include "components/common/AppSidebar.h"
#include "components/common/BottomNavBar.h"
#include "components/common/SyncDetailsDialog.h"
#include "components/common/SyncProblemsSection.h"
#include "components/common/SyncStatusBadge.h"
#include "components/dialogs/ConfirmDialog.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/AppHarness.h"

#include <SQLiteCpp/Database.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QtTest>

// Qt Test finds its test functions among the private slots, so a new test must be declared in that
// section to run. A slot whose name ends in _data fills the table for the test of the same name,
// and that test runs once for each row.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widthRule_data();
    void widthRule();
    void drawerShowsSalesHistoryWithHomeHighlighted();
    void menuDestinationShowsPurchases();
    void keyboardReachesEveryPage();
    void pagesKeepTheirStateWhileHidden();
    void avatarLetter_data();
    void avatarLetter();
    void badgeTexts();
    void badgeOpensTheDetailsDialog();
    void syncingBadge();
    void refusedSessionShowsSignInAgainAndKeepsTheQueue();
    void unreadableRowIsLeftOutAndTold();
    void unreadableRefusedChangesAreTold();
    void reloadTellsWhatFailed();
    void logoutEmptiesTheCart();
    void logoutAsksWhileChangesWait();
    void arrowsStayAmongThePages();
    void everyControlIsNamed();
    void footerTextsFitTheSidebar();
    void enterPressesTheFocusedButton();

private:
    // Looks the shell up afresh on each call, because two tests replace the harness part way and a
    // kept pointer would then dangle.
    MainNavigationShell* shell() { return _app->root->shell(); }
    std::unique_ptr<AppHarness> _app;
};

// Starts the application with a sign-in already saved, so the shell comes up without passing
// through the sign-in screen.
void TestShell::init() {
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidShell1"), QStringLiteral("meera@example.com"), QStringLiteral("Meera")));
    // When a check fails in init, Qt Test skips the test function, so the tests can use shell()
    // without checking it for null.
    QVERIFY(shell());
}

// Destroys the harness here rather than leaving it to the next init: assigning a new make_unique
// result would build the second application while the first was still alive.
void TestShell::cleanup() {
    _app.reset();
}

// 1100 and 1099 sit on either side of the switch, so an off-by-one in the comparison fails one of
// the two rows. 1280 and 800 lie well inside each layout.
void TestShell::widthRule_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("1100") << 1100 << true;
    QTest::newRow("1099") << 1099 << false;
    QTest::newRow("1280") << 1280 << true;
    QTest::newRow("800") << 800 << false;
}

// The two layouts exclude each other: the sidebar shows when wide, the bottom bar and the menu
// button when not. isVisible() is false for every child of a window that is not shown, so show()
// has to come first.
void TestShell::widthRule() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    _app->show(width, 720);
    QCOMPARE(shell()->isWide(), wide);
    QCOMPARE(shell()->findChild<AppSidebar*>(QStringLiteral("appSidebar"))->isVisible(), wide);
    QCOMPARE(shell()->findChild<BottomNavBar*>()->isVisible(), !wide);
    QCOMPARE(shell()->findChild<QWidget*>(QStringLiteral("shellMenuButton"))->isVisible(), !wide);
    if (wide)
        QCOMPARE(shell()->findChild<AppSidebar*>(QStringLiteral("appSidebar"))->width(),
                 AppSidebar::fixedWidth);
}

// At 900 pixels the shell is narrow and its pages are reached through the drawer. The page chosen
// there must become current, close the drawer, set the title and leave Home marked in the bottom
// bar.
void TestShell::drawerShowsSalesHistoryWithHomeHighlighted() {
    _app->show(900, 700);
    QVERIFY(!shell()->drawerOpen());
    QTest::mouseClick(shell()->findChild<QAbstractButton*>(QStringLiteral("shellMenuButton")),
                      Qt::LeftButton);
    QVERIFY(shell()->drawerOpen());
    // The sidebar class is used twice, as the fixed sidebar and inside the drawer, so it is looked
    // up by object name. navEntry9 is then searched for under the drawer, since the fixed sidebar
    // has entries with the same names.
    auto* drawer = shell()->findChild<AppSidebar*>(QStringLiteral("drawerSidebar"));
    QVERIFY(drawer->isVisible());
    QTest::mouseClick(drawer->findChild<QAbstractButton*>(QStringLiteral("navEntry9")), Qt::LeftButton);
    QCOMPARE(shell()->currentPage(), 9);
    QVERIFY(!shell()->drawerOpen());
    QCOMPARE(shell()->findChild<QLabel*>(QStringLiteral("shellPageTitle"))->text(),
             QStringLiteral("Sales History"));
    QCOMPARE(shell()->findChild<BottomNavBar*>()->highlighted(), QStringLiteral("Home"));
    QVERIFY(shell()->page(9)->isVisible());
}

// The bottom bar's Menu button leads straight to page 4, and unlike page 9 this page marks Menu,
// not Home.
void TestShell::menuDestinationShowsPurchases() {
    _app->show(900, 700);
    QTest::mouseClick(shell()->findChild<QAbstractButton*>(QStringLiteral("bottomNavMenu")), Qt::LeftButton);
    QCOMPARE(shell()->currentPage(), 4);
    QCOMPARE(shell()->findChild<QLabel*>(QStringLiteral("shellPageTitle"))->text(),
             QStringLiteral("Purchases"));
    QCOMPARE(shell()->findChild<BottomNavBar*>()->highlighted(), QStringLiteral("Menu"));

    // A screen reader's toggle goes where a click goes: back Home, then to the menu again.
    for (const char* label : {"Home", "Menu"}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(
            shell()->findChild<QAbstractButton*>(QStringLiteral("bottomNav") + QLatin1String(label)));
        QVERIFY(face && face->actionInterface());
        // Qt's own button interface answers this action with toggle(), which emits toggled() but
        // not clicked(). Navigation tied to clicks alone would leave the page where it was. Home
        // comes first because Menu is already the checked button.
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(shell()->findChild<BottomNavBar*>()->highlighted(), QString::fromLatin1(label));
        QCOMPARE(shell()->currentPage(), QLatin1String(label) == QLatin1String("Home") ? 0 : 4);
    }
}

void TestShell::keyboardReachesEveryPage() {
    _app->show();
    // Page numbers are fixed indexes and do not follow the order of the menu. Ctrl+1 opens page 0,
    // Ctrl+3 opens page 9, and Ctrl+0, the tenth key, opens page 8. The two arrays are read in
    // step, so a new entry needs a place in both and a higher loop limit.
    const int expected[] = {0, 1, 9, 4, 3, 2, 6, 7, 5, 8};
    const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                            Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    for (int i = 0; i < 10; ++i) {
        // The key goes to the page now showing, which changes each round, so the shortcut must
        // work from inside every page and not just from the shell itself.
        QTest::keyClick(shell()->findChild<QStackedWidget*>(QStringLiteral("shellPages"))->currentWidget(),
                        keys[i], Qt::ControlModifier);
        QCOMPARE(shell()->currentPage(), expected[i]);
        QCOMPARE(shell()->findChild<QLabel*>(QStringLiteral("shellPageTitle"))->text(),
                 MainNavigationShell::pageTitle(expected[i]));
        // The sidebar marks the same entry.
        auto* entry = shell()
                          ->findChild<AppSidebar*>(QStringLiteral("appSidebar"))
                          ->findChild<QAbstractButton*>(QStringLiteral("navEntry%1").arg(expected[i]));
        QVERIFY(entry->isChecked());
        // items() is indexed by position in the menu, while navEntry names carry the page number.
        // For i = 2 the entry is navEntry9 and the label is that of the third item.
        QCOMPARE(entry->accessibleName(), AppSidebar::items()[i].label);
    }
}

// Enter on a focused button of a page (a push button or an icon button) does what its click does.
void TestShell::enterPressesTheFocusedButton() {
    _app->show();
    auto* sidebar = shell()->findChild<AppSidebar*>(QStringLiteral("appSidebar"));
    // Page 1 comes last on purpose: the clear button tested below belongs to that page and must be
    // visible.
    for (const int page : {3, 1}) {
        auto* entry = sidebar->findChild<QAbstractButton*>(QStringLiteral("navEntry%1").arg(page));
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(shell()->currentPage(), page);
    }
    MedicineModel syrup;
    syrup.name = QStringLiteral("Cofsils Syrup");
    BatchModel batch;
    batch.medicineId = syrup.id;
    batch.batchNumber = QStringLiteral("CS-1");
    batch.saleRate = 85;
    // The second pass fills the cart again after it was cleared, so the button has to appear and
    // answer Enter more than once.
    for (int pass = 0; pass < 2; ++pass) {
        _app->get<PosProvider>().addItem(syrup, batch);
        auto* clear = shell()->page(1)->findChild<QAbstractButton*>(QStringLiteral("posClearCart"));
        QVERIFY(clear->isVisible());
        clear->setFocus();
        // Key_Enter with the keypad modifier is the numeric keypad's key, which Qt reports apart
        // from the Key_Return used above. Both have to press the button.
        QTest::keyClick(clear, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(_app->get<PosProvider>().isEmpty());
    }
}

// Leaving a page hides it without destroying it. The text is typed but not saved, so it could not
// come back from the settings if the page were built again, and the name pointer is used after the
// return for the same reason.
void TestShell::pagesKeepTheirStateWhileHidden() {
    _app->show();
    shell()->navigate(8);
    auto* name = shell()->page(8)->findChild<QLineEdit*>(QStringLiteral("shopNameField"));
    name->setText(QStringLiteral("Typed but not saved"));
    shell()->navigate(0);
    QVERIFY(!name->isVisible());
    shell()->navigate(8);
    QCOMPARE(name->text(), QStringLiteral("Typed but not saved"));
}

// The letter is the shop name's first one in upper case. A name that is empty or made only of
// spaces falls back to K, so the avatar is not left blank.
void TestShell::avatarLetter_data() {
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("letter");
    QTest::newRow("small m") << "medplus chemists"
                             << "M";
    QTest::newRow("empty") << ""
                           << "K";
    QTest::newRow("spaces") << "   "
                            << "K";
}

void TestShell::avatarLetter() {
    QFETCH(QString, shopName);
    QFETCH(QString, letter);
    // Waits until the new name is stored, then expects both the computed letter and the label to
    // follow without a reload.
    QCoro::waitFor(_app->get<SettingsService>().updateShopDetails(shopName, {}, {}, {}, {}, {}, {}));
    QCOMPARE(shell()->avatarLetter(), letter);
    QCOMPARE(shell()->findChild<QLabel*>(QStringLiteral("shellAvatar"))->text(), letter);
}

// The sidebar's footer shows the user's name and e-mail in its width: a long one ends in "…", and
// its whole text is the tooltip and the name a screen reader hears.
void TestShell::footerTextsFitTheSidebar() {
    // Removes the harness made by init before starting one with a long name and e-mail, so that
    // two applications do not run side by side.
    _app.reset();
    const QString email = QStringLiteral("sri.venkateshwara.medical.stores@example.com");
    const QString name = QStringLiteral("Sri Venkateshwara Medical and General Stores");
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(QStringLiteral("uidShellLong"), email, name));
    _app->show(1280, 720);
    auto* sidebar = shell()->findChild<AppSidebar*>(QStringLiteral("appSidebar"));
    QCOMPARE(sidebar->footerEmail(), email);
    QCOMPARE(sidebar->footerName(), name);
    for (const char* objectName : {"sidebarUserName", "sidebarUserEmail"}) {
        auto* label = sidebar->findChild<QLabel*>(QString::fromLatin1(objectName));
        const QString whole =
            label == sidebar->findChild<QLabel*>(QStringLiteral("sidebarUserName")) ? name : email;
        // The shortened text depends on the label's final width, which is settled by layout after
        // the window is shown, hence the polling. The width check that follows would also catch a
        // text cut for a wider label.
        QTRY_VERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        // chopped(1) drops the ellipsis; what is left must be the beginning of the full text, so a
        // text shortened in the middle or at its start fails.
        QVERIFY(whole.startsWith(label->text().chopped(1)));
        QCOMPARE(label->toolTip(), whole);
        QCOMPARE(label->accessibleName(), whole);
    }
}

// Takes the badge through four states, each built on the one before: online with nothing waiting,
// online with 3 waiting, offline with 3 waiting, offline with nothing waiting. The order matters,
// because the queue and the offline setting carry over from step to step.
void TestShell::badgeTexts() {
    auto& sync = _app->get<SyncService>();
    auto& settings = _app->get<SettingsService>();
    auto* badge = shell()->findChild<SyncStatusBadge*>();
    const QColor green(0x10, 0xB9, 0x81), amber(0xF5, 0x9E, 0x0B), grey(0x6B, 0x72, 0x80);

    QCoro::waitFor(sync.refreshPendingCount());
    QCOMPARE(badge->text(), QStringLiteral("Online • Synced"));
    QCOMPARE(badge->color(), green);

    AppHarness::addCustomers(3);
    QCoro::waitFor(sync.refreshPendingCount());
    QCOMPARE(badge->text(), QStringLiteral("3 Pending Sync"));
    QCOMPARE(badge->color(), amber);

    // No refreshPendingCount follows here, so the badge has to react to the setting itself while
    // keeping the count of 3.
    QCoro::waitFor(settings.setSimulateOffline(true));
    QCOMPARE(badge->text(), QStringLiteral("Offline (3 Saved)"));
    QCOMPARE(badge->color(), amber);

    // Clears the queue while the offline setting stays on. The count is then 0, and the badge
    // drops the number and turns from amber to grey.
    DatabaseHelper::instance().resetDatabase();
    QCoro::waitFor(sync.refreshPendingCount());
    QCOMPARE(badge->text(), QStringLiteral("Offline Mode"));
    QCOMPARE(badge->color(), grey);
}

void TestShell::badgeOpensTheDetailsDialog() {
    _app->show();
    AppHarness::addCustomers(3);
    QCoro::waitFor(_app->get<SettingsService>().setSimulateOffline(true));
    QCoro::waitFor(_app->get<SyncService>().refreshPendingCount());
    auto* badge = shell()->findChild<SyncStatusBadge*>();
    QTest::mouseClick(badge, Qt::LeftButton);
    auto* dialog = _app->root->findChild<SyncDetailsDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Offline & Cloud Sync"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDialogStatusText"))->text(),
             QStringLiteral("Working Offline (Saved Locally)"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDialogPending"))->text(),
             QStringLiteral("3 transactions in queue"));
    // No sync has finished in this harness yet, so the dialog shows a dash in place of a time.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDialogLastSynced"))->text(), QStringLiteral("-"));

    // "Sync Now" while offline sends nothing but draws the dialog again.
    const int before = dialog->drawCount();
    QSignalSpy redrawn(dialog, &SyncDetailsDialog::redrawn);
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("syncDialogSyncNow")),
                      Qt::LeftButton);
    // QSignalSpy::wait sees only signals sent after it starts. If the dialog redraws during the
    // click itself, the wait times out and the draw count, taken before the click, shows that it
    // happened.
    QVERIFY(redrawn.wait(2000) || dialog->drawCount() > before);
    QCOMPARE(_app->cloud->documentCount(), 0);
    QCOMPARE(_app->get<SyncService>().pendingCount(), 3);

    // The switch turns the setting off and the dialog reads the network again.
    auto* offline = dialog->findChild<QAbstractButton*>(QStringLiteral("syncDialogForceOffline"));
    QVERIFY(offline->isChecked());
    // click() on a checked button unchecks it, so this ends the forced offline mode. The setting
    // and the status text change afterwards, hence the two polls.
    offline->click();
    QTRY_VERIFY(!_app->get<SettingsService>().simulateOffline());
    QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDialogStatusText"))->text(),
                 QStringLiteral("Network Connected"));
    dialog->findChild<QAbstractButton*>(QStringLiteral("syncDialogClose"))->click();
    // Closing must delete the dialog, not just hide it, or findChild would still return it.
    QTRY_VERIFY(!_app->root->findChild<SyncDetailsDialog*>());
}

void TestShell::syncingBadge() {
    AppHarness::addCustomers(1);
    QCoro::waitFor(_app->get<SyncService>().refreshPendingCount());
    // Slows the cloud's answers so that the sync lasts long enough to be seen under way.
    _app->cloud->setDelay(std::chrono::milliseconds(400));
    auto* badge = shell()->findChild<SyncStatusBadge*>();
    bool sawSyncing = false;
    // Reads the badge during the sync, each time the service reports a change, because after
    // syncNow returns the text has already moved on. One matching moment is enough, so an earlier
    // hit is kept by the or.
    auto connection = connect(&_app->get<SyncService>(), &SyncService::changed, this, [&] {
        if (_app->get<SyncService>().isSyncing())
            sawSyncing = sawSyncing || badge->text() == QStringLiteral("Syncing...");
    });
    QCoro::waitFor(_app->get<SyncService>().syncNow());
    // The lambda holds references to local variables while its context object, the test, lives on.
    // Left connected, it would touch dead variables on a later change; it is cut before the checks
    // because a failing check returns at once.
    disconnect(connection);
    QVERIFY(sawSyncing);
    QCOMPARE(badge->text(), QStringLiteral("Online • Synced"));
}

void TestShell::refusedSessionShowsSignInAgainAndKeepsTheQueue() {
    // A saved sign-in whose ID token has run out and no refresh token: the cloud answers 401 and the
    // session cannot be renewed.
    const QString uid = QStringLiteral("uidShellExpired");
    // The first harness goes before the next starts: its store folder and user must not outlive it.
    _app.reset();
    // The callback fills the credential store with a sign-in of its own. The token's expiry lies
    // 60 seconds in the past, and the key must be the one AuthService reads, or the application
    // would start signed out and have no shell.
    _app = std::make_unique<AppHarness>([&](MemoryCredentialStore& store) {
        const AuthUser user{.uid = uid,
                            .email = QStringLiteral("ravi@example.com"),
                            .displayName = QStringLiteral("Ravi"),
                            .idToken =
                                FirestoreStandIn::makeIdToken(uid, QStringLiteral("demo-kestora"),
                                                              QDateTime::currentDateTimeUtc().addSecs(-60))};
        store.setValue(QString::fromLatin1(AuthService::savedSignInKey),
                       QString::fromStdString(user.toMap().dump()));
    });
    QVERIFY(shell());
    _app->show();
    auto& sync = _app->get<SyncService>();
    auto* badge = shell()->findChild<SyncStatusBadge*>();
    AppHarness::addCustomers(2);
    QCoro::waitFor(sync.syncNow());
    QVERIFY(_app->get<AuthService>().needsSignIn());
    QCOMPARE(badge->text(), QStringLiteral("Sign in again"));
    QCOMPARE(sync.pendingCount(), 2);

    // A second pass sends nothing while the session waits for the user.
    const auto requestsBefore = _app->cloud->requests().size();
    QCoro::waitFor(sync.syncNow());
    QCOMPARE(_app->cloud->requests().size(), requestsBefore);
    QCOMPARE(badge->text(), QStringLiteral("Sign in again"));

    QTest::mouseClick(badge, Qt::LeftButton);
    auto* dialog = _app->root->findChild<SyncDetailsDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("syncDialogSignInBox"))->isVisible());
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("syncDialogSignIn")),
                      Qt::LeftButton);
    QTRY_VERIFY(_app->root->authScreen());

    // The user's file keeps its rows and their queue for the next sign-in.
    QTRY_VERIFY(DatabaseHelper::instance().localId() != uid);
    // Opens the file directly, since DatabaseHelper no longer stands on this user. Read-only
    // access keeps the check from altering or creating it.
    SQLite::Database file(
        (_app->store.storeFolder() + QLatin1Char('/') + DatabaseHelper::dbFileName(uid)).toStdString(),
        SQLite::OPEN_READONLY);
    QCOMPARE(file.execAndGet("SELECT COUNT(*) FROM customers").getInt(), 2);
    QCOMPARE(file.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'").getInt(), 2);
}

// A reload names each step that failed, and only those; the others still run.
void TestShell::reloadTellsWhatFailed() {
    // Both switches are off so that the run covers just the reloads from the local database, with
    // no cloud request and the cart untouched.
    const BusinessReload::Steps steps{.pullFromCloud = false, .clearCart = false};
    QCOMPARE(QCoro::waitFor(BusinessReload::run(_app->context(), steps)), QString());
    MedicineModel medicine;
    medicine.name = QStringLiteral("Dolo 650");
    DatabaseHelper::instance().insertMedicine(medicine);
    // Breaks one step only. The result must be a single line about suppliers, and the medicine
    // inserted above must still reach InventoryProvider.
    DatabaseHelper::instance().database().exec("DROP TABLE suppliers");
    const QString failures = QCoro::waitFor(BusinessReload::run(_app->context(), steps));
    QVERIFY2(failures.startsWith(QStringLiteral("Supplier reload failed: ")) &&
                 failures.contains(QStringLiteral("suppliers")) && !failures.contains(QLatin1Char('\n')),
             qPrintable(failures));
    QCOMPARE(_app->get<InventoryProvider>().medicines().size(), 1);
    QVERIFY(BusinessReload::failureNotice(failures).startsWith(
        QStringLiteral("Some of the shop's data could not be loaded: Supplier reload failed: ")));
}

// The sync details say when the changes the cloud refused cannot be read, instead of showing none.
void TestShell::unreadableRefusedChangesAreTold() {
    DatabaseHelper::instance().database().exec("DROP TABLE sync_queue");
    // The section is built on its own, after its table is gone. A failed read has to count as a
    // problem, or the section would look the same as one with nothing refused.
    SyncProblemsSection section(_app->context());
    QVERIFY(section.hasProblems());
    auto* line = section.findChild<QLabel*>(QStringLiteral("syncDialogFailedUnreadable"));
    QVERIFY(line);
    QVERIFY2(line->text().startsWith(QStringLiteral("Could not read the changes the cloud refused: ")) &&
                 line->text().contains(QStringLiteral("sync_queue")),
             qPrintable(line->text()));
}

// One bad row must not empty the whole list: of three medicines, two are loaded and the third is
// counted in the notice under its table's name.
void TestShell::unreadableRowIsLeftOutAndTold() {
    for (const char* name : {"Dolo 650", "Crocin", "Pan 40"}) {
        MedicineModel medicine;
        medicine.name = QString::fromLatin1(name);
        DatabaseHelper::instance().insertMedicine(medicine);
    }
    // In an ordinary table SQLite keeps text that is not a number even in a numeric column, so
    // this update succeeds and the trouble appears only when the row is read.
    DatabaseHelper::instance().database().exec(
        "UPDATE medicines SET pack_size = 'ten' WHERE name = 'Crocin'");
    QCoro::waitFor(BusinessReload::run(_app->context(), {.pullFromCloud = false, .clearCart = false}));
    QCOMPARE(_app->get<InventoryProvider>().medicines().size(), 2);
    QCOMPARE(
        BusinessReload::unreadableNotice(),
        QStringLiteral("1 saved record could not be read and is left out of the lists (1 in medicines)."));

    // Mended, the next reload shows it and tells nothing.
    DatabaseHelper::instance().database().exec("UPDATE medicines SET pack_size = 10");
    QCoro::waitFor(BusinessReload::run(_app->context(), {.pullFromCloud = false, .clearCart = false}));
    QCOMPARE(_app->get<InventoryProvider>().medicines().size(), 3);
    QCOMPARE(BusinessReload::unreadableNotice(), QString());
}

// The medicine goes into the cart without being inserted in the database, so no change waits for
// the cloud and signing out asks no question. The cart belongs to a provider that outlives the
// session, so it has to be emptied explicitly.
void TestShell::logoutEmptiesTheCart() {
    _app->show();
    auto& pos = _app->get<PosProvider>();
    MedicineModel medicine;
    medicine.name = QStringLiteral("Paracetamol 500");
    BatchModel batch;
    batch.medicineId = medicine.id;
    batch.batchNumber = QStringLiteral("B1");
    batch.expiryDate = QStringLiteral("12/2030");
    batch.mrp = 30;
    batch.saleRate = 28;
    batch.stockQuantity = 100;
    pos.addItem(medicine, batch);
    QCOMPARE(pos.totalItemCount() > 0, true);
    QTest::mouseClick(shell()
                          ->findChild<AppSidebar*>(QStringLiteral("appSidebar"))
                          ->findChild<QAbstractButton*>(QStringLiteral("logoutButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(_app->root->authScreen());
    QTRY_COMPARE(pos.totalItemCount(), 0);
    QVERIFY(!DatabaseHelper::instance().localId());
}

// Signing out with changes not yet in the cloud asks first and says how many; "Stay Signed In"
// keeps the session, and the second time "Sign Out" goes ahead.
void TestShell::logoutAsksWhileChangesWait() {
    _app->show();
    // Stays offline so that the two new customers cannot be uploaded before the logout button is
    // pressed, which would leave nothing to ask about.
    QCoro::waitFor(_app->get<SettingsService>().setSimulateOffline(true));
    AppHarness::addCustomers(2);
    QCoro::waitFor(_app->get<SyncService>().refreshPendingCount());
    QCOMPARE(_app->get<SyncService>().pendingCount(), 2);
    auto* logout = shell()
                       ->findChild<AppSidebar*>(QStringLiteral("appSidebar"))
                       ->findChild<QAbstractButton*>(QStringLiteral("logoutButton"));
    for (const bool confirm : {false, true}) {
        QString asked;
        // The answer is set before each click, because the dialog is answered during it. asked
        // starts empty in every round, so a logout that skips the question fails the text check.
        ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& question) {
            asked = question.text;
            return confirm;
        });
        QTest::mouseClick(logout, Qt::LeftButton);
        QVERIFY2(asked.startsWith(QStringLiteral("2 changes have not reached the cloud yet.")),
                 qPrintable(asked));
        if (!confirm) {
            // Lets queued events run first. A sign-out that was wrongly started but only queued
            // would otherwise go unnoticed by the two checks below.
            QCoreApplication::processEvents();
            QVERIFY(!_app->root->authScreen());
            QCOMPARE(DatabaseHelper::instance().localId(),
                     std::optional<QString>(QStringLiteral("uidShell1")));
        }
    }
    QTRY_VERIFY(_app->root->authScreen());
}

// Up and Down move among the pages' entries; Down on the last one stays there and never reaches
// the logout button, whose Enter would sign out.
void TestShell::arrowsStayAmongThePages() {
    _app->show();
    auto* sidebar = shell()->findChild<AppSidebar*>(QStringLiteral("appSidebar"));
    const QList<AppSidebar::NavItem>& items = AppSidebar::items();
    const auto entry = [sidebar](int page) {
        return sidebar->findChild<QAbstractButton*>(QStringLiteral("navEntry%1").arg(page));
    };
    QAbstractButton* last = entry(items.last().page);
    last->setFocus();
    // Presses Down twice, so that focus must hold still at the end of the list and not slip on to
    // the logout button at the second press.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), last);
    }
    QTest::keyClick(last, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), entry(items.at(items.size() - 2).page));
    QAbstractButton* first = entry(items.first().page);
    first->setFocus();
    // The top end behaves like the bottom: Up does not wrap round to the last entry. Down from
    // there must reach the second item of the menu, whatever its page number.
    QTest::keyClick(first, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), entry(items.at(1).page));
}

// Gathers every fault before failing, so one run lists all controls that need a name. The drawer
// is opened first to have its entries included; findChildren also returns hidden widgets, so the
// fixed sidebar is covered at this narrow width.
void TestShell::everyControlIsNamed() {
    _app->show(900, 700);
    shell()->openDrawer();
    QStringList unnamed;
    const auto controls = _app->root->findChildren<QWidget*>();
    for (QWidget* widget : controls) {
        const bool interactive = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QPlainTextEdit*>(widget) ||
                                 qobject_cast<QAbstractSpinBox*>(widget);
        // The icons inside a text field are decorations of the field. Every page built so far is
        // checked, with the sidebar, drawer, top and bottom bars.
        // A table's corner button is Qt's own part of the table, named by it.
        // So is a spin box's or date field's text part: the field itself carries the name.
        const bool tablePart =
            widget->inherits("QTableCornerButton") || qobject_cast<QAbstractSpinBox*>(widget->parentWidget());
        if (!interactive || tablePart || qobject_cast<QLineEdit*>(widget->parentWidget()))
            continue;
        // Both names are required: the object name lets tests find the control, the accessible
        // name is what a screen reader speaks.
        if (widget->objectName().isEmpty() || widget->accessibleName().isEmpty())
            unnamed << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                     widget->objectName());
        auto* button = qobject_cast<QAbstractButton*>(widget);
        QString label = button ? button->text() : QString();
        // In a button's text a single & marks the shortcut letter and && stands for a real
        // ampersand. The pair is parked as \x01 while single marks are removed: "&Save && Close"
        // becomes "Save \x01 Close" and then "Save & Close". Removing every & at once would lose
        // the real one.
        label.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        // A button with visible text must be announced by exactly that text. An icon button has
        // none, so for it the check above, that a name exists, is enough.
        if (button && !label.trimmed().isEmpty() && button->accessibleName() != label)
            unnamed << QStringLiteral("%1 reads '%2' but is named '%3'")
                           .arg(button->objectName(), button->text(), button->accessibleName());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
