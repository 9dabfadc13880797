// The restore against the document-store stand-in: each document checked against its record before
// it is written (bad ones listed, the rest restored, every list still loading), rows with unsent
// local changes keeping their local state, and a failed listing failing the restore.
#include "support/CloudSyncFixture.h"
#include "support/StoreRows.h"

#include <QtTest>
#include <algorithm>

namespace {

// Anything that is not a JSON string, a NULL column included, gives a null QString, because
// get<std::string>() would throw on it. A wrong row then shows as a failed comparison and not as
// an exception out of the test.
QString text(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Firestore typed fields from a record, with some fields given in typed form as they stand.
Json typed(const Json& record, const Json& rawTyped = Json::object()) {
    // The raw fields go in after the conversion, so a key present in both ends up in its raw typed
    // form.
    Json fields = FirebaseSyncService::convertToFirestoreFields(record);
    for (const auto& [key, value] : rawTyped.items())
        fields[key] = value;
    return fields;
}

// A batch document with every figure its record requires.
Json goodBatch() {
    // medicine_id must match the "m-good" medicine that the test puts in the cloud as well.
    // Without that medicine the batch would be refused under the rule that stock belongs to a held
    // medicine, and the tests would count two rejected documents where they expect one.
    return Json{{"medicine_id", "m-good"}, {"batch_number", "B1"}, {"expiry_date", "12/27"},
                {"purchase_rate", 8.0},    {"mrp", 12.0},          {"sale_rate", 12.0},
                {"stock_quantity", 7}};
}

} // namespace

class TestSyncRestore : public QObject {
    Q_OBJECT

private:
    // Made anew for each data row, since Qt Test runs init() and cleanup() around every one. That
    // is why the rows can all use the id "bad" and count on an empty store and cloud at the start.
    std::unique_ptr<CloudSyncFixture> _f;

    // Takes fields that are already in typed form and stores them unchanged, which lets a test
    // plant a value of the wrong type. Tests that need only well-formed documents hand plain
    // records to the fixture's putCloud().
    void putTyped(const QString& collection, const QString& id, const Json& fields) {
        _f->cloud->putDocument(_f->userPath(collection, id), fields);
    }
    // Runs the event loop until the coroutine has ended, so the report and the tables can be read
    // on the next line. It cannot be used while a request is held, as the wait would not end.
    void restore() { QCoro::waitFor(_f->sync->pullAllFromCloud()); }

private Q_SLOTS:
    void init() { _f = std::make_unique<CloudSyncFixture>(); }
    void cleanup() { _f.reset(); }

    // Each bad document is left out and listed with its collection, id and reason; a good document
    // of the same collection arrives, and every list of the store still loads.
    void badDocumentsAreListedTheRestArrive_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QByteArray>("badFields");
        QTest::addColumn<QString>("reason");
        // The fields are spelled out in Firestore's typed JSON, so a row fixes the exact type tag
        // the restore meets. Collections appear under singular and plural names ("batch",
        // "batches"); the restore reads both, and the report must give the name the document was
        // found under.
        const auto row = [](const char* name, const char* collection, const char* fields,
                            const char* reason) {
            QTest::newRow(name) << QString::fromLatin1(collection) << QByteArray(fields)
                                << QString::fromLatin1(reason);
        };
        row("pack size as text", "medicines",
            R"({"name":{"stringValue":"Dolo"},"pack_size":{"stringValue":"ten"}})", "pack_size");
        row("name as a list", "medicine", R"({"name":{"arrayValue":{"values":[{"stringValue":"x"}]}}})",
            "name");
        // The other fields are complete and valid, so the month is the only ground for refusal,
        // and the reason has to name expiry_date.
        row("expiry in month 13", "batch",
            R"({"medicine_id":{"stringValue":"m-good"},"batch_number":{"stringValue":"B9"},"expiry_date":{"stringValue":"13/2027"},"purchase_rate":{"doubleValue":8},"mrp":{"doubleValue":12},"sale_rate":{"doubleValue":12},"stock_quantity":{"integerValue":"5"}})",
            "expiry_date");
        // Firestore sends integers as strings of up to 64 bits, so 99999999999 parses well and is
        // too large only for an int, whose maximum is 2147483647. Cut to 32 bits it would become
        // 1215752191, a stock figure that nothing later would question.
        row("stock beyond an int", "batches",
            R"({"medicine_id":{"stringValue":"m-good"},"batch_number":{"stringValue":"B9"},"expiry_date":{"stringValue":"12/27"},"purchase_rate":{"doubleValue":8},"mrp":{"doubleValue":12},"sale_rate":{"doubleValue":12},"stock_quantity":{"integerValue":"99999999999"}})",
            "stock_quantity");
        // A rule across documents: stock only of a medicine the shop holds.
        row("batch of a medicine the shop does not hold", "batches",
            R"({"medicine_id":{"stringValue":"m-gone"},"batch_number":{"stringValue":"B9"},"expiry_date":{"stringValue":"12/27"},"purchase_rate":{"doubleValue":8},"mrp":{"doubleValue":12},"sale_rate":{"doubleValue":12},"stock_quantity":{"integerValue":"5"}})",
            "\"m-gone\" is not in the shop");
        row("credit limit as text", "customers",
            R"({"name":{"stringValue":"Meera"},"phone":{"stringValue":"98"},"credit_limit":{"stringValue":"lots"}})",
            "credit_limit");
        row("subtotal as a map", "invoices",
            R"({"invoice_number":{"stringValue":"INV-9"},"subtotal":{"mapValue":{"fields":{"a":{"integerValue":"1"}}}}})",
            "subtotal");
        // The fault sits in a line and not in the invoice's own fields. The whole invoice is
        // refused for it: the test expects one invoice, the good one, and an empty invoice_items
        // table.
        row("invoice line with text quantity", "invoice",
            R"({"invoice_number":{"stringValue":"INV-8"},"subtotal":{"doubleValue":6},"total_amount":{"doubleValue":6},"items":{"arrayValue":{"values":[{"mapValue":{"fields":{"id":{"stringValue":"l1"},"medicine_id":{"stringValue":"m-good"},"medicine_name":{"stringValue":"Crocin"},"batch_id":{"stringValue":"b-good"},"batch_number":{"stringValue":"B1"},"expiry_date":{"stringValue":"12/27"},"quantity":{"stringValue":"two"}}}}]}}})",
            "quantity");
        row("expense amount as a boolean", "expenses",
            R"({"title":{"stringValue":"Tea"},"amount":{"booleanValue":true}})", "amount");
        row("ledger entry without party", "ledger_entries",
            R"({"party_type":{"stringValue":"customer"},"amount":{"doubleValue":5}})", "party_id");
    }
    void badDocumentsAreListedTheRestArrive() {
        QFETCH(QString, collection);
        QFETCH(QByteArray, badFields);
        QFETCH(QString, reason);
        // One good document goes into each of five collections, and these are the rows counted
        // after the restore. The ledger gets none, so its list must come back empty even when the
        // bad document is a ledger entry.
        putTyped(QStringLiteral("medicines"), QStringLiteral("m-good"),
                 typed(Json{{"name", "Crocin"}, {"pack_size", 15}}));
        putTyped(QStringLiteral("batches"), QStringLiteral("b-good"), typed(goodBatch()));
        putTyped(QStringLiteral("customers"), QStringLiteral("c-good"),
                 typed(Json{{"name", "Ravi"}, {"phone", "98"}}));
        putTyped(QStringLiteral("invoices"), QStringLiteral("i-good"),
                 typed(Json{{"invoice_number", "INV-1"}, {"subtotal", 10.0}, {"total_amount", 10.0}}));
        putTyped(QStringLiteral("expenses"), QStringLiteral("e-good"),
                 typed(Json{{"title", "Rent"}, {"amount", 9000.0}}));
        // Stored last and under the same id for every row. The document is parsed and stored as
        // written, without going through typed(), so its type tags stay as the row gives them.
        putTyped(collection, QStringLiteral("bad"), Json::parse(badFields.toStdString()));

        restore();

        const auto& report = _f->sync->restoreReport();
        QVERIFY(report);
        // A refused document is not a failed restore. The failed flag belongs to listings that
        // could not be read, and those write nothing at all.
        QVERIFY(!report->failed);
        QCOMPARE(report->rejected.size(), std::size_t{1});
        QCOMPARE(report->rejected.front().collection, collection);
        QCOMPARE(report->rejected.front().id, QStringLiteral("bad"));
        // Only a part of the reason is fixed, the field name or the missing link, so the wording
        // around it can change. The second argument prints the actual reason when the check fails.
        QVERIFY2(report->rejected.front().reason.contains(reason),
                 qPrintable(report->rejected.front().reason));
        // A restore that refused a document still counts as a completed one, so the sync time
        // moves to the fixture's clock.
        QCOMPARE(_f->sync->lastSyncTime(), std::optional<QDateTime>(_f->now));

        // Every list loads, with the good rows only.
        QCOMPARE(store().getMedicines().size(), 1);
        // Shows that the surviving medicine is "m-good" with its own figure, and not the bad one
        // stored with some default pack size.
        QCOMPARE(store().getMedicines().first().packSize, 15);
        QCOMPARE(store().getAllBatches().size(), 1);
        QCOMPARE(store().getCustomers().size(), 1);
        QCOMPARE(store().getInvoices(200).size(), 1);
        QCOMPARE(store().getExpenses().size(), 1);
        QCOMPARE(store().getLedgerEntries().size(), 0);
        // The good invoice has no lines, so a row here could only come from a refused invoice
        // whose line was written before the refusal.
        QCOMPARE(rows("SELECT id FROM invoice_items").size(), 0);

        // The second restore finds the same and writes nothing twice.
        restore();
        // The report is that of the latest restore alone: the bad document is still in the cloud
        // and is counted once, not twice.
        QCOMPARE(_f->sync->restoreReport()->rejected.size(), std::size_t{1});
        QCOMPARE(store().getMedicines().size(), 1);
    }

    // A document without a figure or a link its record requires is listed, never stored with a
    // made-up value (a batch at MRP 0, a bill of 0, a line at no price); the same document with
    // the value arrives.
    void missingRequiredValueIsRefused_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("missing");
        QTest::addColumn<QString>("table");
        // The documents are plain records here, converted by typed() after the named key is taken
        // out. The table is given apart from the collection because the two can differ:
        // "nrx_records" is stored in nrx_register, and "purchase" in purchases.
        const auto row = [](const char* name, const char* collection, const char* document,
                            const char* missing, const char* table) {
            QTest::newRow(name) << QString::fromLatin1(collection) << QByteArray(document)
                                << QByteArray(missing) << QString::fromLatin1(table);
        };
        row("batch without its MRP", "batches",
            R"({"medicine_id":"m-good","batch_number":"B2","expiry_date":"12/27","purchase_rate":8.0,"mrp":12.0,"sale_rate":12.0,"stock_quantity":5})",
            "mrp", "batches");
        row("batch without its expiry", "batch",
            R"({"medicine_id":"m-good","batch_number":"B2","expiry_date":"12/27","purchase_rate":8.0,"mrp":12.0,"sale_rate":12.0,"stock_quantity":5})",
            "expiry_date", "batches");
        // Nothing is removed in this row: the 7 becomes an integer field where a text id is
        // required. With an empty key there is no field name to look for in the reason and no
        // complete version to restore as a control.
        row("batch whose medicine id is a number", "batches",
            R"({"medicine_id":7,"batch_number":"B2","expiry_date":"12/27","purchase_rate":8.0,"mrp":12.0,"sale_rate":12.0,"stock_quantity":5})",
            "", "batches");
        row("invoice without its total", "invoices",
            R"({"invoice_number":"INV-2","subtotal":50.0,"total_amount":50.0})", "total_amount", "invoices");
        // unit_price exists only inside the line, so it is erased there. No batch "b-good" is in
        // the cloud in this test, yet the control expects the complete invoice to be stored, so a
        // line's batch need not be among the restored ones.
        row("invoice line without its price", "invoice",
            R"({"invoice_number":"INV-3","subtotal":12.0,"total_amount":12.0,"items":[{"id":"l1","medicine_id":"m-good","medicine_name":"Crocin","batch_id":"b-good","batch_number":"B1","expiry_date":"12/27","quantity":1,"unit_price":12.0,"mrp":12.0,"total_amount":12.0}]})",
            "unit_price", "invoices");
        // The supplier "s1" is not in the cloud either. The id must be given, but the control
        // expects the purchase to arrive without the supplier's own record.
        row("purchase without its supplier", "purchase",
            R"({"supplier_id":"s1","supplier_name":"Apex","invoice_number":"PB-1","subtotal":80.0,"total_amount":80.0})",
            "supplier_id", "purchases");
        row("expense without its amount", "expenses", R"({"title":"Tea","amount":30.0})", "amount",
            "expenses");
        row("register row without its patient", "nrx_records",
            R"({"invoice_id":"i1","medicine_id":"m-good","medicine_name":"Alprax","batch_number":"B1","quantity":2,"patient_name":"Ravi","doctor_name":"Dr Rao","doctor_reg_no":"KMC-1"})",
            "patient_name", "nrx_register");
        row("customer without a phone", "customer", R"({"name":"Meera","phone":"98"})", "phone", "customers");
        row("ledger entry without its direction", "ledger_entries",
            R"({"party_type":"customer","party_id":"c1","transaction_type":"credit","amount":5.0,"reference_type":"sale","balance_after":5.0})",
            "transaction_type", "ledger_entries");
    }
    void missingRequiredValueIsRefused() {
        QFETCH(QString, collection);
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, missing);
        QFETCH(QString, table);
        // The batch rows point to this medicine. If it were absent they would be refused for the
        // missing link, and their control restore would be refused as well.
        putTyped(QStringLiteral("medicines"), QStringLiteral("m-good"), typed(Json{{"name", "Crocin"}}));
        const Json complete = Json::parse(document.toStdString());
        Json lacking = complete;
        if (missing.isEmpty()) {
            lacking = complete; // the document is wrong as it stands
        } else if (lacking.contains("items") && !lacking.contains(missing.toStdString())) {
            // Taken when the record has lines and no field of that name at the top. For
            // "unit_price" the line loses its price; "total_amount" of the invoice without lines
            // goes to the other branch and is erased from the invoice itself.
            lacking["items"][0].erase(missing.toStdString());
        } else {
            lacking.erase(missing.toStdString());
        }
        putTyped(collection, QStringLiteral("bad"), typed(lacking));

        restore();
        const auto& report = _f->sync->restoreReport();
        QVERIFY(!report->failed);
        QCOMPARE(report->rejected.size(), std::size_t{1});
        QCOMPARE(report->rejected.front().id, QStringLiteral("bad"));
        if (!missing.isEmpty())
            QVERIFY2(report->rejected.front().reason.contains(QString::fromLatin1(missing)),
                     qPrintable(report->rejected.front().reason));
        // Asks the table for the id directly, so a half-filled row is found whether or not a list
        // would show it. The table name is put into the text because SQL cannot bind an
        // identifier; it comes from the rows above.
        QCOMPARE(rows(QStringLiteral("SELECT id FROM %1 WHERE id = 'bad'").arg(table).toStdString()).size(),
                 0);

        if (missing.isEmpty())
            return;
        // Control: with the value, the same document is stored.
        putTyped(collection, QStringLiteral("bad"), typed(complete));
        restore();
        // This guards against a refusal for some other cause: if the complete document were
        // refused too, the first half of the test would prove nothing about the missing field.
        QCOMPARE(_f->sync->restoreReport()->rejected.size(), std::size_t{0});
        QCOMPARE(rows(QStringLiteral("SELECT id FROM %1 WHERE id = 'bad'").arg(table).toStdString()).size(),
                 1);
    }

    // A row whose changes still wait to be sent keeps its local state; once sent, the cloud's copy
    // may replace it again.
    void pendingLocalChangeSurvivesARestore() {
        CustomerModel customer;
        customer.name = QStringLiteral("Meera (new phone)");
        customer.phone = QStringLiteral("98");
        // The same id as the cloud's document, so that the two collide. The insert also queues the
        // row for sending, and that queued change is what protects it in the first restore.
        customer.id = QStringLiteral("c1");
        store().insertCustomer(customer);
        _f->putCloud(QStringLiteral("customers"), QStringLiteral("c1"),
                     Json{{"name", "Meera (old)"}, {"phone", "98"}});
        _f->putCloud(QStringLiteral("customers"), QStringLiteral("c2"),
                     Json{{"name", "Ravi"}, {"phone", "98"}});
        restore();
        // One kept and one new: "c1" stays as it is locally, while "c2", which has no local row,
        // is brought in. A waiting change holds back its own row and not the whole collection.
        QCOMPARE(store().getCustomers().size(), 2);
        QCOMPARE(text(rows("SELECT name FROM customers WHERE id = 'c1'").first()["name"]),
                 QStringLiteral("Meera (new phone)"));
        QCOMPARE(_f->sync->restoreReport()->keptLocal, 1);

        // Sent, and the cloud's collection changes later: now the restore takes the cloud's copy.
        QCoro::waitFor(_f->sync->syncNow());
        // The second half depends on this: with a change still waiting, the restore would keep the
        // local name again.
        QCOMPARE(_f->sync->pendingCount(), 0);
        // This goes under "customer", the collection a pass writes to, while the test put the
        // older copy under "customers" and does not remove it. The name expected below therefore
        // also requires the copy in the singular collection to decide when an id is in both.
        _f->putCloud(QStringLiteral("customer"), QStringLiteral("c1"),
                     Json{{"name", "Meera (cloud)"}, {"phone", "98"}});
        restore();
        QCOMPARE(text(rows("SELECT name FROM customers WHERE id = 'c1'").first()["name"]),
                 QStringLiteral("Meera (cloud)"));
        QCOMPARE(_f->sync->restoreReport()->keptLocal, 0);
    }

    // A listing that fails in any way fails the restore: nothing is written, not even what earlier
    // listings brought, and lastSyncTime stays.
    void failedListingFailsTheRestore_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("503") << 503 << QByteArray(R"({"error":{"code":503}})")
                             << QByteArray("application/json");
        // The kind of answer a network's sign-in page gives. The status alone says success, so the
        // restore has to look at the body before it believes that the collection was read.
        QTest::newRow("an HTML page with 200")
            << 200 << QByteArray("<html><body>Sign in</body></html>") << QByteArray("text/html");
        QTest::newRow("malformed JSON")
            << 200 << QByteArray(R"({"documents": [)") << QByteArray("application/json");
        // Valid JSON of the wrong shape. Read as "no documents", it would pass for an empty
        // collection, and the restore would report success without the customers.
        QTest::newRow("documents not a list")
            << 200 << QByteArray(R"({"documents": 5})") << QByteArray("application/json");
        // Status 0 stands for no answer at all: the fault plan below turns it into a dropped
        // connection, and the other two columns are not used.
        QTest::newRow("dropped") << 0 << QByteArray() << QByteArray();
    }
    void failedListingFailsTheRestore() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        _f->putCloud(QStringLiteral("medicines"), QStringLiteral("m1"), Json{{"name", "Dolo"}});
        _f->putCloud(QStringLiteral("customers"), QStringLiteral("c1"),
                     Json{{"name", "Meera"}, {"phone", "98"}});
        // The customers listing fails; the medicines one before it went well.
        _f->cloud->setFaultPlan([=](const RecordedRequest& request) {
            if (!request.segments.contains(QStringLiteral("customers")))
                return RequestFault{};
            return status == 0 ? RequestFault::drop() : RequestFault::answer(status, body, contentType);
        });
        restore();

        QVERIFY(_f->sync->restoreReport()->failed);
        // The error has to name the collection that could not be read.
        QVERIFY2(_f->sync->restoreReport()->error.contains(QStringLiteral("customers")),
                 qPrintable(_f->sync->restoreReport()->error));
        // The medicines were read without trouble and still must not be stored: writing may begin
        // only after the last listing has succeeded, otherwise a failure halfway would leave part
        // of the shop.
        QCOMPARE(store().getMedicines().size(), 0);
        QCOMPARE(store().getCustomers().size(), 0);
        QVERIFY(!_f->sync->lastSyncTime());
        // The busy state must be cleared on the failing path too. The second restore below runs on
        // the same object.
        QVERIFY(!_f->sync->isSyncing());

        // The listing works again: the next restore brings both.
        _f->cloud->setFaultPlan(nullptr);
        restore();
        QVERIFY(!_f->sync->restoreReport()->failed);
        QCOMPARE(store().getMedicines().size(), 1);
        QCOMPARE(store().getCustomers().size(), 1);
    }

    // A listing that would not end fails the restore within a few requests, visibly, and the store
    // stays as it was; once the store answers properly, the same restore brings everything.
    void listingThatWouldNotEndFailsTheRestore_data() {
        QTest::addColumn<int>("cycle");
        // The fault plan puts a running number in place of %1, so successive pages can carry
        // different tokens.
        QTest::addColumn<QByteArray>("answer"); // for every suppliers page; empty: the stand-in's own
        QTest::addColumn<QString>("reason");
        QTest::newRow("page 2 hands back page 1's token") << 1 << QByteArray() << "page token a second time";
        QTest::newRow("page 3 goes back to page 1's token")
            << 2 << QByteArray() << "page token a second time";
        // The answer has no documents and yet promises more. Following it would ask for the same
        // empty page again and again.
        QTest::newRow("an empty page with a token")
            << 0 << QByteArray(R"({"nextPageToken":"more"})") << "empty page";
        // The tokens run 1, 2, 3 and never repeat, so a check on tokens alone would not stop this
        // listing. What gives it away is "s1" coming a second time, on the second page.
        QTest::newRow("the same document under ever new tokens")
            << 0
            << QByteArray(
                   R"({"documents":[{"name":"projects/demo-kestora/databases/(default)/documents/users/u1/supplier/s1","fields":{"name":{"stringValue":"Apex"},"phone":{"stringValue":"98"}}}],"nextPageToken":"%1"})")
            << "listed a document twice";
    }
    void listingThatWouldNotEndFailsTheRestore() {
        QFETCH(int, cycle);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        // Three pages of suppliers at 300 a page, a medicine listed before them, and a local row.
        for (int i = 0; i < 650; ++i)
            _f->putCloud(QStringLiteral("supplier"), QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')),
                         Json{{"name", "Apex"}, {"phone", "98"}});
        _f->putCloud(QStringLiteral("medicines"), QStringLiteral("m1"), Json{{"name", "Dolo"}});
        CustomerModel local;
        local.name = QStringLiteral("Meera");
        local.phone = QStringLiteral("98");
        store().insertCustomer(local);
        // The whole row as text, with all its columns, so that a change to any of them by the
        // failed restore would show below.
        const QString before = rows("SELECT * FROM customers").front().dump().c_str();

        _f->cloud->setPageTokenCycle(cycle);
        if (!answer.isEmpty()) {
            // The counter is shared through a pointer because the plan's captures are const
            // copies. Each answered supplier page raises it, so the first token is "1" and the
            // next "2".
            auto served = std::make_shared<int>(0);
            _f->cloud->setFaultPlan([=](const RecordedRequest& request) {
                // Compares the last path segment exactly, so a listing of "suppliers" is answered
                // normally.
                if (request.segments.last() != QLatin1String("supplier"))
                    return RequestFault{};
                return RequestFault::answer(200, QString::fromUtf8(answer).arg(++*served).toUtf8(),
                                            "application/json");
            });
        }
        restore();

        const auto& report = _f->sync->restoreReport();
        QVERIFY(report->failed);
        // The quotation marks are part of the check: without them an error about "suppliers" would
        // pass as well.
        QVERIFY2(report->error.contains(QLatin1String("\"supplier\"")), qPrintable(report->error));
        QVERIFY2(report->error.contains(reason), qPrintable(report->error));
        QVERIFY(!_f->sync->isSyncing());
        QVERIFY(!_f->sync->lastSyncTime());
        const auto supplierPages = std::count_if(
            _f->cloud->requests().begin(), _f->cloud->requests().end(), [](const RecordedRequest& request) {
                return request.segments.last() == QLatin1String("supplier");
            });
        // The longest case needs three requests, since page 3 is where the first token returns.
        // The limit of 4 leaves one to spare and still fails a restore that goes round the pages
        // again.
        QVERIFY2(supplierPages <= 4, qPrintable(QString::number(supplierPages)));
        QCOMPARE(store().getMedicines().size(), 0);
        QCOMPARE(store().getSuppliers().size(), 0);
        QCOMPARE(QString::fromStdString(rows("SELECT * FROM customers").front().dump()), before);
        QCOMPARE(store().getCustomers().size(), 1);

        // The store mends its ways: the same restore ends and brings every document.
        _f->cloud->setPageTokenCycle(0);
        _f->cloud->setFaultPlan(nullptr);
        restore();
        QVERIFY(!_f->sync->restoreReport()->failed);
        // All 650 must be there, which takes three pages. The guards against endless listings must
        // not stop an honest one that runs over several pages.
        QCOMPARE(store().getSuppliers().size(), 650);
        QCOMPARE(store().getMedicines().size(), 1);
    }

    // A restore asked for while a pass is on the wire waits for it: no listing goes out before the
    // pass ends, and the restore then finds the pass's write in the cloud.
    void restoreWaitsForARunningPass() {
        CustomerModel customer;
        customer.name = QStringLiteral("Meera");
        customer.phone = QStringLiteral("98");
        // The insert leaves one change waiting. Without it the pass would have nothing to send,
        // and there would be no request to hold.
        store().insertCustomer(customer);
        _f->cloud->queueFaults({RequestFault::hold()});
        bool passEnded = false;
        bool restoreEnded = false;
        // Connected and not waited for: with its write held, the pass cannot end, and a blocking
        // wait would stop the test here.
        QCoro::connect(_f->sync->syncNow(), _f->sync.get(), [&] { passEnded = true; });
        // The restore may be asked for only once the write is really on the wire; earlier, the
        // test could not tell which of the two came first.
        QTRY_COMPARE(_f->cloud->heldCount(), 1);
        QCoro::connect(_f->sync->pullAllFromCloud(), _f->sync.get(), [&] { restoreEnded = true; });
        // Gives a restore that does not wait the chance to send its first listing, so that the
        // count on the next line would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(_f->cloud->requests().size(), 1); // only the held write
        QVERIFY(!restoreEnded);

        _f->cloud->releaseHeld();
        QTRY_VERIFY(passEnded);
        QTRY_VERIFY(restoreEnded);
        QVERIFY(!_f->sync->restoreReport()->failed);
        QCOMPARE(_f->sync->pendingCount(), 0);
        // The restore finds in the cloud the customer that the pass has just written. It must
        // match the local row by id and not add a second one.
        QCOMPARE(store().getCustomers().size(), 1);
        QVERIFY(_f->cloudRecord(QStringLiteral("customer"), customer.id));
        const auto& requests = _f->cloud->requests();
        // The order of requests is the proof: the write comes first and only reads follow, so no
        // listing went ahead of the pass and the restore sent no writes of its own.
        QVERIFY(requests.first().rawPath.endsWith(":batchWrite"));
        QVERIFY(std::all_of(requests.begin() + 1, requests.end(),
                            [](const RecordedRequest& request) { return request.method == "GET"; }));
    }
};

// Runs on a QCoreApplication: the coroutines, timers and local connections need an event loop, but
// no window system.
QTEST_GUILESS_MAIN(TestSyncRestore)
#include "tst_sync_restore.moc"
