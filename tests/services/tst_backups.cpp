// The backup service: named and recorded backups, the daily one and what it keeps, the overdue mark,
// and a restore that refuses bad files and keeps the replaced store in a safety backup.
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "services/BackupService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "support/Awaiting.h"
#include "support/PinnedNow.h"
#include "support/StoreFiles.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <memory>

namespace {

void addCustomer(const QString& name) {
    CustomerModel customer;
    customer.name = name;
    customer.phone = QStringLiteral("9845000001");
    store().insertCustomer(customer);
}

void addMedicine(const QString& name) {
    MedicineModel medicine;
    medicine.name = name;
    store().insertMedicine(medicine);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempStore> _temp;
    std::unique_ptr<QTemporaryDir> _prefs;
    std::unique_ptr<MemoryCredentialStore> _credentials;
    std::unique_ptr<SettingsService> _settings;
    std::unique_ptr<BackupService> _backups;

    std::unique_ptr<SettingsService> makeSettings() {
        auto settings = std::make_unique<SettingsService>([] { return QString(); }, *_credentials,
                                                          _prefs->filePath(QStringLiteral("prefs.ini")));
        QCoro::waitFor(settings->init());
        return settings;
    }
    // A real backup of the store as it is now, under `name` in the documents folder.
    QString backupFile(const QString& name) {
        const QString path = QDir(_temp->documentsFolder()).filePath(name);
        StoreBackup::copyStore(store().databasePath(), path);
        return path;
    }

private Q_SLOTS:
    void init() {
        _temp = std::make_unique<TempStore>();
        _prefs = std::make_unique<QTemporaryDir>();
        _credentials = std::make_unique<MemoryCredentialStore>();
        _settings = makeSettings();
        QCoro::waitFor(_settings->updateShopDetails(
            QStringLiteral("Sharma Medicals & Co."), QStringLiteral("MG Road"), QStringLiteral("98450"), {},
            QStringLiteral("29ABCDE1234F1Z5"), QStringLiteral("KA-B-20B-123"), {}));
        _backups = std::make_unique<BackupService>(*_settings);
        store().database();
    }
    void cleanup() {
        _backups.reset();
        _settings.reset();
        _temp.reset();
    }

    void backupNowNamesTheFileAndRecordsIt();
    void keepsTheNewestThirtyOfTheShop();
    void overdueAfterTwoDays_data();
    void overdueAfterTwoDays();
    void dailyBackupWhenADayHasPassed_data();
    void dailyBackupWhenADayHasPassed();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void restoreKeepsTheReplacedStoreAndItsPendingChanges();
};

void TestBackups::backupNowNamesTheFileAndRecordsIt() {
    Clock::setNowForTesting(pinnedNow());
    addMedicine(QStringLiteral("Paracetamol 500"));
    const StoreBackup::Copy first = QCoro::waitFor(_backups->backupNow());
    const QString folder = QDir(_temp->storeFolder()).filePath(QStringLiteral("Backups"));
    QCOMPARE(first.path,
             QDir(folder).filePath(QStringLiteral("Sharma-Medicals-Co_backup_20250314-100000.db")));
    QCOMPARE(_settings->lastBackupAt(), std::optional<QDateTime>(pinnedNow()));
    QCOMPARE(_settings->lastBackupBytes(), QFile(first.path).size());
    QVERIFY(!_backups->isBusy());

    // A second one within the same second is another file; the first stays as it was.
    addMedicine(QStringLiteral("Cetirizine 10"));
    const StoreBackup::Copy second = QCoro::waitFor(_backups->backupNow());
    QCOMPARE(second.path,
             QDir(folder).filePath(QStringLiteral("Sharma-Medicals-Co_backup_20250314-100000_2.db")));
    QCOMPARE(StoreBackup::contentsOf(first.path).rowCounts.value(QStringLiteral("medicines")), qint64(1));
    QCOMPARE(StoreBackup::contentsOf(second.path).rowCounts.value(QStringLiteral("medicines")), qint64(2));
    QCOMPARE(_settings->lastBackupPath(), second.path);

    // The record survives the program's restart.
    const std::unique_ptr<SettingsService> again = makeSettings();
    QCOMPARE(again->lastBackupAt(), std::optional<QDateTime>(pinnedNow()));
    QCOMPARE(again->lastBackupBytes(), QFile(second.path).size());
}

void TestBackups::keepsTheNewestThirtyOfTheShop() {
    Clock::setNowForTesting(pinnedNow());
    QTemporaryDir usb;
    _settings->setBackupFolder(usb.path());
    // Thirty-one daily backups of January, in the folder before this one.
    for (int day = 0; day < 31; ++day) {
        QFile old(
            QDir(usb.path())
                .filePath(QStringLiteral("Sharma-Medicals-Co_backup_%1-090000.db")
                              .arg(QDate(2025, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd")))));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    for (const char* foreign : {"Other-Shop_backup_20200101-000000.db", "notes.txt",
                                "Sharma-Medicals-Co_before-restore_20200101-000000.db"}) {
        QFile file(QDir(usb.path()).filePath(QLatin1String(foreign)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(filesIn(usb.path()).size(), 34);
    QCoro::waitFor(_backups->backupNow());
    const QStringList left = filesIn(usb.path());
    const QStringList ours = left.filter(QRegularExpression(QStringLiteral("^Sharma-Medicals-Co_backup_")));
    QCOMPARE(ours.size(), 30);
    // 32 of the shop's backups: the two oldest went, the newest is the one just made.
    QVERIFY(!ours.contains(QStringLiteral("Sharma-Medicals-Co_backup_20250101-090000.db")));
    QVERIFY(!ours.contains(QStringLiteral("Sharma-Medicals-Co_backup_20250102-090000.db")));
    QVERIFY(ours.contains(QStringLiteral("Sharma-Medicals-Co_backup_20250103-090000.db")));
    QCOMPARE(ours.last(), QStringLiteral("Sharma-Medicals-Co_backup_20250314-100000.db"));
    for (const char* foreign : {"Other-Shop_backup_20200101-000000.db", "notes.txt",
                                "Sharma-Medicals-Co_before-restore_20200101-000000.db"})
        QVERIFY2(left.contains(QLatin1String(foreign)), foreign);
    QCOMPARE(_settings->lastDailyBackupAt(), std::optional<QDateTime>(pinnedNow()));
}

void TestBackups::overdueAfterTwoDays_data() {
    QTest::addColumn<int>("minutesAgo"); // -1: no backup ever
    QTest::addColumn<bool>("overdue");
    QTest::newRow("never") << -1 << true;
    QTest::newRow("an hour ago") << 60 << false;
    QTest::newRow("one day ago") << 24 * 60 << false;
    QTest::newRow("two days less a minute") << 48 * 60 - 1 << false;
    QTest::newRow("two days and a minute") << 48 * 60 + 1 << true;
}

void TestBackups::overdueAfterTwoDays() {
    QFETCH(int, minutesAgo);
    QFETCH(bool, overdue);
    Clock::setNowForTesting(pinnedNow());
    if (minutesAgo >= 0)
        _settings->recordBackup(pinnedNow().addSecs(-60 * minutesAgo), 1000, QStringLiteral("x.db"), false);
    QCOMPARE(_backups->backupOverdue(), overdue);
}

void TestBackups::dailyBackupWhenADayHasPassed_data() {
    QTest::addColumn<bool>("folderChosen");
    QTest::addColumn<int>("hoursSinceDaily"); // -1: never
    QTest::addColumn<bool>("made");
    QTest::newRow("no folder chosen") << false << -1 << false;
    QTest::newRow("first daily backup") << true << -1 << true;
    QTest::newRow("23 hours after the last") << true << 23 << false;
    QTest::newRow("25 hours after the last") << true << 25 << true;
}

void TestBackups::dailyBackupWhenADayHasPassed() {
    QFETCH(bool, folderChosen);
    QFETCH(int, hoursSinceDaily);
    QFETCH(bool, made);
    Clock::setNowForTesting(pinnedNow());
    QTemporaryDir usb;
    if (folderChosen)
        _settings->setBackupFolder(usb.path());
    if (hoursSinceDaily >= 0)
        _settings->recordBackup(pinnedNow().addSecs(-3600 * hoursSinceDaily), 1000, QStringLiteral("x.db"),
                                true);
    QCoro::waitFor(_backups->runDailyIfDue());
    QCOMPARE(filesIn(usb.path()).size(), made ? 1 : 0);
    QCOMPARE(_settings->lastDailyBackupAt() == pinnedNow(), made);
    // Once made, the next check the same day makes none.
    QCoro::waitFor(_backups->runDailyIfDue());
    QCOMPARE(filesIn(usb.path()).size(), made ? 1 : 0);
    QVERIFY(_backups->lastDailyError().isEmpty());
}

void TestBackups::refusedFilesChangeNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut short") << "truncated"
                               << "is incomplete";
    QTest::newRow("another program's database")
        << "foreign"
        << "is not a Kestora backup: it is a database of another program";
    QTest::newRow("a newer program's store") << "newer"
                                             << "was made by a newer version of Kestora";
    QTest::newRow("not a database") << "text"
                                    << "is not a Kestora backup: it is not a database file";
    QTest::newRow("empty file") << "empty"
                                << "is not a Kestora backup: it is not a database file";
}

void TestBackups::refusedFilesChangeNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    addMedicine(QStringLiteral("Paracetamol 500"));
    {
        // A file of many pages, so half of it is short; one commit, not one flush per row.
        SQLite::Transaction many(store().database());
        for (int i = 0; i < 300; ++i) {
            CustomerModel customer;
            customer.name = QStringLiteral("Customer %1").arg(i);
            customer.phone = QStringLiteral("98450");
            store().insertRow(QStringLiteral("customers"), customer.toMap());
        }
        many.commit();
    }
    const QString good = backupFile(QStringLiteral("good.db"));
    const QString chosen = QDir(_temp->documentsFolder()).filePath(QStringLiteral("chosen.db"));
    if (kind == QLatin1String("truncated")) {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(chosen);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    } else if (kind == QLatin1String("foreign")) {
        SQLite::Database other(chosen.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
        other.exec("PRAGMA user_version = 3");
    } else if (kind == QLatin1String("newer")) {
        QVERIFY(QFile::copy(good, chosen));
        SQLite::Database newer(chosen.toStdString(), SQLite::OPEN_READWRITE);
        newer.exec("PRAGMA user_version = " + std::to_string(Schema::kVersion + 1));
    } else {
        QFile out(chosen);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            out.write("name,stock\nParacetamol,10\n");
    }
    const QByteArray chosenBytes = [&] {
        QFile file(chosen);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QMap<QString, QStringList> before = tableDump(store().databasePath());

    const TaskFailure failure = QCoro::waitFor(awaitingFailure(_backups->prepareRestore(chosen)));
    QVERIFY2(failure, "the file was accepted");
    try {
        failure.rethrow();
    } catch (const StorageError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("Nothing was changed")),
                 qPrintable(error.message()));
    }
    QCOMPARE(tableDump(store().databasePath()), before);
    QVERIFY(!QFile::exists(QDir(_temp->storeFolder()).filePath(QStringLiteral("restore-staging.db"))));
    QFile again(chosen);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), chosenBytes);
    QCOMPARE(store().getMedicines().size(), 1);
}

void TestBackups::restoreKeepsTheReplacedStoreAndItsPendingChanges() {
    Clock::setNowForTesting(pinnedNow());
    addMedicine(QStringLiteral("Paracetamol 500"));
    const QString older = backupFile(QStringLiteral("older.db"));
    const QMap<QString, QStringList> backupTables = tableDump(older);
    // Since that backup: a customer whose change has not reached the cloud yet.
    addCustomer(QStringLiteral("Asha Verma"));
    QCOMPARE(store().getPendingSyncCount(), 2);

    const BackupService::RestorePreview preview = QCoro::waitFor(_backups->prepareRestore(older));
    QCOMPARE(preview.contents.rowCounts.value(QStringLiteral("medicines")), qint64(1));
    QCOMPARE(preview.contents.rowCounts.value(QStringLiteral("customers")), qint64(0));
    QVERIFY(!preview.contents.lastInvoiceNumber);
    const BackupService::RestoreReport report = QCoro::waitFor(_backups->restore(preview));

    QCOMPARE(report.replacedPendingChanges, qint64(2));
    QVERIFY2(QFileInfo(report.safetyBackupPath)
                 .fileName()
                 .startsWith(QStringLiteral("Sharma-Medicals-Co_before-restore_")),
             qPrintable(report.safetyBackupPath));
    const StoreBackup::Contents safety = StoreBackup::contentsOf(report.safetyBackupPath);
    QCOMPARE(safety.rowCounts.value(QStringLiteral("customers")), qint64(1));
    QCOMPARE(safety.pendingChanges, qint64(2));
    QCOMPARE(store().getCustomers().size(), 0);
    QCOMPARE(store().getMedicines().size(), 1);
    QCOMPARE(store().getPendingSyncCount(), 1);
    store().resetForTesting();
    QCOMPARE(tableDump(store().databasePath()), backupTables);
    QVERIFY(!_backups->isBusy());
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
