// The settings page's backup card: "Back up now", the last backup's line, and a restore from a file
// through its checks and confirmation, seen in the lists afterwards.
#include "components/dialogs/ConfirmDialog.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/settings/BackupCard.h"
#include "services/BackupService.h"
#include "services/SettingsService.h"
#include "support/AppHarness.h"
#include "support/NoticeChecks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test gets an app that starts already signed in and opens on the settings page. Expected
// counts come from the rows the test adds itself.
class TestBackupCard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backUpNowShowsTheLastBackup();
    void restoreAsksThenReplacesAndReloads();
    void refusedFileIsShownAndChangesNothing();

private:
    // Page 8 is the one init() navigates to; the two numbers have to change together.
    BackupCard* card() {
        return _app->root->shell()->page(8)->findChild<BackupCard*>(QStringLiteral("backupCard"));
    }
    template <class T> T* find(const char* name) { return card()->findChild<T*>(QString::fromLatin1(name)); }
    // Writes to the store directly, past InventoryProvider. The provider's list stays as it was
    // until loadInventory() runs.
    void addMedicine(const QString& name) {
        MedicineModel medicine;
        medicine.name = name;
        DatabaseHelper::instance().insertMedicine(medicine);
    }
    // Backups lie in the store's own folder, so each test counts the files of its own app alone.
    QString backupsFolder() const {
        return QDir(_app->store.storeFolder()).filePath(QStringLiteral("Backups"));
    }
    std::unique_ptr<AppHarness> _app;
};

void TestBackupCard::init() {
    // The saved sign-in takes the app straight to the shell, without the sign-in form or an
    // emulator.
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidBackup1"), QStringLiteral("shop@example.com"), QStringLiteral("Shop")));
    _app->show();
    _app->root->shell()->navigate(8);
}

void TestBackupCard::cleanup() {
    _app.reset();
}

void TestBackupCard::backUpNowShowsTheLastBackup() {
    auto* status = find<QLabel>("backupStatusLine");
    QCOMPARE(status->text(), QStringLiteral("No backup yet"));
    // Having no backup at all counts as overdue; the first one clears the mark.
    QVERIFY(status->property("overdue").toBool());
    auto* button = find<QPushButton>("backupNowButton");
    QCOMPARE(button->accessibleName(), QStringLiteral("Back up now"));

    addMedicine(QStringLiteral("Paracetamol 500"));
    button->click();
    // The backup runs on after click() returns, so its notice is waited for before files are
    // counted.
    QTRY_VERIFY(BottomNotice::current(card()) &&
                BottomNotice::current(card())->text().startsWith(QStringLiteral("Backup saved: ")));
    QCOMPARE(QDir(backupsFolder()).entryList(QDir::Files).size(), 1);
    QVERIFY2(status->text().startsWith(QStringLiteral("Last backup: ")), qPrintable(status->text()));
    QVERIFY(!status->property("overdue").toBool());

    // The second one is another file, and the line follows it.
    QTRY_VERIFY(button->isEnabled());
    // click() does nothing on a disabled button, hence the wait for the first backup to release
    // it.
    button->click();
    QTRY_COMPARE(QDir(backupsFolder()).entryList(QDir::Files).size(), 2);
    // The file can be in the folder before the card has finished, so the saved path is read after
    // the button is released.
    QTRY_VERIFY(button->isEnabled());
    // Sorted by name, the last file has to be the newest. This holds as long as backup names sort
    // by time, even for two made in quick succession.
    QCOMPARE(_app->get<SettingsService>().lastBackupPath(),
             QDir(backupsFolder()).filePath(QDir(backupsFolder()).entryList(QDir::Files, QDir::Name).last()));
}

void TestBackupCard::restoreAsksThenReplacesAndReloads() {
    addMedicine(QStringLiteral("Paracetamol 500"));
    // Taken between the two inserts: the copy holds 1 medicine while the store goes on to 2. The
    // question and the result are checked against these counts.
    const StoreBackup::Copy backup = QCoro::waitFor(_app->get<BackupService>().backupNow());
    addMedicine(QStringLiteral("Cetirizine 10"));
    _app->get<InventoryProvider>().loadInventory();
    QCOMPARE(_app->get<InventoryProvider>().medicines().size(), 2);
    // Stands in for the file dialog. A choice other than RestoreFile gets an empty path.
    card()->setChooserForTesting([&](BackupCard::Choice choice) {
        return choice == BackupCard::Choice::RestoreFile ? backup.path : QString();
    });

    // Cancelled: nothing changes, nothing is left behind.
    QString asked;
    // The answer is set before the click and used up by the next question, so hasPendingAnswer()
    // turning false shows that the card did ask.
    ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& question) {
        asked = question.text;
        return false;
    });
    find<QPushButton>("restoreBackupButton")->click();
    QTRY_VERIFY(!ConfirmDialog::hasPendingAnswer());
    QVERIFY2(asked.contains(QStringLiteral("holds:\nMedicines: 1\n")), qPrintable(asked));
    QVERIFY2(
        asked.contains(QStringLiteral("replace everything stored on this computer now:\nMedicines: 2\n")),
        qPrintable(asked));
    QCOMPARE(DatabaseHelper::instance().getMedicines().size(), 2);
    // The chosen file is staged for its checks before the question is asked, and a refusal has to
    // remove that copy.
    QVERIFY(!QFile::exists(QDir(_app->store.storeFolder()).filePath(QStringLiteral("restore-staging.db"))));

    // Confirmed: the lists show the backup's data, and the card says where the replaced data went.
    ConfirmDialog::setNextAnswer([](const ConfirmDialog::Question&) { return true; });
    find<QPushButton>("restoreBackupButton")->click();
    // The test does not call loadInventory() this time: the restore itself must refresh the
    // provider, from 2 medicines to the 1 in the backup.
    QTRY_COMPARE(_app->get<InventoryProvider>().medicines().size(), 1);
    auto* report = find<QLabel>("restoreReportLine");
    QTRY_VERIFY(report->isVisible());
    QVERIFY2(report->text().contains(QStringLiteral("_before-restore_")), qPrintable(report->text()));
    // The 2 are the medicines added above, neither of which had been sent to the cloud.
    QVERIFY2(
        report->text().contains(QStringLiteral("2 changes of the replaced data had not reached the cloud")),
        qPrintable(report->text()));
    QCOMPARE(_app->get<InventoryProvider>().medicines().first().name, QStringLiteral("Paracetamol 500"));
}

void TestBackupCard::refusedFileIsShownAndChangesNothing() {
    addMedicine(QStringLiteral("Paracetamol 500"));
    // The name ends in .db, so the refusal has to come from what the file contains.
    const QString chosen = QDir(_app->store.documentsFolder()).filePath(QStringLiteral("notes.db"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database at all, just some text that is long enough to have a header of sorts........");
    file.close();
    card()->setChooserForTesting([&](BackupCard::Choice) { return chosen; });
    find<QPushButton>("restoreBackupButton")->click();
    QTRY_VERIFY(BottomNotice::current(card()));
    // errorNoticeProblem() gives an empty text when the notice is as expected; otherwise its text
    // becomes the failure message.
    QVERIFY2(errorNoticeProblem(card(), QStringLiteral("Restore refused: "),
                                QStringLiteral("is not a Kestora backup"))
                 .isEmpty(),
             qPrintable(errorNoticeProblem(card(), QStringLiteral("Restore refused: "), QString())));
    QVERIFY(!ConfirmDialog::hasPendingAnswer());
    QCOMPARE(DatabaseHelper::instance().getMedicines().size(), 1);
}

QTEST_MAIN(TestBackupCard)
#include "tst_backup_card.moc"
