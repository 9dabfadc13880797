// The sync engine against the document-store stand-in: states, the push pass (order, DELETE rows,
// a dead connection), offline working, the network's loss and return, the timer, and the restore's
// rules (defaults, required keys, both collection names, lines, failures).
#include "FirestoreStandIn.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "services/CloudHttp.h"
#include "services/FirebaseSyncService.h"
#include "services/IdTokenSource.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/LogCapture.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QMap>
#include <QNetworkInformation>
#include <QSignalSpy>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

const QString project = QStringLiteral("demo-kestora");
const QString apiKey = QStringLiteral("AIzaSy-kestora-test-key-000000000000000");
const QString uid = QStringLiteral("u1");

class TestTokens : public IdTokenSource {
public:
    QString token;
    QString currentIdToken() const override { return token; }
    QCoro::Task<bool> renewIdToken(QString) override { co_return false; }
};

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

Json rowOf(const QString& sql) {
    SQLite::Statement query(store().database(), sql.toStdString());
    if (!query.executeStep())
        return nullptr;
    Json row = Json::object();
    for (int i = 0; i < query.getColumnCount(); ++i) {
        const SQLite::Column column = query.getColumn(i);
        if (column.isNull())
            row[column.getName()] = nullptr;
        else if (column.isInteger())
            row[column.getName()] = column.getInt64();
        else if (column.isFloat())
            row[column.getName()] = column.getDouble();
        else
            row[column.getName()] = column.getString();
    }
    return row;
}

int countOf(const QString& sql) {
    return store().database().execAndGet(sql.toStdString()).getInt();
}

QString textOf(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

ExpenseModel expense(const QString& id, double amount) {
    return ExpenseModel{
        .id = id, .category = QStringLiteral("Rent"), .title = QStringLiteral("Shop rent"), .amount = amount};
}

CustomerModel customerNamed(const QString& name, const QString& phone, const QString& id = {}) {
    CustomerModel customer;
    if (!id.isEmpty())
        customer.id = id;
    customer.name = name;
    customer.phone = phone;
    return customer;
}

// The requests as "METHOD path below the user" lines; a batch of writes as one line per write
// ("update …" / "delete …").
QStringList requestLines(const FirestoreStandIn& cloud) {
    QStringList lines;
    for (const RecordedRequest& request : cloud.requests()) {
        if (request.segments.last().endsWith(QLatin1String(":batchWrite"))) {
            const Json body = Json::parse(request.body.toStdString());
            for (const Json& write : body["writes"]) {
                const bool update = write.contains("update");
                const QString name = QString::fromStdString(
                    update ? write["update"]["name"].get<std::string>() : write["delete"].get<std::string>());
                lines << (update ? QStringLiteral("update ") : QStringLiteral("delete ")) +
                             name.mid(name.indexOf(QStringLiteral("/users/")) + 1);
            }
            continue;
        }
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') +
                     request.segments.mid(request.segments.indexOf(QStringLiteral("users")))
                         .join(QLatin1Char('/'));
    }
    return lines;
}

} // namespace

class TestSync : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempStore> _temp;
    std::unique_ptr<FirestoreStandIn> _cloud;
    TestTokens _tokens;
    QString _user = uid;
    std::unique_ptr<MemoryCredentialStore> _credentials;
    std::unique_ptr<SettingsService> _settings;
    std::unique_ptr<SyncService> _sync;
    const QDateTime _now = QDateTime(QDate(2025, 3, 14), QTime(10, 30));

    QStringList userPath(const QString& collection, const QString& id) const {
        return {QStringLiteral("users"), uid, collection, id};
    }
    void putCloud(const QString& collection, const QString& id, const Json& record) {
        _cloud->putDocument(userPath(collection, id), FirebaseSyncService::convertToFirestoreFields(record));
    }
    std::optional<Json> cloudRecord(const QString& collection, const QString& id) const {
        const auto fields = _cloud->fields(userPath(collection, id));
        if (!fields)
            return std::nullopt;
        return FirebaseSyncService::convertFromFirestoreFields(*fields);
    }

private Q_SLOTS:
    void init() {
        _temp = std::make_unique<TempStore>();
        Clock::setNowForTesting(_now);
        _cloud = std::make_unique<FirestoreStandIn>(project, apiKey);
        QVERIFY(_cloud->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _cloud->baseUrl().toEncoded());
        qputenv("KESTORA_PROJECT_ID", project.toUtf8());
        qputenv("KESTORA_WEB_API_KEY", apiKey.toUtf8());
        Config::reload();
        _tokens.token =
            FirestoreStandIn::makeIdToken(uid, project, QDateTime::currentDateTimeUtc().addSecs(3600));
        FirebaseSyncService::instance().setTokenSource(&_tokens);
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
        _user = uid;
        _credentials = std::make_unique<MemoryCredentialStore>();
        _settings = std::make_unique<SettingsService>(
            [this] { return _user; }, *_credentials, _temp->documentsFolder() + QStringLiteral("/prefs.ini"));
        QCoro::waitFor(_settings->init());
        _sync = std::make_unique<SyncService>([this] { return _user; }, *_settings);
        _sync->setUsePlatformReachability(false);
    }

    void cleanup() {
        // A pass started by the timer or the network's return ends before its objects go.
        if (_sync)
            QTRY_VERIFY(!_sync->isSyncing());
        _sync.reset();
        _settings.reset();
        _credentials.reset();
        FirebaseSyncService::instance().setTokenSource(nullptr);
        _cloud.reset();
        _temp.reset();
    }

    void states_data() {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("simulateOffline");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("state");
        QTest::newRow("online, nothing waiting") << true << false << 0 << int(SyncState::Synced);
        QTest::newRow("online, rows waiting") << true << false << 2 << int(SyncState::Pending);
        QTest::newRow("no network, nothing waiting") << false << false << 0 << int(SyncState::Offline);
        QTest::newRow("no network, rows waiting") << false << false << 2 << int(SyncState::Pending);
        QTest::newRow("forced offline, nothing waiting") << true << true << 0 << int(SyncState::Offline);
        QTest::newRow("forced offline, rows waiting") << true << true << 3 << int(SyncState::Pending);
    }
    void states() {
        QFETCH(bool, network);
        QFETCH(bool, simulateOffline);
        QFETCH(int, pending);
        QFETCH(int, state);
        for (int i = 0; i < pending; ++i)
            store().insertExpense(expense(QStringLiteral("e%1").arg(i), 100));
        QCoro::waitFor(_settings->setSimulateOffline(simulateOffline));
        QCoro::waitFor(_sync->refreshPendingCount());
        _sync->handleReachability(network);

        QCOMPARE(_sync->pendingCount(), pending);
        QCOMPARE(_sync->isOnline(), network && !simulateOffline);
        QCOMPARE(int(_sync->syncState()), state);

        // Offline, a pass only announces; online, it empties the queue.
        QSignalSpy changed(_sync.get(), &SyncService::changed);
        QCoro::waitFor(_sync->syncNow());
        if (!_sync->isOnline()) {
            QCOMPARE(changed.size(), 1);
            QVERIFY(_cloud->requests().isEmpty());
            QCOMPARE(_sync->pendingCount(), pending);
            QVERIFY(!_sync->lastSyncTime());
        } else {
            QCOMPARE(_sync->pendingCount(), 0);
            // Every pending document in one request.
            QCOMPARE(_cloud->requests().size(), pending > 0 ? 1 : 0);
            QCOMPARE(_sync->lastSyncTime(), std::optional<QDateTime>(_now));
            QCOMPARE(_sync->syncState(), SyncState::Synced);
        }
    }

    void passSendsRowsOldestFirstAndMarksThemSynced() {
        MedicineModel medicine;
        medicine.name = QStringLiteral("Dolo 650");
        medicine.category = QStringLiteral("Fever");
        store().insertMedicine(medicine);
        store().insertBatch(BatchModel{.medicineId = medicine.id,
                                       .batchNumber = QStringLiteral("B1"),
                                       .expiryDate = QStringLiteral("2026-10"),
                                       .mrp = 30,
                                       .saleRate = 28,
                                       .stockQuantity = 40});
        const SupplierModel supplier{.name = QStringLiteral("Apex Pharma"), .phone = QStringLiteral("98450")};
        store().insertSupplier(supplier);
        store().deleteSupplier(supplier.id);
        const BatchModel batch = store().getAllBatches().first();
        QCoro::waitFor(_sync->refreshPendingCount());
        QCOMPARE(_sync->pendingCount(), 4);

        QList<SyncState> announced;
        connect(_sync.get(), &SyncService::changed, this, [&] { announced << _sync->syncState(); });
        QCoro::waitFor(_sync->syncNow());

        // One request; the supplier written and deleted goes once, as its delete: a tombstone, and
        // the copy in the older collection removed.
        QCOMPARE(_cloud->requests().size(), 1);
        QCOMPARE(requestLines(*_cloud), (QStringList{
                                            QStringLiteral("update users/u1/medicine/") + medicine.id,
                                            QStringLiteral("update users/u1/batch/") + batch.id,
                                            QStringLiteral("update users/u1/supplier/") + supplier.id,
                                            QStringLiteral("delete users/u1/suppliers/") + supplier.id,
                                        }));
        QCOMPARE(announced, (QList<SyncState>{SyncState::Syncing, SyncState::Synced}));
        QCOMPARE(cloudRecord(QStringLiteral("medicine"), medicine.id)->dump(), medicine.toMap().dump());
        QCOMPARE(cloudRecord(QStringLiteral("supplier"), supplier.id)->dump(),
                 (Json{{"id", supplier.id.toStdString()},
                       {"deleted", true},
                       {"deleted_at", DateTimeText::write(_now).toStdString()}})
                     .dump());
        QCOMPARE(countOf("SELECT COUNT(*) FROM sync_queue WHERE status = 'synced' AND synced_at = '" +
                         DateTimeText::write(_now) + "'"),
                 4);
        QCOMPARE(_sync->pendingCount(), 0);
        QVERIFY(!_sync->isSyncing());
        QCOMPARE(_sync->lastSyncTime(), std::optional<QDateTime>(_now));

        // Nothing pending: the next pass sends nothing and still moves lastSyncTime.
        Clock::setNowForTesting(_now.addSecs(60));
        QCoro::waitFor(_sync->syncNow());
        QCOMPARE(_cloud->requests().size(), 1);
        QCOMPARE(_sync->lastSyncTime(), std::optional<QDateTime>(_now.addSecs(60)));
    }

    void deadConnectionDoesNotHoldThePass() {
        // Answers come long after the time limit: every request gives up, the pass ends.
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(50));
        _cloud->setDelay(std::chrono::milliseconds(400));
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        store().insertExpense(expense(QStringLiteral("e2"), 200));
        QCoro::waitFor(_sync->syncNow());
        QVERIFY(!_sync->isSyncing());
        QCOMPARE(_sync->pendingCount(), 2);
        QCOMPARE(_sync->lastSyncTime(), std::optional<QDateTime>(_now));

        // After their back-off they go; the late request had landed, so they are written over it.
        _cloud->setDelay(std::chrono::milliseconds(0));
        Clock::setNowForTesting(_now.addSecs(120));
        QCoro::waitFor(_sync->syncNow());
        QCOMPARE(_sync->pendingCount(), 0);
        QCOMPARE(_cloud->documentCount(), 2);
    }

    void simulateOfflineHoldsRowsUntilTurnedOff() {
        QCoro::waitFor(_settings->setSimulateOffline(true));
        QCoro::waitFor(_sync->init());
        QVERIFY(_sync->timerActive());
        QCOMPARE(_sync->checkInterval(), std::chrono::milliseconds(5000));
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        store().insertExpense(expense(QStringLiteral("e2"), 200));

        // The pending check recounts but does not send while offline working is on.
        QSignalSpy changed(_sync.get(), &SyncService::changed);
        QCoro::waitFor(_sync->checkAndSync());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(_sync->pendingCount(), 2);
        QCOMPARE(_sync->syncState(), SyncState::Pending);
        QVERIFY(!_sync->isOnline());
        QVERIFY(_cloud->requests().isEmpty());

        // Turned off, the timer's next check sends them (a short period stands in for the 5 s).
        QCoro::waitFor(_settings->setSimulateOffline(false));
        _sync->setCheckInterval(std::chrono::milliseconds(1));
        QTRY_COMPARE(_sync->pendingCount(), 0);
        QTRY_VERIFY(!_sync->isSyncing());
        QCOMPARE(_cloud->documentCount(), 2);
        QCOMPARE(_sync->syncState(), SyncState::Synced);

        // Disposed, the timer stops.
        _sync->dispose();
        QVERIFY(!_sync->timerActive());
    }

    void networkReturnStartsAPassAtOnce() {
        QCoro::waitFor(_sync->init());
        _sync->handleReachability(false);
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        QCoro::waitFor(_sync->refreshPendingCount());
        QCOMPARE(_sync->syncState(), SyncState::Pending);
        QVERIFY(!_sync->isOnline());
        QCoro::waitFor(_sync->syncNow());
        QVERIFY(_cloud->requests().isEmpty());

        LogCapture log;
        _sync->handleReachability(true);
        // Started before the handler returned, without waiting for the timer.
        QVERIFY(_sync->isSyncing());
        QCOMPARE(_sync->syncState(), SyncState::Syncing);
        QTRY_VERIFY(!_sync->isSyncing());
        QCOMPARE(_sync->pendingCount(), 0);
        QVERIFY(cloudRecord(QStringLiteral("expense"), QStringLiteral("e1")));
        QCOMPARE(log.linesContaining(QStringLiteral("[SyncEngine]")),
                 QStringList{QStringLiteral(
                     "[SyncEngine] Network connection restored. Auto-syncing pending queue...")});

        // A report that changes nothing (online again) starts no second pass.
        _sync->handleReachability(true);
        QVERIFY(!_sync->isSyncing());
    }

    void platformReachabilityIsFollowed() {
        // Whatever this machine's backend (or none, which counts as online): the flag follows it.
        SyncService sync([] { return uid; }, *_settings);
        QCoro::waitFor(sync.init());
        const bool haveBackend = QNetworkInformation::instance() != nullptr;
        const bool connected = !haveBackend || QNetworkInformation::instance()->reachability() !=
                                                   QNetworkInformation::Reachability::Disconnected;
        QCOMPARE(sync.isOnline(), connected);
        sync.dispose();
    }

    void restoreForGuestDoesNothing() {
        _user = QStringLiteral("guest");
        putCloud(QStringLiteral("customers"), QStringLiteral("c1"), Json{{"name", "Meera"}});
        QSignalSpy changed(_sync.get(), &SyncService::changed);
        QCoro::waitFor(_sync->pullAllFromCloud());
        QVERIFY(changed.isEmpty());
        QVERIFY(!_sync->isSyncing());
        QVERIFY(_cloud->requests().isEmpty());
        QCOMPARE(countOf("SELECT COUNT(*) FROM customers"), 0);
    }

    void restoreFillsDefaultsAndSkipsIncompleteDocuments() {
        const QString nowText = DateTimeText::write(_now);
        putCloud(QStringLiteral("customers"), QStringLiteral("c1"), Json{{"name", "Meera"}, {"phone", "98"}});
        putCloud(QStringLiteral("customers"), QStringLiteral("c2"), Json{{"phone", "98"}});
        putCloud(QStringLiteral("medicines"), QStringLiteral("m1"),
                 Json{{"name", "Dolo"}, {"pack_size", 15}, {"x", 1}});
        putCloud(QStringLiteral("nrx_records"), QStringLiteral("n1"),
                 Json{{"invoice_id", "i1"},
                      {"medicine_id", "m1"},
                      {"medicine_name", "Alprax"},
                      {"batch_number", "B1"},
                      {"quantity", 1},
                      {"patient_name", "Ravi"},
                      {"doctor_name", "Dr Rao"},
                      {"doctor_reg_no", "KMC-1"}});
        putCloud(QStringLiteral("ledger_entries"), QStringLiteral("l1"),
                 Json{{"party_type", "customer"},
                      {"party_id", "c1"},
                      {"transaction_type", "credit"},
                      {"amount", 40.5},
                      {"reference_type", "sale"},
                      {"balance_after", 40.5}});
        putCloud(QStringLiteral("ledger_entries"), QStringLiteral("l2"), Json{{"amount", 1.0}});
        // Batches of a restored medicine come back; one whose medicine was deleted does not.
        Json batch{{"medicine_id", "m1"},  {"batch_number", "B1"}, {"expiry_date", "12/27"},
                   {"purchase_rate", 8.0}, {"mrp", 12.0},          {"sale_rate", 12.0},
                   {"stock_quantity", 7}};
        putCloud(QStringLiteral("batches"), QStringLiteral("b1"), batch);
        batch["medicine_id"] = "gone";
        batch["stock_quantity"] = 9;
        putCloud(QStringLiteral("batch"), QStringLiteral("b2"), batch);
        // A local row the cloud replaces, and one the cloud does not know.
        store().insertCustomer(
            customerNamed(QStringLiteral("Old"), QStringLiteral("1"), QStringLiteral("c1")));
        store().insertCustomer(
            customerNamed(QStringLiteral("Local"), QStringLiteral("2"), QStringLiteral("c9")));
        // Both were sent long ago: the cloud copy may replace them.
        store().database().exec("UPDATE sync_queue SET status = 'synced'");
        const int queued = countOf("SELECT COUNT(*) FROM sync_queue");

        QCoro::waitFor(_sync->pullAllFromCloud());

        // Left out and listed: the customer without a name, the entry without a party, and the
        // batch of the deleted medicine.
        QCOMPARE(_sync->restoreReport()->rejected.size(), std::size_t{3});
        QCOMPARE(rowOf("SELECT * FROM customers WHERE id = 'c1'").dump(),
                 (Json{{"id", "c1"},
                       {"name", "Meera"},
                       {"phone", "98"},
                       {"email", nullptr},
                       {"address", nullptr},
                       {"doctor_name", nullptr},
                       {"credit_limit", 5000.0},
                       {"outstanding_balance", 0.0},
                       {"notes", nullptr},
                       {"created_at", nowText.toStdString()},
                       {"updated_at", nowText.toStdString()},
                       {"gstin", nullptr}})
                     .dump());
        QCOMPARE(countOf("SELECT COUNT(*) FROM customers WHERE id = 'c2'"), 0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM customers WHERE id = 'c9'"), 1);
        QCOMPARE(rowOf("SELECT * FROM medicines").dump(), (Json{{"id", "m1"},
                                                                {"name", "Dolo"},
                                                                {"generic_name", ""},
                                                                {"manufacturer", ""},
                                                                {"category", "General"},
                                                                {"hsn_code", "3004"},
                                                                {"schedule_type", "Normal"},
                                                                {"pack_size", 15},
                                                                {"unit", "Strip"},
                                                                {"min_stock_alert", 10},
                                                                {"rack_location", "Unassigned"},
                                                                {"barcode", nullptr},
                                                                {"created_at", nowText.toStdString()},
                                                                {"updated_at", nowText.toStdString()}})
                                                              .dump());
        QCOMPARE(rowOf("SELECT id, stock_quantity, gst_percent FROM batches").dump(),
                 (Json{{"id", "b1"}, {"stock_quantity", 7}, {"gst_percent", 12.0}}).dump());
        const Json nrx = rowOf("SELECT * FROM nrx_register");
        QCOMPARE(textOf(nrx["schedule_type"]), QStringLiteral("Schedule H1"));
        QCOMPARE(nrx["quantity"].get<int>(), 1);
        QCOMPARE(textOf(nrx["patient_gender"]), QStringLiteral("M"));
        QCOMPARE(textOf(nrx["pharmacist_name"]), QString()); // no name is made up
        QVERIFY(nrx["patient_age"].is_null());
        QCOMPARE(textOf(nrx["prescription_date"]), nowText);
        const Json ledger = rowOf("SELECT * FROM ledger_entries");
        QCOMPARE(textOf(ledger["id"]), QStringLiteral("l1"));
        QCOMPARE(textOf(ledger["party_type"]), QStringLiteral("customer"));
        QCOMPARE(textOf(ledger["transaction_type"]), QStringLiteral("credit"));
        QCOMPARE(ledger["amount"].get<double>(), 40.5);
        QCOMPARE(countOf("SELECT COUNT(*) FROM ledger_entries"), 1);

        QCOMPARE(countOf("SELECT COUNT(*) FROM sync_queue"), queued);
        QCOMPARE(_sync->lastSyncTime(), std::optional<QDateTime>(_now));
        QVERIFY(!_sync->isSyncing());
    }

    void restoreNrxSaleFlag_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("flag");
        QTest::newRow("true") << QByteArray("true") << 1;
        QTest::newRow("1") << QByteArray("1") << 1;
        QTest::newRow("1.0") << QByteArray("1.0") << 1;
        QTest::newRow("false") << QByteArray("false") << 0;
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("2") << QByteArray("2") << 0;
        QTest::newRow("text") << QByteArray("\"1\"") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("absent") << QByteArray() << 0;
    }
    void restoreNrxSaleFlag() {
        QFETCH(QByteArray, value);
        QFETCH(int, flag);
        Json invoice{{"invoice_number", "INV-2025-0001"}, {"subtotal", 10.0}, {"total_amount", 10.0}};
        if (!value.isEmpty())
            invoice["is_nrx_sale"] = Json::parse(value.toStdString());
        putCloud(QStringLiteral("invoices"), QStringLiteral("i1"), invoice);
        QCoro::waitFor(_sync->pullAllFromCloud());
        const Json row = rowOf("SELECT * FROM invoices");
        QCOMPARE(row["is_nrx_sale"].get<int>(), flag);
        QCOMPARE(textOf(row["customer_name"]), QStringLiteral("Walk-in Customer"));
        QCOMPARE(textOf(row["status"]), QStringLiteral("Completed"));
        QCOMPARE(textOf(row["payment_mode"]), QStringLiteral("Cash"));
    }

    void restoreReadsThePassCollectionsWithTheirLines() {
        // The named collection holds an older copy; the pass's collection the current one.
        putCloud(QStringLiteral("invoices"), QStringLiteral("i1"),
                 Json{{"invoice_number", "INV-1"}, {"subtotal", 10.0}, {"total_amount", 10.0}});
        Json invoice{{"id", "i1"},
                     {"invoice_number", "INV-1"},
                     {"subtotal", 99.0},
                     {"total_amount", 99.0},
                     {"is_nrx_sale", 0}};
        invoice["items"] = Json::array({Json{{"id", "it1"},
                                             {"invoice_id", "i1"},
                                             {"medicine_id", "m1"},
                                             {"medicine_name", "Dolo"},
                                             {"batch_id", "b1"},
                                             {"batch_number", "B7"},
                                             {"expiry_date", "01/27"},
                                             {"quantity", 2},
                                             {"unit", "Tablet"},
                                             {"unit_price", 3.0},
                                             {"mrp", 3.0},
                                             {"total_amount", 60.0}}});
        invoice["nrx"] = Json{{"id", "n1"}};
        putCloud(QStringLiteral("invoice"), QStringLiteral("i1"), invoice);
        Json purchase{{"id", "p1"},
                      {"supplier_id", "s1"},
                      {"supplier_name", "Apex"},
                      {"invoice_number", "PB-7"},
                      {"invoice_date", "2025-03-01T00:00:00.000"},
                      {"subtotal", 100.0},
                      {"total_amount", 112.0},
                      {"payment_status", "Paid"}};
        purchase["items"] = Json::array({Json{{"id", "pi1"},
                                              {"purchase_id", "p1"},
                                              {"medicine_id", "m1"},
                                              {"medicine_name", "Dolo"},
                                              {"batch_number", "B7"},
                                              {"expiry_date", "2027-01"},
                                              {"quantity", 10},
                                              {"free_quantity", 1},
                                              {"purchase_rate", 10.0},
                                              {"mrp", 15.0},
                                              {"sale_rate", 14.0},
                                              {"total_amount", 112.0}}});
        putCloud(QStringLiteral("purchase"), QStringLiteral("p1"), purchase);
        putCloud(QStringLiteral("purchase"), QStringLiteral("p2"), Json{{"supplier_id", "s1"}});
        putCloud(QStringLiteral("expense"), QStringLiteral("e1"), Json{{"title", "Tea"}, {"amount", 30.0}});

        QCoro::waitFor(_sync->pullAllFromCloud());

        const Json row = rowOf("SELECT * FROM invoices");
        QCOMPARE(row["total_amount"].get<double>(), 99.0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM invoice_items"), 1);
        const Json line = rowOf("SELECT * FROM invoice_items");
        QCOMPARE(textOf(line["invoice_id"]), QStringLiteral("i1"));
        QCOMPARE(line["quantity"].get<int>(), 2);
        QCOMPARE(textOf(line["unit"]), QStringLiteral("Tablet"));
        QCOMPARE(line["gst_percent"].get<double>(), 12.0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM nrx_register"), 0);

        QCOMPARE(countOf("SELECT COUNT(*) FROM purchases"), 1);
        const Json bought = rowOf("SELECT * FROM purchases");
        QCOMPARE(textOf(bought["payment_status"]), QStringLiteral("Paid"));
        QCOMPARE(bought["discount"].get<double>(), 0.0);
        QCOMPARE(textOf(bought["created_at"]), DateTimeText::write(_now));
        const Json boughtLine = rowOf("SELECT * FROM purchase_items");
        QCOMPARE(textOf(boughtLine["purchase_id"]), QStringLiteral("p1"));
        QCOMPARE(boughtLine["free_quantity"].get<int>(), 1);
        QCOMPARE(boughtLine["sale_rate"].get<double>(), 14.0);
        QCOMPARE(textOf(rowOf("SELECT * FROM expenses")["category"]), QStringLiteral("Misc"));
        QCOMPARE(countOf("SELECT COUNT(*) FROM sync_queue"), 0);
    }

    // The tax invoice's details travel as fields of the same names; a line that came without its HSN
    // reads its medicine's code, and an invoice without the new fields reads as an older one.
    void restoreKeepsTheTaxDetails() {
        putCloud(QStringLiteral("medicines"), QStringLiteral("m1"),
                 Json{{"name", "Dolo"}, {"hsn_code", "30049099"}});
        Json invoice{{"id", "i1"},
                     {"invoice_number", "INV-2026-0001"},
                     {"subtotal", 210.0},
                     {"tax_amount", 10.0},
                     {"total_amount", 210.0},
                     {"customer_gstin", "24AAACC1206D1ZM"},
                     {"customer_address", "Relief Road, Ahmedabad"},
                     {"place_of_supply", "24"},
                     {"invoice_type", "Tax Invoice"},
                     {"prices_include_tax", 1}};
        const Json line{{"invoice_id", "i1"}, {"medicine_id", "m1"},  {"medicine_name", "Dolo"},
                        {"batch_id", "b1"},   {"batch_number", "B1"}, {"expiry_date", "12/27"},
                        {"quantity", 1},      {"unit_price", 105.0},  {"mrp", 105.0},
                        {"gst_percent", 5.0}, {"tax_amount", 5.0},    {"total_amount", 105.0}};
        Json sold = line;
        sold["id"] = "it1";
        sold["hsn_code"] = "30042011";
        Json older = line;
        older["id"] = "it2";
        invoice["items"] = Json::array({sold, older});
        putCloud(QStringLiteral("invoice"), QStringLiteral("i1"), invoice);
        putCloud(
            QStringLiteral("invoice"), QStringLiteral("i2"),
            Json{
                {"id", "i2"}, {"invoice_number", "INV-2025-0009"}, {"subtotal", 1.0}, {"total_amount", 1.0}});

        QCoro::waitFor(_sync->pullAllFromCloud());

        QMap<QString, InvoiceModel> byId;
        for (const InvoiceModel& read : store().getInvoices(10))
            byId.insert(read.id, read);
        QCOMPARE(byId.size(), 2);
        const InvoiceModel& business = byId[QStringLiteral("i1")];
        QCOMPARE(business.customerGstin, std::optional<QString>(QStringLiteral("24AAACC1206D1ZM")));
        QCOMPARE(business.customerAddress, std::optional<QString>(QStringLiteral("Relief Road, Ahmedabad")));
        QCOMPARE(business.placeOfSupply, std::optional<QString>(QStringLiteral("24")));
        QCOMPARE(business.invoiceType, QStringLiteral("Tax Invoice"));
        QVERIFY(business.pricesIncludeTax);
        QCOMPARE(business.items.size(), 2);
        QMap<QString, QString> hsn;
        for (const InvoiceItemModel& item : business.items)
            hsn.insert(item.id, item.hsnCode);
        QCOMPARE(hsn[QStringLiteral("it1")], QStringLiteral("30042011"));
        QCOMPARE(hsn[QStringLiteral("it2")], QStringLiteral("30049099"));
        const InvoiceModel& plain = byId[QStringLiteral("i2")];
        QVERIFY(!plain.pricesIncludeTax);
        QCOMPARE(plain.invoiceType, QStringLiteral("Tax Invoice"));
        QCOMPARE(plain.customerGstin, std::nullopt);
    }

    void restoreReadsEveryPage() {
        // More documents than one listing page holds.
        const int count = FirebaseSyncService::listPageSize + 1;
        for (int i = 0; i < count; ++i)
            putCloud(QStringLiteral("customer"), QStringLiteral("c%1").arg(i),
                     Json{{"name", "Customer " + std::to_string(i)}, {"phone", "98"}});
        QCoro::waitFor(_sync->pullAllFromCloud());
        QCOMPARE(countOf("SELECT COUNT(*) FROM customers"), count);
    }

    // Answers can arrive after another user signed in, or after the service is gone: nothing of
    // the first user's lands in the second user's store, and a gone service is never touched.
    void userSwitchStopsARestore() {
        putCloud(QStringLiteral("customers"), QStringLiteral("c1"), Json{{"name", "Meera"}, {"phone", "98"}});
        _cloud->setDelay(std::chrono::milliseconds(300));
        LogCapture log;
        const qsizetype before = _cloud->requests().size();
        QCoro::Task<void> restore = _sync->pullAllFromCloud();
        // The first listing has reached the cloud; its answer is held back.
        QTRY_VERIFY(_cloud->requests().size() > before);
        _user = QStringLiteral("other");
        store().switchUser(_user);
        QCoro::waitFor(std::move(restore));

        QCOMPARE(countOf("SELECT COUNT(*) FROM customers"), 0);
        QVERIFY(!_sync->isSyncing());
        QVERIFY(!_sync->lastSyncTime());
        QCOMPARE(log.linesContaining(QStringLiteral("The user changed during a restore")).size(), 1);
        _cloud->setDelay(std::chrono::milliseconds(0));
    }

    void userSwitchStopsAPass() {
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        store().insertExpense(expense(QStringLiteral("e2"), 200));
        _cloud->setDelay(std::chrono::milliseconds(300));
        const qsizetype before = _cloud->requests().size();
        QCoro::Task<void> pass = _sync->syncNow();
        // The write has reached the cloud; its answer is held back.
        QTRY_VERIFY(_cloud->requests().size() > before);
        _user = QStringLiteral("other");
        store().switchUser(_user);
        QCoro::waitFor(std::move(pass));

        // Both went (one request) where they were sent; nothing under the other user's name, and
        // the other user's store was not marked.
        QVERIFY(cloudRecord(QStringLiteral("expense"), QStringLiteral("e1")));
        QCOMPARE(_cloud->documentCount(), 2);
        QCOMPARE(countOf("SELECT COUNT(*) FROM sync_queue WHERE status = 'synced'"), 0);
        QVERIFY(!requestLines(*_cloud).join(QLatin1Char(',')).contains(QStringLiteral("other")));
        QVERIFY(!_sync->isSyncing());
        _cloud->setDelay(std::chrono::milliseconds(0));
    }

    void closedServiceIsNotTouchedByLateAnswers() {
        store().insertExpense(expense(QStringLiteral("e1"), 100));
        putCloud(QStringLiteral("customers"), QStringLiteral("c1"), Json{{"name", "Meera"}, {"phone", "98"}});
        _cloud->setDelay(std::chrono::milliseconds(200));
        QCoro::Task<void> pass = _sync->syncNow();
        _sync.reset();
        QCoro::waitFor(std::move(pass));
        // The answer came, but nobody was left to mark the row: it goes again next time.
        QCOMPARE(countOf("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'"), 1);

        _sync = std::make_unique<SyncService>([this] { return _user; }, *_settings);
        QCoro::Task<void> restore = _sync->pullAllFromCloud();
        _sync.reset();
        QCoro::waitFor(std::move(restore));
        QCOMPARE(countOf("SELECT COUNT(*) FROM customers"), 0);
        _cloud->setDelay(std::chrono::milliseconds(0));
    }

    void restoreStopsAtAFailedWrite() {
        putCloud(QStringLiteral("medicines"), QStringLiteral("m1"), Json{{"name", "Dolo"}});
        putCloud(QStringLiteral("expenses"), QStringLiteral("e1"), Json{{"title", "Tea"}, {"amount", 30.0}});
        putCloud(QStringLiteral("expenses"), QStringLiteral("e2"),
                 Json{{"title", "Rent"}, {"amount", 900.0}});
        putCloud(QStringLiteral("ledger_entries"), QStringLiteral("l1"),
                 Json{{"party_type", "customer"},
                      {"party_id", "c1"},
                      {"transaction_type", "credit"},
                      {"amount", 5.0},
                      {"reference_type", "sale"},
                      {"balance_after", 5.0}});
        store().database().exec("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.id = 'e2' "
                                "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        LogCapture log;
        QCoro::waitFor(_sync->pullAllFromCloud());

        QCOMPARE(countOf("SELECT COUNT(*) FROM medicines"), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM expenses WHERE id = 'e1'"), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM ledger_entries"), 0);
        QVERIFY(!_sync->lastSyncTime());
        QVERIFY(!_sync->isSyncing());
        const QStringList errors =
            log.linesContaining(QStringLiteral("[SyncService] pullAllFromCloud error: "));
        QCOMPARE(errors.size(), 1);
        QVERIFY(_sync->restoreReport()->failed);
        QVERIFY2(errors.first().startsWith(QStringLiteral("[SyncService] pullAllFromCloud error: ")) &&
                     errors.first().contains(QStringLiteral("disk says no")),
                 qPrintable(errors.first()));
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
