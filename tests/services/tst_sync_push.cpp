// The push pass against the document-store stand-in: write order, the newest state of a document
// only, many writes per request, preconditions that keep a late or repeated write from replacing a
// newer one, back-off per document, and refusals set aside with their reason.
#include "support/CloudSyncFixture.h"
#include "support/StoreRows.h"

#include <QtTest>

namespace {

ExpenseModel expense(const QString& id, double amount) {
    return ExpenseModel{
        .id = id, .category = QStringLiteral("Rent"), .title = QStringLiteral("Shop rent"), .amount = amount};
}

// How many writes each documents:batchWrite request carried, in order.
QList<int> batchSizes(const FirestoreStandIn& cloud) {
    QList<int> sizes;
    for (const RecordedRequest& request : cloud.requests()) {
        if (request.segments.last().endsWith(QLatin1String(":batchWrite")))
            sizes << static_cast<int>(Json::parse(request.body.toStdString())["writes"].size());
    }
    return sizes;
}

Json queueRow(const QString& id) {
    return rows("SELECT * FROM sync_queue WHERE id = ?", {id}).value(0);
}

QString text(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

class TestSyncPush : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CloudSyncFixture> _f;

    QString cloudName(const QString& id) const {
        const auto record = _f->cloudRecord(QStringLiteral("medicine"), id);
        return record ? text(record->value("name", Json())) : QString();
    }
    void pass() { QCoro::waitFor(_f->sync->syncNow()); }

private Q_SLOTS:
    void init() { _f = std::make_unique<CloudSyncFixture>(); }
    void cleanup() {
        QTRY_VERIFY(!_f->sync->isSyncing());
        _f.reset();
    }

    // "Version 1" is held by the store past the client's time limit; "Version 2" follows. Whether
    // the held write lands after the next pass or before it, the cloud ends with "Version 2", and
    // later changes still go.
    void lateWriteNeverReplacesANewerOne_data() {
        QTest::addColumn<bool>("landsAfterNextPass");
        QTest::newRow("lands after the next pass") << true;
        QTest::newRow("lands before the next pass") << false;
    }
    void lateWriteNeverReplacesANewerOne() {
        QFETCH(bool, landsAfterNextPass);
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(150));
        MedicineModel medicine;
        medicine.name = QStringLiteral("Version 1");
        store().insertMedicine(medicine);
        _f->cloud->queueFaults({RequestFault::hold()});
        pass();
        QCOMPARE(_f->cloud->heldCount(), 1);
        QCOMPARE(_f->sync->pendingCount(), 1);

        medicine.name = QStringLiteral("Version 2");
        store().updateMedicine(medicine);
        if (!landsAfterNextPass)
            _f->cloud->releaseHeld();
        Clock::setNowForTesting(_f->now.addSecs(120)); // past the back-off of the timed-out write
        pass();
        if (landsAfterNextPass) {
            QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 2"));
            _f->cloud->releaseHeld();
        }
        QCOMPARE(_f->cloud->heldCount(), 0);
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 2"));
        QCOMPARE(_f->sync->pendingCount(), 0);

        // The second time: a further change replaces the version the last write made.
        medicine.name = QStringLiteral("Version 3");
        store().updateMedicine(medicine);
        pass();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 3"));
        QCOMPARE(_f->sync->pendingCount(), 0);
        // The same request delivered again changes nothing: its precondition names an older version.
        _f->cloud->queueFaults({RequestFault::hold()});
        medicine.name = QStringLiteral("Version 4");
        store().updateMedicine(medicine);
        pass();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 3"));
        Clock::setNowForTesting(_f->now.addSecs(240));
        pass();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 4"));
        _f->cloud->releaseHeld();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 4"));
    }

    // A time-sync correction sets the clock back between two changes: write order still wins.
    void clockSetBackKeepsWriteOrder() {
        MedicineModel medicine;
        medicine.name = QStringLiteral("Version 1");
        store().insertMedicine(medicine);
        Clock::setNowForTesting(_f->now.addSecs(-10));
        medicine.name = QStringLiteral("Version 2");
        store().updateMedicine(medicine);
        pass();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 2"));
        QCOMPARE(_f->sync->pendingCount(), 0);

        // Again, this time across two passes.
        medicine.name = QStringLiteral("Version 3");
        store().updateMedicine(medicine);
        Clock::setNowForTesting(_f->now.addSecs(-20));
        medicine.name = QStringLiteral("Version 4");
        store().updateMedicine(medicine);
        pass();
        QCOMPARE(cloudName(medicine.id), QStringLiteral("Version 4"));
    }

    // The program restarts and the clock now reads an hour earlier than the last change: the next
    // edit is still queued and reaches the cloud over the version the earlier pass wrote.
    void clockSetBackAcrossRestartStillSendsTheEdit() {
        SupplierModel supplier{.name = QStringLiteral("Apex Pharma"), .phone = QStringLiteral("98450")};
        store().insertSupplier(supplier);
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);

        store().resetForTesting(); // the file is closed, as when the program ends
        Clock::setNowForTesting(_f->now.addSecs(-3600));
        supplier.address = QStringLiteral("MG Road");
        store().updateSupplier(supplier);
        supplier.address = QStringLiteral("MG Road, 2nd floor");
        store().updateSupplier(supplier);
        QCoro::waitFor(_f->sync->refreshPendingCount());
        QCOMPARE(_f->sync->pendingCount(), 2);
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);
        QCOMPARE(text(_f->cloudRecord(QStringLiteral("supplier"), supplier.id)->value("address", Json())),
                 QStringLiteral("MG Road, 2nd floor"));
    }

    // Many documents go in few requests, each document once with its newest state, and every row
    // of it is marked synced.
    void newestStatesGoManyToARequest() {
        for (int i = 0; i < 620; ++i)
            store().insertExpense(expense(QStringLiteral("e%1").arg(i), 100 + i));
        store().updateExpense(expense(QStringLiteral("e1"), 5000));
        store().updateExpense(expense(QStringLiteral("e1"), 6000));
        store().deleteExpense(QStringLiteral("e2"));
        const SupplierModel supplier{.name = QStringLiteral("Apex Pharma"), .phone = QStringLiteral("98450")};
        store().insertSupplier(supplier);
        store().deleteSupplier(supplier.id);
        QCoro::waitFor(_f->sync->refreshPendingCount());
        QCOMPARE(_f->sync->pendingCount(), 625);

        pass();
        // 621 documents: the 620 expenses and the supplier's delete; a delete is two writes (its
        // tombstone, and the older collection's copy removed), never split across requests.
        QCOMPARE(batchSizes(*_f->cloud), (QList<int>{500, 123}));
        QCOMPARE(_f->cloud->requests().size(), 2);
        QCOMPARE(_f->sync->pendingCount(), 0);
        QCOMPARE(
            rows("SELECT COUNT(*) AS n FROM sync_queue WHERE status = 'synced' AND synced_at IS NOT NULL")
                .first()["n"]
                .get<int>(),
            625);
        QCOMPARE(_f->cloud->documentCount(), 621);
        QCOMPARE(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e1"))->at("amount").get<double>(),
                 6000.0);
        QVERIFY(SyncService::isTombstone(*_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e2"))));
        QVERIFY(SyncService::isTombstone(*_f->cloudRecord(QStringLiteral("supplier"), supplier.id)));

        // The second time: a change and a delete of documents the cloud already holds.
        store().updateExpense(expense(QStringLiteral("e3"), 7));
        store().deleteExpense(QStringLiteral("e4"));
        pass();
        QCOMPARE(batchSizes(*_f->cloud), (QList<int>{500, 123, 3}));
        QCOMPARE(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e3"))->at("amount").get<double>(),
                 7.0);
        QVERIFY(SyncService::isTombstone(*_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e4"))));
        QCOMPARE(_f->sync->pendingCount(), 0);
    }

    // A document the store refuses for good (over 1 MiB) is set aside with its reason; the others
    // go, and later passes neither resend it nor count it as pending.
    void refusedDocumentIsSetAside() {
        MedicineModel huge;
        huge.name = QString(1100 * 1024, QLatin1Char('x'));
        store().insertMedicine(huge);
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        pass();

        QVERIFY(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e1")));
        QVERIFY(!_f->cloudRecord(QStringLiteral("medicine"), huge.id));
        const QList<Json> failed = rows("SELECT * FROM sync_queue WHERE status = 'failed'");
        QCOMPARE(failed.size(), 1);
        QCOMPARE(text(failed.first()["entity_id"]), huge.id);
        QCOMPARE(failed.first()["retry_count"].get<int>(), 1);
        QVERIFY2(text(failed.first()["error_message"]).contains(QStringLiteral("1 MiB")),
                 qPrintable(text(failed.first()["error_message"])));
        QCOMPARE(_f->sync->pendingCount(), 0);
        QCOMPARE(_f->sync->failedCount(), 1);
        QCOMPARE(store().getFailedSyncRecords().first().entityId, huge.id);

        const qsizetype requests = _f->cloud->requests().size();
        store().insertExpense(expense(QStringLiteral("e2"), 200));
        pass();
        QCOMPARE(batchSizes(*_f->cloud).last(), 1);
        QCOMPARE(_f->cloud->requests().size(), requests + 1);
        QCOMPARE(_f->sync->failedCount(), 1);
    }

    // A request that fails for the moment: the rows stay pending with their count and reason, wait
    // out their back-off without holding back other documents, and then go.
    void failedWriteBacksOff_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("503 unavailable") << "503";
        QTest::newRow("500 internal") << "500";
        QTest::newRow("429 slow down") << "429";
        QTest::newRow("connection dropped") << "drop";
        QTest::newRow("no answer in time") << "hold";
    }
    void failedWriteBacksOff() {
        QFETCH(QString, fault);
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(150));
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        const QString rowId = text(queueRows().first()["id"]);
        // Every request carrying e1 meets the fault (Qt may repeat a dropped one), others do not.
        const RequestFault planned = fault == QLatin1String("drop")   ? RequestFault::drop()
                                     : fault == QLatin1String("hold") ? RequestFault::hold()
                                                                      : RequestFault::failWith(fault.toInt());
        _f->cloud->setFaultPlan([planned](const RecordedRequest& request) {
            return request.body.contains("/expense/e1\"") ? planned : RequestFault{};
        });
        pass();
        Json row = queueRow(rowId);
        QCOMPARE(text(row["status"]), QStringLiteral("pending"));
        QCOMPARE(row["retry_count"].get<int>(), 1);
        QVERIFY(!text(row["error_message"]).isEmpty());
        QCOMPARE(_f->sync->pendingCount(), 1);
        QCOMPARE(_f->sync->lastSyncTime(), std::optional<QDateTime>(_f->now));

        // Within its back-off it is not sent again, but a new document goes at once.
        const qsizetype requests = _f->cloud->requests().size();
        store().insertExpense(expense(QStringLiteral("e2"), 200));
        pass();
        QCOMPARE(_f->cloud->requests().size(), requests + 1);
        QCOMPARE(batchSizes(*_f->cloud).last(), 1);
        QVERIFY(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e2")));
        QCOMPARE(_f->sync->pendingCount(), 1);

        // After the longest back-off (60 s and its jitter) it goes, and a held copy changes nothing.
        _f->cloud->setFaultPlan(nullptr);
        Clock::setNowForTesting(_f->now.addSecs(91));
        pass();
        _f->cloud->releaseHeld();
        QCOMPARE(_f->sync->pendingCount(), 0);
        row = queueRow(rowId);
        QCOMPARE(text(row["status"]), QStringLiteral("synced"));
        QVERIFY(row["error_message"].is_null());
        QCOMPARE(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e1"))->at("amount").get<double>(),
                 100.0);
    }

    // A credit sale's ledger entry is queued with the sale and goes in the same request.
    void creditSaleLedgerEntryGoesWithTheSale() {
        CustomerModel customer;
        customer.name = QStringLiteral("Meera");
        customer.phone = QStringLiteral("99");
        store().insertCustomer(customer);
        MedicineModel medicine;
        medicine.name = QStringLiteral("Dolo 650");
        store().insertMedicine(medicine);
        const BatchModel batch{.medicineId = medicine.id,
                               .batchNumber = QStringLiteral("B1"),
                               .expiryDate = QStringLiteral("2027-10"),
                               .mrp = 30,
                               .saleRate = 28,
                               .stockQuantity = 40};
        store().insertBatch(batch);
        pass();
        const qsizetype before = batchSizes(*_f->cloud).size();

        InvoiceModel invoice;
        invoice.invoiceNumber = QStringLiteral("INV-2025-0001");
        invoice.customerId = customer.id;
        invoice.customerName = customer.name;
        invoice.paymentMode = QStringLiteral("Credit (Khata)");
        invoice.totalAmount = 56;
        invoice.dueAmount = 56;
        const InvoiceItemModel item{.invoiceId = invoice.id,
                                    .medicineId = medicine.id,
                                    .medicineName = medicine.name,
                                    .batchId = batch.id,
                                    .batchNumber = batch.batchNumber,
                                    .expiryDate = batch.expiryDate,
                                    .quantity = 2,
                                    .unitPrice = 28,
                                    .totalAmount = 56};
        store().createInvoiceTransaction(invoice, {item}, {});
        pass();

        // The invoice, its ledger entry, the batch and the customer: four writes, one request.
        QCOMPARE(batchSizes(*_f->cloud).mid(before), (QList<int>{4}));
        const auto ledger =
            _f->cloudRecord(QStringLiteral("ledger_entry"), QStringLiteral("led-") + invoice.id);
        QVERIFY(ledger);
        QCOMPARE(ledger->at("amount").get<double>(), 56.0);
        QCOMPARE(_f->sync->pendingCount(), 0);
    }

    // While the user must sign in again nothing is sent, and every row stays.
    void nothingGoesWhileSignInIsNeeded() {
        bool needsSignIn = true;
        _f->sync->setSignInCheck([&] { return needsSignIn; });
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        QCoro::waitFor(_f->sync->checkAndSync());
        pass();
        QVERIFY(_f->cloud->requests().isEmpty());
        QCOMPARE(_f->sync->pendingCount(), 1);
        QVERIFY(_f->sync->needsSignIn());

        needsSignIn = false;
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);
        QVERIFY(_f->cloudRecord(QStringLiteral("expense"), QStringLiteral("e1")));
    }
};

QTEST_GUILESS_MAIN(TestSyncPush)
#include "tst_sync_push.moc"
