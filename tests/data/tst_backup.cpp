// Backup files of the store: a consistent copy while another connection keeps recording sales, and a
// restore that gives back the source store table by table on a machine that never held it.
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "data/database/StoreBackup.h"
#include "support/StoreFiles.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A small shop with every kind of row the restore must carry: catalogue, parties, a queued change.
void seedShop() {
    MedicineModel medicine;
    medicine.id = QStringLiteral("med-para");
    medicine.name = QStringLiteral("Paracetamol 500");
    store().insertMedicine(medicine);
    BatchModel batch;
    batch.medicineId = medicine.id;
    batch.batchNumber = QStringLiteral("P-11");
    batch.expiryDate = QStringLiteral("06/2028");
    batch.purchaseRate = 18;
    batch.mrp = 30;
    batch.saleRate = 28;
    batch.stockQuantity = 40;
    store().insertBatch(batch);
    CustomerModel customer;
    customer.name = QStringLiteral("Asha Verma");
    customer.phone = QStringLiteral("9845012345");
    store().insertCustomer(customer);
    SupplierModel supplier;
    supplier.name = QStringLiteral("Mehta Distributors");
    supplier.phone = QStringLiteral("9000000001");
    store().insertSupplier(supplier);
}

// Ledger rows in bulk, so a copy takes long enough for writes to land while it runs.
void addBulk(int count) {
    SQLite::Database& db = store().database();
    SQLite::Transaction bulk(db);
    SQLite::Statement insert(db,
                             "INSERT INTO ledger_entries (id, party_type, party_id, party_name, "
                             "transaction_type, amount, reference_type, notes, balance_after, created_at) "
                             "VALUES (?, 'customer', 'c1', 'Asha Verma', 'debit', 10, 'sale', "
                             "'filler text for a realistic row width', 10, '2026-01-01T10:00:00.000')");
    for (int i = 0; i < count; ++i) {
        insert.bind(1, QStringLiteral("bulk-%1").arg(i).toStdString());
        insert.exec();
        insert.reset();
    }
    bulk.commit();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copyWhileAnotherConnectionRecordsSales();
    void secondBackupHoldsWhatCameSince();
    void restoreOnAnotherMachineGivesTheSourceTableByTable();
    void failedReplacementLeavesTheStore();
};

void TestBackup::copyWhileAnotherConnectionRecordsSales() {
    TempStore temp;
    seedShop();
    addBulk(40000);
    const QString storePath = store().databasePath();

    // The second counter: its own connection, one sale per commit, each acknowledged after its commit.
    QMutex lock;
    QStringList acknowledged;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread counter([&] {
        try {
            SQLite::Database db(storePath.toStdString(), SQLite::OPEN_READWRITE, 10000);
            for (int n = 1; !stop; ++n) {
                const QString id = QStringLiteral("sale-%1").arg(n);
                recordSaleThrough(db, id, n);
                const QMutexLocker locked(&lock);
                acknowledged << id;
            }
        } catch (const std::exception&) {
            ++failures;
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QMutexLocker locked(&lock);
                                 return acknowledged.size() >= 200;
                             }()),
                             20000);
    QStringList before;
    {
        const QMutexLocker locked(&lock);
        before = acknowledged;
    }
    const QString backupPath = QDir(temp.documentsFolder()).filePath(QStringLiteral("copy.db"));
    const StoreBackup::Copy copy = StoreBackup::copyStore(storePath, backupPath);
    qsizetype during = 0;
    {
        const QMutexLocker locked(&lock);
        during = acknowledged.size();
    }
    stop = true;
    counter.join();
    QCOMPARE(failures.load(), 0);

    QCOMPARE(copy.path, backupPath);
    QVERIFY(!QFile::exists(backupPath + QStringLiteral(".part")));
    QCOMPARE(copy.bytes, QFile(backupPath).size());
    // The copy stands alone: no WAL beside it, a rollback journal named in its header.
    SQLite::Database opened(backupPath.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(QString::fromStdString(opened.execAndGet("PRAGMA integrity_check").getString()),
             QStringLiteral("ok"));
    QCOMPARE(QString::fromStdString(opened.execAndGet("PRAGMA journal_mode").getString()),
             QStringLiteral("delete"));
    QStringList held;
    SQLite::Statement sales(opened, "SELECT id FROM invoices");
    while (sales.executeStep())
        held << QString::fromStdString(sales.getColumn(0).getString());
    for (const QString& id : before)
        QVERIFY2(held.contains(id), qPrintable(id + QStringLiteral(" was acknowledged before the backup")));
    QVERIFY(held.size() <= during);
    QCOMPARE(opened.execAndGet("SELECT COUNT(*) FROM ledger_entries").getInt(), 40000);
    QCOMPARE(copy.rowCounts.value(QStringLiteral("invoices")), qint64(held.size()));
}

void TestBackup::secondBackupHoldsWhatCameSince() {
    TempStore temp;
    seedShop();
    const QDir folder(temp.documentsFolder());
    const StoreBackup::Copy first = StoreBackup::copyStore(store().databasePath(), folder.filePath("one.db"));
    CustomerModel later;
    later.name = QStringLiteral("Ravi Kumar");
    later.phone = QStringLiteral("9845000002");
    store().insertCustomer(later);
    const StoreBackup::Copy second =
        StoreBackup::copyStore(store().databasePath(), folder.filePath("two.db"));
    QCOMPARE(first.rowCounts.value(QStringLiteral("customers")), qint64(1));
    QCOMPARE(second.rowCounts.value(QStringLiteral("customers")), qint64(2));
    QCOMPARE(StoreBackup::contentsOf(folder.filePath("two.db")).rowCounts.value(QStringLiteral("customers")),
             qint64(2));
    // The first file is what it was.
    QCOMPARE(StoreBackup::contentsOf(folder.filePath("one.db")).rowCounts.value(QStringLiteral("customers")),
             qint64(1));
    // An existing file is never written over.
    QVERIFY_THROWS_EXCEPTION(StorageError,
                             StoreBackup::copyStore(store().databasePath(), folder.filePath("one.db")));
    QCOMPARE(StoreBackup::contentsOf(folder.filePath("one.db")).rowCounts.value(QStringLiteral("customers")),
             qint64(1));
}

void TestBackup::restoreOnAnotherMachineGivesTheSourceTableByTable() {
    QTemporaryDir kept;
    QString backupPath = QDir(kept.path()).filePath(QStringLiteral("shop.db"));
    QMap<QString, QStringList> source;
    {
        TempStore first;
        seedShop();
        SQLite::Database db(store().databasePath().toStdString(), SQLite::OPEN_READWRITE, 10000);
        for (int n = 1; n <= 3; ++n)
            recordSaleThrough(db, QStringLiteral("sale-%1").arg(n), n);
        StoreBackup::copyStore(store().databasePath(), backupPath);
        store().resetForTesting();
        source = tableDump(QDir(first.storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db")));
    }
    TempStore fresh; // another documents folder: a machine that never held this shop
    store().database();
    QCOMPARE(store().getMedicines().size(), 0);
    const QString staging = QDir(fresh.storeFolder()).filePath(QStringLiteral("staging.db"));
    const StoreBackup::Contents contents = StoreBackup::stageForRestore(backupPath, staging);
    QCOMPARE(contents.rowCounts.value(QStringLiteral("invoices")), qint64(3));
    QCOMPARE(contents.lastInvoiceNumber, std::optional<QString>(QStringLiteral("INV-2026-0003")));
    QCOMPARE(contents.pendingChanges, qint64(4)); // the four catalogue and party inserts
    store().replaceStore(staging);
    QVERIFY(!QFile::exists(staging));
    QCOMPARE(store().getMedicines().size(), 1);
    QCOMPARE(store().getPendingSyncCount(), 4);
    store().resetForTesting();
    const QMap<QString, QStringList> restored = tableDump(store().databasePath());
    QCOMPARE(restored.keys(), source.keys());
    for (auto it = source.begin(); it != source.end(); ++it)
        QCOMPARE(restored.value(it.key()), it.value());
}

void TestBackup::failedReplacementLeavesTheStore() {
    TempStore temp;
    seedShop();
    const QMap<QString, QStringList> before = tableDump(store().databasePath());
    QVERIFY_THROWS_EXCEPTION(StorageError,
                             store().replaceStore(QDir(temp.documentsFolder()).filePath("missing.db")));
    // Open again and whole.
    QCOMPARE(store().getMedicines().size(), 1);
    QCOMPARE(tableDump(store().databasePath()), before);
    QVERIFY(!QFile::exists(store().databasePath() + QStringLiteral(".replaced")));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
