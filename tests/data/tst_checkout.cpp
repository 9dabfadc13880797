// The sale's store operations on their own: invoice numbers, and the transaction's handling of rows
// that are not where the cart expected them.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "support/TempStore.h"

#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// This is the instance whose transactions are tested, so the helpers below read through the same
// connection the sale wrote with.
DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// The result is dereferenced unchecked, so the literal must be a date and time that DateTimeText
// can read.
QDateTime at(const char* text) {
    return *DateTimeText::read(QString::fromLatin1(text));
}

// Throws if the column is null or not a string, so use it only where the row must hold text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Copies the whole result out before returning. The statement is finalized on return, so no open
// read is left on the store's connection for the next transaction.
QList<Json> rows(const std::string& sql) {
    SQLite::Statement query(store().database(), sql);
    QList<Json> result;
    while (query.executeStep())
        result << SqlRow::read(query);
    return result;
}

// The table name is joined into the SQL because a parameter can't stand for an identifier. COUNT
// gives one row even for an empty table, so taking element 0 holds.
int count(const char* table) {
    return rows(std::string("SELECT COUNT(*) AS n FROM ") + table)[0]["n"].get<int>();
}

// `n` stored invoices, written in one statement.
void storeInvoices(int n) {
    // The seed row 1 comes out before the limit is tested, then k grows while it is below n: for 3
    // that gives old-1, old-2 and old-3.
    SQLite::Statement insert(
        store().database(), "WITH RECURSIVE seq(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM seq WHERE k < ?) "
                            "INSERT INTO invoices (id, invoice_number, subtotal, total_amount, paid_amount) "
                            "SELECT 'old-' || k, 'OLD-' || k, 10, 10, 10 FROM seq");
    insert.bind(1, n);
    // With n at 0 the seed row would still be inserted, so the statement must not run at all.
    if (n > 0)
        insert.exec();
}

BatchModel batch(const QString& id, const QString& medicineId, int stock) {
    BatchModel b;
    b.id = id;
    b.medicineId = medicineId;
    b.batchNumber = id.toUpper();
    b.expiryDate = QStringLiteral("08/2026");
    b.saleRate = 60;
    b.stockQuantity = stock;
    return b;
}

// The whole amount is left due. Passing 0 and no customer gives a sale with nothing to put on
// credit.
InvoiceModel invoice(const QString& number, double due, std::optional<QString> customerId) {
    InvoiceModel sale;
    sale.invoiceNumber = number;
    sale.customerId = std::move(customerId);
    sale.customerName = QStringLiteral("Typed Name");
    sale.subtotal = sale.totalAmount = sale.dueAmount = due;
    sale.paymentMode = QStringLiteral("Credit (Khata)");
    return sale;
}

// The line takes its invoice id from the sale, so build the sale first and pass that same object
// to the transaction. The unit makes the quantity count single tablets, not packs. The batch
// number is the upper-cased batch id, just as batch() forms it.
InvoiceItemModel tabletLine(const InvoiceModel& sale, const QString& medicineId, const QString& batchId,
                            int quantity) {
    InvoiceItemModel item;
    item.invoiceId = sale.id;
    item.medicineId = medicineId;
    item.medicineName = medicineId;
    item.batchId = batchId;
    item.batchNumber = batchId.toUpper();
    item.expiryDate = QStringLiteral("08/2026");
    item.quantity = quantity;
    item.unit = QStringLiteral("Tablet");
    item.unitPrice = 6;
    return item;
}

} // namespace

class TestCheckout : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStore> _temp;

private slots:
    // Qt Test calls this before each test function and again before each data row, so every count
    // starts from an empty store.
    void init() { _temp = std::make_unique<TempStore>(); }
    // Destroys the old store before init builds the next; assignment alone would construct the new
    // one while the old one still existed.
    void cleanup() { _temp.reset(); }

    void nextInvoiceNumber_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("number");
        QTest::newRow("first ever") << 0 << "2025-03-01T09:00:00.000"
                                    << "INV-2025-0001";
        QTest::newRow("after 41") << 41 << "2025-03-01T09:00:00.000"
                                  << "INV-2025-0042";
        // The year comes from the clock while the sequence runs on: 249 stored invoices give 0250
        // in the first millisecond of 2026.
        QTest::newRow("no restart in a new year") << 249 << "2026-01-01T00:00:00.000"
                                                  << "INV-2026-0250";
        // Four digits is a minimum width, not a limit, so 9999 + 1 is written in full.
        QTest::newRow("five digits after 9999") << 9999 << "2025-12-31T23:59:59.999"
                                                << "INV-2025-10000";
    }

    void nextInvoiceNumber() {
        QFETCH(int, stored);
        QFETCH(QString, now);
        // The stored numbers begin with OLD-, so the expected sequence has to follow from how many
        // invoices there are, not from an earlier INV- number.
        storeInvoices(stored);
        Clock::setNowForTesting(DateTimeText::read(now));
        QTEST(store().getNextInvoiceNumber(), "number");
        QCOMPARE(count("invoices"), stored); // counted, not reserved
    }

    // The pack size comes from the medicine as stored now, not from what the cart was priced with.
    void looseTabletsUseTheStoredPackSize() {
        MedicineModel m;
        m.id = QStringLiteral("med-6");
        m.name = QStringLiteral("Six Pack");
        // A size other than ten makes a wrong pack size show: at ten, 100 tablets less 13 would
        // leave 8 packs and 7 loose.
        m.packSize = 6;
        store().insertRow(QStringLiteral("medicines"), m.toMap());
        store().insertRow(QStringLiteral("batches"), batch(QStringLiteral("b6"), m.id, 10).toMap());
        const InvoiceModel sale = invoice(QStringLiteral("INV-2025-0001"), 0, std::nullopt);
        store().createInvoiceTransaction(sale, {tabletLine(sale, m.id, QStringLiteral("b6"), 13)},
                                         QList<NrxRecordModel>{});
        // 60 tablets less 13: 7 whole packs and 5 tablets in the opened one.
        QCOMPARE(rows("SELECT stock_quantity FROM batches")[0]["stock_quantity"].get<int>(), 7);
        QCOMPARE(rows("SELECT loose_tablets FROM batches")[0]["loose_tablets"].get<int>(), 5);
    }

    // A batch whose medicine is gone has no known pack: refusing beats counting tablets as packs.
    void orphanedBatchIsRefused() {
        // Stored directly, with no medicine row and nothing queued, so the queue count below
        // reflects the sale alone.
        store().insertRow(QStringLiteral("batches"),
                          batch(QStringLiteral("orphan"), QStringLiteral("gone"), 10).toMap());
        const InvoiceModel sale = invoice(QStringLiteral("INV-2025-0001"), 0, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(
            StorageError, store().createInvoiceTransaction(
                              sale, {tabletLine(sale, QStringLiteral("gone"), QStringLiteral("orphan"), 4)},
                              QList<NrxRecordModel>{}));
        // Whether the refusal comes before or after the first write, no part of the sale may
        // remain and the stock must still be 10.
        QCOMPARE(count("invoices"), 0);
        QCOMPARE(count("invoice_items"), 0);
        QCOMPARE(count("sync_queue"), 0);
        QCOMPARE(rows("SELECT stock_quantity FROM batches")[0]["stock_quantity"].get<int>(), 10);
    }

    // A medicine deleted with its batches while it sat in the cart: the sale still records.
    void deletedMedicineStillSells() {
        // Unlike the orphaned batch, there is no stock row here to miscount, and the line carries
        // its own medicine name and batch number.
        const InvoiceModel sale = invoice(QStringLiteral("INV-2025-0001"), 0, std::nullopt);
        store().createInvoiceTransaction(
            sale, {tabletLine(sale, QStringLiteral("gone"), QStringLiteral("gone-batch"), 4)},
            QList<NrxRecordModel>{});
        QCOMPARE(count("invoice_items"), 1);
        QCOMPARE(count("sync_queue"), 1); // the sale only: no batch to queue
    }

    void creditForACustomerWithoutARow() {
        // Fixing the clock lets the ledger entry's created_at be compared exactly.
        Clock::setNowForTesting(at("2025-06-15T10:30:00.000"));
        const InvoiceModel sale =
            invoice(QStringLiteral("INV-2025-0007"), 150, QStringLiteral("no-such-customer"));
        // An empty item list keeps stock out of it, leaving just the sale and its credit.
        store().createInvoiceTransaction(sale, {}, QList<NrxRecordModel>{});
        const QList<Json> ledger = rows("SELECT * FROM ledger_entries");
        QCOMPARE(ledger.size(), 1);
        // With no customer row to read, the name comes from the sale itself.
        QCOMPARE(text(ledger[0]["party_name"]), QStringLiteral("Typed Name"));
        QCOMPARE(ledger[0]["amount"].get<double>(), 150.0);
        // The balance starts from zero when there is no customer row: 0 + 150.
        QCOMPARE(ledger[0]["balance_after"].get<double>(), 150.0);
        QCOMPARE(text(ledger[0]["created_at"]), QStringLiteral("2025-06-15T10:30:00.000"));
        // No customer row to queue: the sale, then its ledger entry in the same commit.
        const QList<Json> queue = rows("SELECT * FROM sync_queue ORDER BY rowid");
        QCOMPARE(queue.size(), 2);
        QCOMPARE(text(queue[0]["id"]), QStringLiteral("sync-inv-") + sale.id);
        QCOMPARE(text(queue[1]["entity_type"]), QStringLiteral("ledger_entry"));
        QCOMPARE(text(queue[1]["entity_id"]), text(ledger[0]["id"]));
        // Selling on credit must not create the missing customer.
        QCOMPARE(count("customers"), 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCheckout)
#include "tst_checkout.moc"
