#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "support/TempStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QStringList kTables = {
    "medicines",     "batches",      "customers",       "suppliers",           "invoices",
    "invoice_items", "nrx_register", "purchases",       "purchase_items",      "ledger_entries",
    "expenses",      "sync_queue",   "purchase_orders", "purchase_order_items"};

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

int rowCount(const QString& table) {
    return store().database().execAndGet(("SELECT COUNT(*) FROM " + table).toStdString()).getInt();
}

QMap<QString, int> allCounts() {
    QMap<QString, int> counts;
    for (const QString& table : kTables)
        counts[table] = rowCount(table);
    return counts;
}

CustomerModel customerNamed(const char* name) {
    CustomerModel customer;
    customer.name = QString::fromUtf8(name);
    customer.phone = "9000000001";
    return customer;
}

// A per-connection mark: a temporary table lives exactly as long as the connection that made it.
void markConnection() {
    store().database().exec("CREATE TEMP TABLE connection_mark (x)");
}
bool connectionMarked() {
    return store()
               .database()
               .execAndGet("SELECT COUNT(*) FROM temp.sqlite_master WHERE name = 'connection_mark'")
               .getInt() == 1;
}

// Every file and folder below a folder, relative to it.
QStringList treeOf(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// One row in each table, parents before children.
void fillEveryTable() {
    MedicineModel medicine;
    medicine.name = "Dolo 650";
    store().insertMedicine(medicine);
    BatchModel batch;
    batch.medicineId = medicine.id;
    batch.batchNumber = "D1";
    batch.expiryDate = "12/27";
    batch.stockQuantity = 10;
    store().insertBatch(batch);
    store().insertCustomer(customerNamed("Asha"));
    SupplierModel supplier;
    supplier.name = "Kumar Pharma";
    supplier.phone = "9000000002";
    store().insertSupplier(supplier);

    InvoiceModel invoice;
    invoice.invoiceNumber = "INV-2025-0001";
    invoice.totalAmount = 30;
    store().insertRow("invoices", invoice.toMap());
    InvoiceItemModel item;
    item.invoiceId = invoice.id;
    item.medicineId = medicine.id;
    item.medicineName = medicine.name;
    item.batchId = batch.id;
    item.batchNumber = batch.batchNumber;
    item.expiryDate = batch.expiryDate;
    item.quantity = 1;
    store().insertRow("invoice_items", item.toMap());
    NrxRecordModel nrx;
    nrx.invoiceId = invoice.id;
    nrx.invoiceNumber = invoice.invoiceNumber;
    nrx.medicineId = medicine.id;
    nrx.medicineName = medicine.name;
    nrx.batchNumber = batch.batchNumber;
    nrx.quantity = 1;
    nrx.patientName = "Ravi";
    nrx.doctorName = "Dr. Rao";
    nrx.doctorRegNo = "KMC-1";
    store().insertRow("nrx_register", nrx.toMap());

    PurchaseModel purchase;
    purchase.supplierId = supplier.id;
    purchase.supplierName = supplier.name;
    purchase.invoiceNumber = "K-1";
    store().insertRow("purchases", purchase.toMap());
    PurchaseItemModel line;
    line.purchaseId = purchase.id;
    line.medicineId = medicine.id;
    line.medicineName = medicine.name;
    line.batchNumber = batch.batchNumber;
    line.expiryDate = batch.expiryDate;
    line.quantity = 10;
    store().insertRow("purchase_items", line.toMap());
    LedgerEntryModel entry;
    entry.partyType = "supplier";
    entry.partyId = supplier.id;
    entry.partyName = supplier.name;
    entry.transactionType = "credit";
    entry.amount = 100;
    entry.referenceType = "purchase";
    store().insertRow("ledger_entries", entry.toMap());

    ExpenseModel expense;
    expense.category = "Rent";
    expense.title = "May rent";
    expense.amount = 9000;
    store().insertExpense(expense);

    PurchaseOrderModel order;
    order.supplierId = supplier.id;
    order.supplierName = supplier.name;
    PurchaseOrderItemModel orderLine;
    orderLine.medicineId = medicine.id;
    orderLine.medicineName = medicine.name;
    orderLine.quantity = 5;
    order.items << orderLine;
    store().createPurchaseOrders({order});
}

} // namespace

class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    void fileNames_data() {
        QTest::addColumn<std::optional<QString>>("userId");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("nobody") << std::optional<QString>() << "kestora_pharmacy.db";
        QTest::newRow("empty id") << std::optional<QString>(QString()) << "kestora_pharmacy.db";
        QTest::newRow("firebase uid") << std::optional<QString>("Xy7Qe2LmN0aBcD3fGh5iJk6lMn8")
                                      << "kestora_user_Xy7Qe2LmN0aBcD3fGh5iJk6lMn8.db";
        QTest::newRow("dash and underscore") << std::optional<QString>("a-b_c") << "kestora_user_a-b_c.db";
    }
    void fileNames() {
        QFETCH(std::optional<QString>, userId);
        QFETCH(QString, fileName);
        store().switchUser(userId);
        QCOMPARE(QFileInfo(QString::fromStdString(store().database().getFilename())).fileName(), fileName);
        QCOMPARE(treeOf(_store->documentsFolder()).filter(QRegularExpression("\\.db$")),
                 QStringList{"Kestora/" + fileName});
        QCOMPARE(store().databasePath(), QDir(_store->storeFolder()).filePath(fileName));
    }

    void emptyIdIsTheSignedOutFile() {
        store().switchUser(QString());
        store().insertCustomer(customerNamed("Walk-in regular"));
        markConnection();
        store().switchUser(std::nullopt); // the same file, so nothing reopens
        QVERIFY(connectionMarked());
        QCOMPARE(store().getCustomers().size(), 1);
    }

    void sameUserKeepsTheConnection() {
        int switches = 0;
        QObject context;
        store().addUserSwitchListener(&context, [&] { ++switches; });
        store().switchUser(QStringLiteral("userA"));
        QCOMPARE(switches, 1);
        markConnection();
        store().switchUser(QStringLiteral("userA"));
        QVERIFY(connectionMarked());
        QCOMPARE(switches, 1);
    }

    void usersSeeOnlyTheirOwnFile() {
        store().switchUser(QStringLiteral("userA"));
        store().insertCustomer(customerNamed("A's customer"));
        markConnection();

        store().switchUser(QStringLiteral("userB"));
        QVERIFY(!connectionMarked());
        QCOMPARE(store().localId(), std::optional<QString>("userB"));
        QVERIFY(store().getCustomers().isEmpty());
        QCOMPARE(store().getPendingSyncCount(), 0);
        store().insertCustomer(customerNamed("B's customer"));

        store().switchUser(QStringLiteral("userA"));
        const auto customers = store().getCustomers();
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers[0].name, QStringLiteral("A's customer"));
        QCOMPARE(store().getPendingSyncCount(), 1);

        QCOMPARE(treeOf(_store->storeFolder()).filter(QRegularExpression("\\.db$")),
                 (QStringList{"kestora_user_userA.db", "kestora_user_userB.db"}));
    }

    void unsafeIdsAreRefused_data() {
        QTest::addColumn<QString>("userId");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("parent folder") << "..";
        QTest::newRow("climbs out") << "../../escaped";
        QTest::newRow("absolute") << "/tmp/escaped";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("nul") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
        QTest::newRow("trailing newline") << "userA\n";
        QTest::newRow("space") << "user A";
        QTest::newRow("dot") << "user.A";
        QTest::newRow("non-ascii") << QStringLiteral("us\u00e9r");
    }
    void unsafeIdsAreRefused() {
        QFETCH(QString, userId);
        const QString outside = QFileInfo(_store->documentsFolder()).absolutePath();
        const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        store().switchUser(QStringLiteral("userA"));
        store().insertCustomer(customerNamed("Kept"));
        markConnection();
        const QStringList before = treeOf(_store->documentsFolder());

        QVERIFY_THROWS_EXCEPTION(StorageError, store().switchUser(userId));
        QVERIFY_THROWS_EXCEPTION(StorageError, DatabaseHelper::dbFileName(userId));

        // Nothing changed: same user, same open connection, no new files anywhere near the store.
        QCOMPARE(store().localId(), std::optional<QString>("userA"));
        QVERIFY(connectionMarked());
        QCOMPARE(store().getCustomers().size(), 1);
        QCOMPARE(treeOf(_store->documentsFolder()), before);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).filter("escaped"),
                 outsideBefore.filter("escaped"));
    }

    // A file that cannot be opened leaves no connection but keeps the new user, and the next use
    // retries.
    void failedOpenIsRetried() {
        QFile blocker(QDir(_store->documentsFolder()).filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("KESTORA_DOCUMENTS_DIR", blocker.fileName().toUtf8());
        QVERIFY_THROWS_EXCEPTION(StorageError, store().switchUser(QStringLiteral("userC")));
        QCOMPARE(store().localId(), std::optional<QString>("userC"));
        QVERIFY_THROWS_EXCEPTION(StorageError, store().database());

        qputenv("KESTORA_DOCUMENTS_DIR", _store->documentsFolder().toUtf8());
        QCOMPARE(QFileInfo(QString::fromStdString(store().database().getFilename())).fileName(),
                 QStringLiteral("kestora_user_userC.db"));
    }

    void missingFoldersAreCreated() {
        const QString documents = QDir(_store->documentsFolder()).filePath(QStringLiteral("not/yet/there"));
        qputenv("KESTORA_DOCUMENTS_DIR", documents.toUtf8());
        store().insertCustomer(customerNamed("First"));
        QVERIFY(QFile::exists(QDir(documents).filePath(QStringLiteral("Kestora/kestora_pharmacy.db"))));
        QCOMPARE(store().getCustomers().size(), 1);
    }

    // A file that is not a database is reported, not replaced, and not kept open.
    void unreadableFileIsReported() {
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        QFile junk(QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_user_userD.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(StorageError, store().switchUser(QStringLiteral("userD")));
        QVERIFY_THROWS_EXCEPTION(StorageError, store().getCustomers());
        QVERIFY(junk.open(QIODevice::ReadOnly));
        QCOMPARE(junk.readAll(), QByteArray(4096, 'x'));
        junk.close();

        QVERIFY(junk.remove());
        QVERIFY(store().getCustomers().isEmpty());
        QCOMPARE(store().database().execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
    }

    void clearAllDataEmptiesEveryTable() {
        fillEveryTable();
        for (const QString& table : kTables)
            QVERIFY2(rowCount(table) > 0, qPrintable(table));

        store().clearAllData();

        for (const QString& table : kTables)
            QVERIFY2(rowCount(table) == 0, qPrintable(table));
        QCOMPARE(store().getPendingSyncCount(), 0);
        QCOMPARE(store()
                     .database()
                     .execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'invoices_search%' AND name NOT LIKE 'nrx_search%'")
                     .getInt(),
                 16); // the twelve, the invoice counter, the register's copy and the two of orders
        // The register's narrow copy empties with the register.
        QCOMPARE(store().database().execAndGet("SELECT COUNT(*) FROM nrx_figures").getInt(), 0);
        QCOMPARE(store().database().execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
        // The store keeps working after the wipe.
        store().insertCustomer(customerNamed("After wipe"));
        QCOMPARE(store().getCustomers().size(), 1);
    }

    // customers is among the last tables wiped: every delete before it must be undone.
    void failedWipeKeepsEverything() {
        fillEveryTable();
        const auto before = allCounts();
        store().database().exec("CREATE TRIGGER keep_customers BEFORE DELETE ON customers BEGIN SELECT "
                                "RAISE(ABORT, 'wipe refused'); END");

        try {
            store().clearAllData();
            QFAIL("the wipe should have failed");
        } catch (const StorageError& error) {
            QVERIFY2(error.message().contains(QLatin1String("wipe refused")), qPrintable(error.message()));
        }
        QCOMPARE(allCounts(), before);

        // No transaction is left open: the next write commits on its own and the wipe works again.
        SupplierModel later;
        later.name = "Later";
        later.phone = "4";
        store().insertSupplier(later);
        store().database().exec("DROP TRIGGER keep_customers");
        store().clearAllData();
        for (const QString& table : kTables)
            QVERIFY2(rowCount(table) == 0, qPrintable(table));
    }

    void resetDatabaseWipes() {
        fillEveryTable();
        store().resetDatabase();
        for (const QString& table : kTables)
            QVERIFY2(rowCount(table) == 0, qPrintable(table));
    }

    void deletingParentsBySqlLeavesChildren() {
        fillEveryTable();
        QCOMPARE(store().database().execAndGet("PRAGMA foreign_keys").getInt(), 0);
        store().database().exec("DELETE FROM medicines");
        store().database().exec("DELETE FROM invoices");
        store().database().exec("DELETE FROM purchases");
        QCOMPARE(rowCount("batches"), 1);
        QCOMPARE(rowCount("invoice_items"), 1);
        QCOMPARE(rowCount("purchase_items"), 1);
    }

private:
    std::unique_ptr<TempStore> _store;
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
