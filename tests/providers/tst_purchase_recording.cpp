/*
 * Submits purchases to a temporary store and checks the rows they leave: batches, purchase lines,
 * supplier balance, ledger entries and the sync queue. Before each test init() stores two
 * medicines, a supplier already owed 500 and a batch AB12 holding 7 packs. A test then builds
 * lines with line(), hands them to submit(), which fills the provider's draft and records it, and
 * reads the tables back. Setting up queues rows of its own, so a test about the queue must take
 * lastQueueRowid() before it calls submit().
 */
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/PurchaseProvider.h"
#include "support/PinnedNow.h"
#include "support/TempStore.h"

#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// Returns the rows with the columns as stored, without going through the models, so that payloads
// can be compared with the table itself. The order is that of the query.
QList<Json> rowsOf(const std::string& sql) {
    SQLite::Statement query(store().database(), sql);
    QList<Json> rows;
    while (query.executeStep())
        rows << SqlRow::read(query);
    return rows;
}

// COALESCE turns the NULL that MAX gives on an empty table into 0, and queueRowsAfter(0) then
// returns the whole queue.
std::int64_t lastQueueRowid() {
    return store().database().execAndGet("SELECT COALESCE(MAX(rowid), 0) FROM sync_queue").getInt64();
}

// SQLite hands out rising rowids, so this order is the order in which the rows were written.
// queueRows() depends on it.
QList<Json> queueRowsAfter(std::int64_t rowid) {
    return rowsOf("SELECT * FROM sync_queue WHERE rowid > " + std::to_string(rowid) + " ORDER BY rowid");
}

// Throws when the value is not a string, so a NULL column ends the test instead of passing as
// empty text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Keeps the order of the object, so comparing with columnsOf() checks the order of the keys as
// well as their names.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

QStringList columnsOf(const char* table) {
    SQLite::Statement info(store().database(), "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    info.bind(1, table);
    QStringList columns;
    while (info.executeStep())
        columns << QString::fromStdString(info.getColumn(0).getString());
    return columns;
}

BatchModel storedBatch(const QString& id) {
    return BatchModel::fromMap(store().rowById("batches", id));
}

MedicineModel medicineNamed(const QString& name, const QString& genericName) {
    MedicineModel m;
    m.name = name;
    m.genericName = genericName;
    return m;
}

// A positive balance is what the shop owes the supplier; an unpaid purchase raises it.
SupplierModel supplierOwing(double balance) {
    SupplierModel s;
    s.name = "Mahalaxmi Distributors";
    s.phone = "9800000000";
    s.outstandingBalance = balance;
    return s;
}

} // namespace

class TestPurchaseRecording : public QObject {
    Q_OBJECT

private slots:
    // The store must exist before the inserts, and the clock is pinned before the provider is
    // made. The rows are written directly, so no purchase stands behind the batch or the 500 owed.
    void init() {
        _store = std::make_unique<TempStore>();
        Clock::setNowForTesting(pinnedNow());
        _medicine = medicineNamed("Amoxyclav 625", "Amoxicillin");
        _other = medicineNamed("Pan 40", "Pantoprazole");
        _supplier = supplierOwing(500);
        store().insertMedicine(_medicine);
        store().insertMedicine(_other);
        store().insertSupplier(_supplier);
        // Made a day earlier, with its own GST, supplier and rates.
        _existing = BatchModel{.medicineId = _medicine.id,
                               .batchNumber = "AB12",
                               .expiryDate = "01/26",
                               .purchaseRate = 40,
                               .mrp = 60,
                               .saleRate = 55,
                               .gstPercent = 5,
                               .stockQuantity = 7,
                               .supplierId = "earlier-supplier",
                               .createdAt = pinnedNow().addDays(-1),
                               .updatedAt = pinnedNow().addDays(-1),
                               .medicineName = std::nullopt};
        store().insertBatch(_existing);
        _purchases = std::make_unique<PurchaseProvider>();
    }
    // The provider goes first, while the store it works on still exists.
    void cleanup() {
        _purchases.reset();
        _store.reset();
    }

    // Free packs count as stock: 10 bought and 2 free raise 7 to 19. Expiry, purchase rate, MRP
    // and sale rate are taken from the new line. GST stays at 5 although the line says 12, and the
    // supplier and both dates stay those of the first delivery.
    void existingBatchToppedUp() {
        submit({line(_medicine, "AB12", 10, 2, 45)});
        QCOMPARE(store().getBatchesForMedicine(_medicine.id).size(), 1);
        const BatchModel batch = storedBatch(_existing.id);
        QCOMPARE(batch.stockQuantity, 7 + 12);
        QCOMPARE(batch.expiryDate, QStringLiteral("11/27"));
        QCOMPARE(batch.purchaseRate, 45.0);
        QCOMPARE(batch.mrp, 90.0);
        QCOMPARE(batch.saleRate, 80.0);
        QCOMPARE(batch.gstPercent, 5.0);
        QCOMPARE(batch.supplierId, std::optional<QString>("earlier-supplier"));
        QCOMPARE(batch.createdAt, pinnedNow().addDays(-1));
        QCOMPARE(batch.updatedAt, pinnedNow().addDays(-1));
    }

    // A line tops up a batch when both the medicine and the exact batch number agree. The provider
    // neither folds case nor trims; typed numbers get their capitals earlier, when the form is
    // read.
    void batchMatching_data() {
        QTest::addColumn<bool>("sameMedicine");
        QTest::addColumn<QString>("batchNumber");
        QTest::addColumn<bool>("topsUp");
        QTest::newRow("exact number") << true << "AB12" << true;
        QTest::newRow("letter case differs") << true << "ab12" << false;
        QTest::newRow("trailing space") << true << "AB12 " << false;
        QTest::newRow("same number, other medicine") << false << "AB12" << false;
    }
    void batchMatching() {
        QFETCH(bool, sameMedicine);
        QFETCH(QString, batchNumber);
        QFETCH(bool, topsUp);
        const MedicineModel& medicine = sameMedicine ? _medicine : _other;
        submit({line(medicine, batchNumber, 10, 2)});

        // A top-up gives 7 + 12 = 19. Otherwise the old batch must be untouched, stock and expiry
        // alike.
        QCOMPARE(storedBatch(_existing.id).stockQuantity, topsUp ? 19 : 7);
        QCOMPARE(storedBatch(_existing.id).expiryDate,
                 topsUp ? QStringLiteral("11/27") : QStringLiteral("01/26"));
        QCOMPARE(rowsOf("SELECT id FROM batches").size(), topsUp ? 1 : 2);
        if (!topsUp) {
            // There are two batches at this point, so leaving out the old one's id leaves the new
            // one.
            const QList<Json> made =
                rowsOf("SELECT * FROM batches WHERE id <> '" + _existing.id.toStdString() + "'");
            const BatchModel batch = BatchModel::fromMap(made.at(0));
            QCOMPARE(batch.medicineId, medicine.id);
            QCOMPARE(batch.batchNumber, batchNumber);
            QCOMPARE(batch.stockQuantity, 12);
            // A new batch takes its GST, supplier and creation time from this purchase, unlike a
            // topped-up one, which keeps its own.
            QCOMPARE(batch.gstPercent, 12.0);
            QCOMPARE(batch.supplierId, std::optional<QString>(_supplier.id));
            QCOMPARE(batch.createdAt, pinnedNow());
        }
    }

    // The first line creates or tops up the batch, the second adds to it; the queue carries the
    // batch once, in its final state.
    void twoLinesSameBatch_data() {
        QTest::addColumn<QString>("batchNumber");
        QTest::addColumn<int>("startStock");
        QTest::addColumn<QString>("operation");
        // 0 + 12 + 6 = 18 for the new batch and 7 + 12 + 6 = 25 for the existing one. The queue
        // must say INSERT for the new one, even though the second line updated it after it was
        // made.
        QTest::newRow("new batch") << "NEW-1" << 0 << "INSERT";
        QTest::newRow("existing batch") << "AB12" << 7 << "UPDATE";
    }
    void twoLinesSameBatch() {
        QFETCH(QString, batchNumber);
        QFETCH(int, startStock);
        QFETCH(QString, operation);
        // The second line has its own rate and expiry, so the batch shows which line had the last
        // word.
        PurchaseDraftItem second = line(_medicine, batchNumber, 5, 1, 48);
        second.expiryDate = "12/27";
        const std::int64_t queueBefore = lastQueueRowid();
        submit({line(_medicine, batchNumber, 10, 2), second});

        const QList<Json> batches =
            rowsOf("SELECT * FROM batches WHERE batch_number = '" + batchNumber.toStdString() + "'");
        QCOMPARE(batches.size(), 1);
        const BatchModel batch = BatchModel::fromMap(batches[0]);
        QCOMPARE(batch.stockQuantity, startStock + 12 + 6);
        QCOMPARE(batch.expiryDate, QStringLiteral("12/27"));
        QCOMPARE(batch.purchaseRate, 48.0);

        QList<Json> batchRows;
        for (const Json& row : queueRowsAfter(queueBefore)) {
            if (row["entity_type"] == "batch")
                batchRows << row;
        }
        QCOMPARE(batchRows.size(), 1);
        QCOMPARE(text(batchRows[0]["operation"]), operation);
        QCOMPARE(text(batchRows[0]["entity_id"]), batch.id);
        // The payload must equal the row as it stands after both lines. A payload taken after the
        // first line would lack the second one's 6 packs and its expiry. Comparing the dumped text
        // covers the order of the keys too.
        QCOMPARE(Json::parse(batchRows[0]["payload_json"].get<std::string>()).dump(), batches[0].dump());
    }

    // 20 packs at 50.00 with 12 % GST: 1,120.00.
    void supplierBalance_data() {
        // An owing purchase takes the balance from 500 to 1,620; a paid one leaves it at 500 and
        // writes no ledger entry.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("supplierDeleted");
        QTest::addColumn<bool>("owes");
        QTest::newRow("unpaid") << "Unpaid" << false << true;
        QTest::newRow("paid") << "Paid" << false << false;
        // The status is compared as it is written, so "paid" in small letters still raises the
        // balance, and so does an empty status.
        QTest::newRow("only exactly Paid counts") << "paid" << false << true;
        QTest::newRow("empty status") << "" << false << true;
        // The provider still has its copy of the supplier, so the purchase is recorded and the
        // ledger names it. With no stored balance to build on, the entry counts from 0 and ends at
        // 1,120.
        QTest::newRow("supplier gone meanwhile") << "Unpaid" << true << true;
    }
    void supplierBalance() {
        QFETCH(QString, status);
        QFETCH(bool, supplierDeleted);
        QFETCH(bool, owes);
        if (supplierDeleted)
            store().deleteSupplier(_supplier.id);
        const PurchaseModel purchase = submit({line(_medicine, "NEW-1", 20)}, status);
        QCOMPARE(purchase.totalAmount, 1120.0);

        const double before = supplierDeleted ? 0 : 500;
        const double after = owes ? before + 1120 : before;
        if (!supplierDeleted)
            QCOMPARE(store().getSuppliers().at(0).outstandingBalance, after);
        const QList<Json> ledger = rowsOf("SELECT * FROM ledger_entries");
        QCOMPARE(ledger.size(), owes ? 1 : 0);
        // Without a debt the ledger is empty, and the checks below read its first row.
        if (!owes)
            return;
        // The keys are added in the order of the table's columns because the dumped texts are
        // compared. The amounts are written as doubles for the same reason: 1120.0 and 1120 come
        // out as different text.
        Json expected = Json::object();
        expected["id"] = ("led-pur-" + purchase.id).toStdString();
        expected["party_type"] = "supplier";
        expected["party_id"] = _supplier.id.toStdString();
        expected["party_name"] = "Mahalaxmi Distributors";
        expected["transaction_type"] = "credit";
        expected["amount"] = 1120.0;
        expected["reference_type"] = "purchase";
        // The reference is the invoice number, while the entry's own id is built from the
        // purchase's id.
        expected["reference_id"] = "K-21";
        expected["payment_mode"] = "Credit";
        expected["notes"] = "Purchase Invoice #K-21";
        expected["balance_after"] = after;
        expected["created_at"] = DateTimeText::write(pinnedNow()).toStdString();
        expected["balance_before"] = nullptr; // kept for payments only
        QCOMPARE(ledger[0].dump(), expected.dump());
        // Fails when the table gains a column that the expected entry above does not cover.
        QCOMPARE(keysOf(ledger[0]), columnsOf("ledger_entries"));
    }

    // The rate is 50, but the 3 packs are free, so they add nothing to subtotal, tax or total.
    // They still go into stock.
    void freePacksOnly() {
        const PurchaseModel purchase = submit({line(_medicine, "FREE-1", 0, 3)});
        QCOMPARE(purchase.subtotal, 0.0);
        QCOMPARE(purchase.taxAmount, 0.0);
        QCOMPARE(purchase.totalAmount, 0.0);
        const QList<Json> lines = rowsOf("SELECT * FROM purchase_items");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(PurchaseItemModel::fromMap(lines[0]).totalAmount, 0.0);
        QCOMPARE(PurchaseItemModel::fromMap(lines[0]).freeQuantity, 3);
        const QList<Json> batch = rowsOf("SELECT * FROM batches WHERE batch_number = 'FREE-1'");
        QCOMPARE(BatchModel::fromMap(batch.at(0)).stockQuantity, 3);
    }

    // The purchase's own row, then every batch it touched (in the order the lines first touched
    // them), then the supplier whose payable it raised.
    void queueRows_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("unpaid") << "Unpaid";
        QTest::newRow("paid") << "Paid";
    }
    void queueRows() {
        QFETCH(QString, status);
        const std::int64_t queueBefore = lastQueueRowid();
        // Two new batches with an existing one between them, so the queue order cannot be
        // explained by new ones being written first. _other brings in a second medicine.
        const PurchaseModel purchase = submit(
            {line(_medicine, "NEW-1", 10, 2), line(_medicine, "AB12", 4), line(_other, "P-9", 3)}, status);
        const QList<Json> queue = queueRowsAfter(queueBefore);
        const bool unpaid = status != "Paid";
        // One purchase and three batches make 4. An unpaid purchase adds the supplier and the
        // ledger entry, which makes 6. The purchase's lines get no rows of their own, as they
        // travel in its payload.
        QCOMPARE(queue.size(), unpaid ? 6 : 4); // an unpaid one's ledger entry goes last
        for (const Json& row : queue) {
            QCOMPARE(text(row["status"]), QStringLiteral("pending"));
            QCOMPARE(row["retry_count"].get<int>(), 0);
            QCOMPARE(text(row["created_at"]), DateTimeText::write(pinnedNow()));
        }

        const Json& own = queue[0];
        QCOMPARE(text(own["id"]), "sync-pur-" + purchase.id);
        QCOMPARE(text(own["entity_type"]), QStringLiteral("purchase"));
        QCOMPARE(text(own["entity_id"]), purchase.id);
        QCOMPARE(text(own["operation"]), QStringLiteral("INSERT"));
        const Json payload = Json::parse(own["payload_json"].get<std::string>());
        // The payload is the purchase row with the lines added as a last key, "items".
        QCOMPARE(keysOf(payload), columnsOf("purchases") << "items");
        QCOMPARE(payload["total_amount"].get<double>(), purchase.totalAmount);
        QCOMPARE(text(payload["payment_status"]), status);
        // submit() passes an empty note, and it arrives as null rather than as an empty text.
        QVERIFY(payload["notes"].is_null());
        const QList<Json> lines = rowsOf("SELECT * FROM purchase_items ORDER BY rowid");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(payload["items"].size(), std::size_t(3));
        // Line by line, the payload must match the stored rows in the order in which they were
        // entered.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(keysOf(payload["items"][i]), columnsOf("purchase_items"));
            QCOMPARE(payload["items"][i].dump(), lines[i].dump());
        }
        QCOMPARE(text(payload["items"][1]["batch_number"]), QStringLiteral("AB12"));

        struct Expected {
            const char* table;
            const char* entityType;
            QString id;
            const char* operation;
        };
        // The ids of the new batches are made while the purchase is recorded, so they are looked
        // up by batch number.
        const QString newBatch = text(rowsOf("SELECT id FROM batches WHERE batch_number = 'NEW-1'")[0]["id"]);
        const QString otherBatch = text(rowsOf("SELECT id FROM batches WHERE batch_number = 'P-9'")[0]["id"]);
        QList<Expected> expected{{"batches", "batch", newBatch, "INSERT"},
                                 {"batches", "batch", _existing.id, "UPDATE"},
                                 {"batches", "batch", otherBatch, "INSERT"}};
        if (unpaid)
            expected.append({"suppliers", "supplier", _supplier.id, "UPDATE"});
        // queue[0] is the purchase itself, hence the offset of one. The ledger entry of an unpaid
        // purchase lies beyond this loop.
        for (int i = 0; i < expected.size(); ++i) {
            const Json& row = queue[i + 1];
            QVERIFY(text(row["id"]).startsWith("sync-"));
            // A queue id ends with the first four characters of the id of the row it is about.
            QVERIFY(text(row["id"]).endsWith("-" + expected[i].id.left(4)));
            QCOMPARE(text(row["entity_type"]), QString(expected[i].entityType));
            QCOMPARE(text(row["entity_id"]), expected[i].id);
            QCOMPARE(text(row["operation"]), QString(expected[i].operation));
            // Read after the purchase has finished, so the queued payload must hold the final
            // state, including the supplier's raised balance.
            const Json stored = store().rowById(expected[i].table, expected[i].id);
            QCOMPARE(Json::parse(row["payload_json"].get<std::string>()).dump(), stored.dump());
        }
        if (unpaid)
            QCOMPARE(store().rowById("suppliers", _supplier.id)["outstanding_balance"].get<double>(),
                     500 + purchase.totalAmount);
    }

private:
    // The defaults give simple sums: a rate of 50 with 12 % GST makes 56 a pack. The members must
    // be named in the order in which PurchaseDraftItem declares them, as designated initialisers
    // require.
    PurchaseDraftItem line(const MedicineModel& medicine, const QString& batchNumber, int quantity,
                           int free = 0, double rate = 50) const {
        return PurchaseDraftItem{.medicine = medicine,
                                 .batchNumber = batchNumber,
                                 .expiryDate = "11/27",
                                 .purchaseRate = rate,
                                 .mrp = 90,
                                 .saleRate = 80,
                                 .gstPercent = 12,
                                 .quantity = quantity,
                                 .freeQuantity = free};
    }

    // Enters supplier, invoice and lines as the user would, then records the purchase. init()
    // makes a new provider for each test, so the draft starts empty. A refusal is thrown and ends
    // the test.
    PurchaseModel submit(const QList<PurchaseDraftItem>& lines, const QString& status = "Unpaid") {
        _purchases->setSupplier(_supplier);
        _purchases->setInvoiceInfo("K-21", pinnedNow(), status, "");
        for (const PurchaseDraftItem& item : lines)
            _purchases->addDraftItem(item);
        return _purchases->submitPurchase();
    }

    // Declared ahead of the provider, so that it is also destroyed after it if cleanup() has not
    // run.
    std::unique_ptr<TempStore> _store;
    std::unique_ptr<PurchaseProvider> _purchases;
    // These four are the models as init() stored them. They do not follow the database, so tests
    // read the rows again to see what a purchase changed.
    MedicineModel _medicine;
    MedicineModel _other;
    SupplierModel _supplier;
    BatchModel _existing;
};

// Needs no display, since the tests use no widgets.
QTEST_GUILESS_MAIN(TestPurchaseRecording)
#include "tst_purchase_recording.moc"
