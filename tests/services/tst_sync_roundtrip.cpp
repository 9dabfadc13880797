// The proof that a shop survives a move to a new machine: machine A signs up against the identity
// emulator, does a day's business through the real state objects (partly offline), and syncs to the
// document-store stand-in; machine B signs in as the same user with fresh folders and restores. Every
// business table on B must equal A's row for row, and the shop profile and API key must follow. The
// same again with faults on A's pushes: error statuses, dropped connections, an expired token.
#include "FirestoreStandIn.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/PosProvider.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "services/AuthService.h"
#include "services/CloudHttp.h"
#include "services/FirebaseSyncService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/AuthEmulator.h"
#include "support/LogCapture.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Both machines sign in with this one account. The uid that follows from it names the cloud path
// and the database file, so B looks where A wrote.
const QString email = QStringLiteral("owner@kestora-shop.in");
const QString password = QStringLiteral("secret-650");

// The names go straight into the SQL of tableRows(), so every table here needs an id column to
// sort by. The test also requires at least one row in each on machine A, so a table added here
// needs a step that fills it.
const char* const businessTables[] = {"medicines",      "batches",        "customers",    "suppliers",
                                      "invoices",       "invoice_items",  "nrx_register", "purchases",
                                      "purchase_items", "ledger_entries", "expenses"};

// One computer: its own documents folder, preference file and credential store.
struct Machine {
    // Members are destroyed from the last to the first, so sync goes before the settings it was
    // given, both go before auth, and the folder with the database file is removed last.
    QTemporaryDir folder;
    MemoryCredentialStore credentials;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<SyncService> sync;

    // Read afresh on each call, so the answer follows a sign-in or a replaced auth object. Before
    // start() there is no auth, and the id is "guest".
    QString userId() const { return auth ? auth->currentUserId() : QStringLiteral("guest"); }

    // Makes this machine the one the process stands for: its documents folder, its store file, its
    // ID token on every cloud request.
    void use() {
        // Set before the reset, so that the store opened afterwards is looked for in this
        // machine's folder.
        qputenv("KESTORA_DOCUMENTS_DIR", folder.path().toUtf8());
        DatabaseHelper::instance().resetForTesting();
        // With nobody signed in there is no user's store to switch to. A machine that signs in
        // after use() therefore needs use() once more, as machine B does.
        if (auth && auth->currentUser())
            DatabaseHelper::instance().switchUser(auth->currentUser()->uid);
        FirebaseSyncService::instance().setTokenSource(auth.get());
    }

    // The lambdas capture this Machine and ask for the user when called, not now. Signing in
    // later, or putting a new AuthService in auth, needs no new settings or sync object, but the
    // Machine itself must stay where it is in memory.
    void start() {
        auth = std::make_unique<AuthService>(credentials);
        settings = std::make_unique<SettingsService>([this] { return userId(); }, credentials,
                                                     folder.filePath(QStringLiteral("preferences.ini")));
        sync = std::make_unique<SyncService>([this] { return userId(); }, *settings);
        // Whether the machine is online is then decided by handleReachability() alone, and not by
        // the network of the computer that runs the test.
        sync->setUsePlatformReachability(false);
        // Passes run when the test says so (the timer's own test lives elsewhere).
        sync->setCheckInterval(std::chrono::hours(1));
    }

    // Depends on the signed-in user, so it names the right file only after the sign-in. It reads
    // the folder directly and works for a machine that is no longer the one in use.
    QString databasePath() const {
        return QDir(folder.path())
            .filePath(QStringLiteral("Kestora/") + DatabaseHelper::dbFileName(userId()));
    }
};

// Opens the file on its own read-only connection, since DatabaseHelper serves one machine at a
// time and the test needs both. Sorting by id makes the result independent of the order in which
// the rows were written, which differs between a day's business and a restore.
QList<Json> tableRows(const QString& path, const char* table) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY id");
    QList<Json> rows;
    while (query.executeStep()) {
        Json row = Json::object();
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column column = query.getColumn(i);
            // The type is asked for each value, because SQLite keeps it per value and not per
            // column. Keeping NULL, integer and real apart makes the comparison strict: a NULL
            // that comes back as empty text, or 140.0 that comes back as 140, is a difference.
            if (column.isNull())
                row[column.getName()] = nullptr;
            else if (column.isInteger())
                row[column.getName()] = column.getInt64();
            else if (column.isFloat())
                row[column.getName()] = column.getDouble();
            else
                row[column.getName()] = column.getString();
        }
        rows << row;
    }
    return rows;
}

// Fills the text fields with distinct values, so that a field lost or mixed up on the way shows in
// the comparison. The barcode is the pack size after "890": a pack of 15 gives "89015".
MedicineModel medicine(const QString& name, const QString& unit, int packSize, const QString& schedule) {
    MedicineModel m;
    m.name = name;
    m.genericName = name + QStringLiteral(" generic");
    m.manufacturer = QStringLiteral("Micro Labs");
    m.category = QStringLiteral("General");
    m.unit = unit;
    m.packSize = packSize;
    m.scheduleType = schedule;
    m.barcode = QStringLiteral("890%1").arg(packSize);
    return m;
}

// Takes the id from the medicine, so the same object has to be handed to addMedicine(). The prices
// follow from the sale rate: 30 gives a purchase rate of about 21 and an MRP of about 33. Rates
// such as 98.5 leave long binary fractions, which must survive the trip unrounded.
BatchModel batchOf(const MedicineModel& m, const QString& number, int stock, double rate) {
    BatchModel b;
    b.medicineId = m.id;
    b.batchNumber = number;
    b.expiryDate = QStringLiteral("2027-06");
    b.purchaseRate = rate * 0.7;
    b.mrp = rate * 1.1;
    b.saleRate = rate;
    b.stockQuantity = stock;
    return b;
}

} // namespace

// Plays the whole move twice, once on a clean network and once with faults. The emulator serves
// the whole class, while the document store, the temporary store and the clock are renewed for
// each run.
class TestSyncRoundTrip : public QObject {
    Q_OBJECT

private:
    AuthEmulator _emulator;
    std::unique_ptr<FirestoreStandIn> _cloud;
    std::unique_ptr<TempStore> _temp;
    // The time the application sees. It moves only when the test moves it, through step() and
    // syncUntilEmpty(), so rows from different steps get different times.
    QDateTime _clock;

    // Every business step happens a second after the one before.
    void step() {
        _clock = _clock.addSecs(1);
        Clock::setNowForTesting(_clock);
    }

    // Runs passes until the queue is empty; false when one pass sent nothing more.
    bool syncUntilEmpty(Machine& machine, int passes = 1) {
        for (int i = 0; i < passes; ++i) {
            step();
            // A pass after a failed one comes when the failed writes' back-off (at most 90 s) is over.
            if (i > 0)
                _clock = _clock.addSecs(90);
            // step() has already set the clock, but before the 90 seconds were added, so it is set
            // again. Two passes of one call are 91 seconds apart, past the longest back-off.
            Clock::setNowForTesting(_clock);
            QCoro::waitFor(machine.sync->syncNow());
            if (machine.sync->pendingCount() == 0)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(_emulator.start(), qPrintable(_emulator.errorText()));
        _emulator.applyToEnvironment();
        _cloud =
            std::make_unique<FirestoreStandIn>(AuthEmulator::projectId(), Config::instance().webApiKey());
        QVERIFY(_cloud->listenOnLoopback());
        // The address must be in the environment before Config::reload(), which is what makes the
        // running process take it up.
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _cloud->baseUrl().toEncoded());
        Config::reload();
    }

    void init() {
        // Each run signs up the same e-mail address, which would be refused if the account of the
        // run before still existed.
        QVERIFY(_emulator.wipeAccounts());
        _cloud =
            std::make_unique<FirestoreStandIn>(AuthEmulator::projectId(), Config::instance().webApiKey());
        QVERIFY(_cloud->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _cloud->baseUrl().toEncoded());
        Config::reload();
        _temp = std::make_unique<TempStore>();
        // Starts an hour back, so that the test's clock stays behind the real one. The run with
        // faults makes at most 4, 3 and 6 passes; that is 10 waits of 90 seconds, or 900, and the
        // single-second steps add little to it.
        _clock = QDateTime::currentDateTime().addSecs(-3600);
        // Drops the milliseconds, so the test's times begin on a whole second.
        _clock.setTime(QTime(_clock.time().hour(), _clock.time().minute(), _clock.time().second()));
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
    }

    void cleanup() {
        // The singleton outlives the machines, which are locals of the test. It gives up its
        // pointer to the last machine's auth here, before the next run begins.
        FirebaseSyncService::instance().setTokenSource(nullptr);
        _cloud.reset();
        _temp.reset();
    }

    void shopMovesToANewMachine_data() {
        QTest::addColumn<bool>("faults");
        QTest::newRow("clean network") << false;
        QTest::newRow("faults on the pushes") << true;
    }
    void shopMovesToANewMachine() {
        QFETCH(bool, faults);
        // Created before the sign-up, so the search for the API key at the end covers the log of
        // both machines from their start.
        LogCapture log;

        // ---- Machine A: sign up, set up the shop ----
        Machine a;
        a.start();
        a.use();
        step();
        QVERIFY(QCoro::waitFor(a.auth->signUp(email, password, QStringLiteral("Asha Rao"))));
        const QString uid = a.userId();
        QCoro::waitFor(a.settings->init());
        QCoro::waitFor(a.settings->updateShopDetails(
            QStringLiteral("Asha Medicals"), QStringLiteral("12 MG Road, Pune"),
            QStringLiteral("020 2555 0101"), QStringLiteral("asha@medicals.in"),
            QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("MH-PZ-123"), QStringLiteral("asha@upi")));
        QCoro::waitFor(a.settings->setOpenRouterApiKey(QStringLiteral("sk-or-v1-asha-0001")));
        QCoro::waitFor(a.sync->init());

        // These work on the store of whichever machine is in use, so they are created after A's
        // sign-up, and their last call comes before B takes over.
        InventoryProvider inventory;
        CustomerProvider customers;
        SupplierProvider suppliers;
        PosProvider pos;
        PurchaseProvider purchases;
        LedgerProvider ledger;

        const MedicineModel dolo =
            medicine(QStringLiteral("Dolo 650"), QStringLiteral("Tablet"), 15, "Normal");
        const MedicineModel alprax = medicine(QStringLiteral("Alprax 0.5"), QStringLiteral("Tablet"), 10,
                                              QStringLiteral("Schedule H1"));
        const MedicineModel syrup =
            medicine(QStringLiteral("Benadryl Syp"), QStringLiteral("Syrup"), 1, "Normal");
        const BatchModel doloBatch = batchOf(dolo, QStringLiteral("DL-01"), 100, 30);
        const BatchModel alpraxBatch = batchOf(alprax, QStringLiteral("AX-07"), 20, 55);
        step();
        inventory.addMedicine(dolo, doloBatch);
        step();
        inventory.addMedicine(alprax, alpraxBatch);
        step();
        inventory.addMedicine(syrup, batchOf(syrup, QStringLiteral("BS-3"), 12, 98.5));
        step();
        // A copy keeps the id, so the update falls on the syrup's own row. That row then has an
        // insert and an update waiting together for the first pass.
        MedicineModel renamed = syrup;
        renamed.rackLocation = QStringLiteral("B-2");
        inventory.updateMedicine(renamed);

        CustomerModel meera;
        meera.name = QStringLiteral("Meera Joshi");
        meera.phone = QStringLiteral("98220 12345");
        meera.address = QStringLiteral("Kothrud");
        step();
        customers.addCustomer(meera);
        SupplierModel apex;
        apex.name = QStringLiteral("Apex Distributors");
        apex.phone = QStringLiteral("020 4000 1000");
        apex.gstin = QStringLiteral("27APEX1234Q1Z2");
        // Exists in order to be deleted later. By then a pass has been given the chance to send
        // it, so the deletion has to replace a record already in the cloud.
        SupplierModel zeta;
        zeta.name = QStringLiteral("Zeta Pharma");
        zeta.phone = QStringLiteral("020 4000 2000");
        step();
        suppliers.addSupplier(apex);
        step();
        suppliers.addSupplier(zeta);

        // A first pass while online.
        if (faults)
            _cloud->failNext(3, 503);
        // With faults, three requests are refused and a refused request costs a pass, so the
        // fourth is the one that can get through. The result is not checked here; whatever is left
        // goes with the later passes.
        syncUntilEmpty(a, faults ? 4 : 1);

        // ---- Offline for a while: sales keep going into the queue ----
        a.sync->handleReachability(false);
        step();
        pos.addItem(dolo, doloBatch);
        pos.addItem(dolo, doloBatch, QStringLiteral("Tablet"));
        pos.setPaymentMode(QStringLiteral("Cash"));
        pos.checkout();
        step();
        pos.selectCustomer(meera);
        pos.addItem(dolo, doloBatch);
        pos.addItem(dolo, doloBatch);
        pos.setPaymentMode(QStringLiteral("Credit (Khata)"));
        const InvoiceModel creditSale = pos.checkout();
        // The credit sale must leave something owed: the ledger table gets its entry from it, and
        // the customer's payment further down needs a balance to reduce.
        QVERIFY(creditSale.dueAmount > 0);
        step();
        pos.addItem(alprax, alpraxBatch);
        // The medicine is of Schedule H1, and these details go into the register. This is the only
        // sale that fills nrx_register, which the comparison requires not to be empty.
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Kulkarni"),
                                    .doctorRegNo = QStringLiteral("MMC-4411"),
                                    .doctorAddress = QStringLiteral("Aundh Clinic"),
                                    .patientName = QStringLiteral("Asha"),
                                    .patientAddress = QStringLiteral("Baner"),
                                    .patientAge = 46,
                                    .patientGender = QStringLiteral("F"),
                                    .rxNumber = QStringLiteral("RX-88")});
        pos.setPaymentMode(QStringLiteral("UPI"));
        const InvoiceModel nrxSale = pos.checkout();
        QVERIFY(nrxSale.isNrxSale);
        step();
        ExpenseModel tea;
        tea.category = QStringLiteral("Staff");
        tea.title = QStringLiteral("Tea and snacks");
        tea.amount = 120;
        ledger.addExpense(tea);
        // A pass asked for while offline must leave the queue as it is. The count is then
        // refreshed, and the state has to say that changes are waiting.
        QCoro::waitFor(a.sync->syncNow());
        QCoro::waitFor(a.sync->refreshPendingCount());
        QCOMPARE(a.sync->syncState(), SyncState::Pending);

        // Back online: a pass starts at once.
        if (faults)
            _cloud->dropNext(1000);
        step();
        // No syncNow() here: coming back online has to start the pass by itself. With faults, all
        // its requests are dropped and the sales stay queued for later.
        a.sync->handleReachability(true);
        QTRY_VERIFY(!a.sync->isSyncing());
        // Ends the dropping, whose count of 1000 was set high so that it would not run out during
        // the pass. In the clean run there is nothing to end.
        _cloud->dropNext(0);

        // ---- Purchases, payments, expenses, a supplier removed ----
        if (faults) {
            // Machine A restarts an hour later: its saved ID token has expired meanwhile, so the store
            // refuses it and the token is renewed through the refresh token.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            AuthUser stale = *a.auth->currentUser();
            stale.idToken = FirestoreStandIn::makeIdToken(uid, AuthEmulator::projectId(), now.addSecs(60));
            // Written where AuthService looks for a saved sign-in, so the new object's init()
            // picks up the old token as it would after a restart.
            a.credentials.setValue(QString::fromLatin1(AuthService::savedSignInKey),
                                   QString::fromStdString(stale.toMap().dump()));
            a.auth = std::make_unique<AuthService>(a.credentials);
            QCoro::waitFor(a.auth->init());
            // The sync service still has the pointer to the AuthService just replaced, so it gets
            // the new one before the next request.
            FirebaseSyncService::instance().setTokenSource(a.auth.get());
            _cloud->setNow(now.addSecs(120));
        }
        // Prices follow from the rate: a purchase rate of 20 gives an MRP of 30 and a sale rate of
        // 28. The expiry is written "11/27", where batchOf() writes "2027-06", so both forms make
        // the trip.
        auto draftLine = [](const MedicineModel& m, const QString& batch, int quantity, double rate) {
            PurchaseDraftItem item;
            item.medicine = m;
            item.batchNumber = batch;
            item.expiryDate = QStringLiteral("11/27");
            item.purchaseRate = rate;
            item.mrp = rate * 1.5;
            item.saleRate = rate * 1.4;
            item.quantity = quantity;
            item.freeQuantity = 1;
            return item;
        };
        step();
        purchases.setSupplier(apex);
        purchases.setInvoiceInfo(QStringLiteral("APX-901"), _clock.addDays(-1), QStringLiteral("Paid"),
                                 QStringLiteral("cash paid"));
        // "DL-01" is the number of the Dolo batch already in stock, bought now at another rate and
        // expiry, while "BS-9" is new. The purchase thus meets both a known and an unknown batch
        // number.
        purchases.addDraftItem(draftLine(dolo, QStringLiteral("DL-01"), 10, 20));
        purchases.addDraftItem(draftLine(syrup, QStringLiteral("BS-9"), 5, 70));
        purchases.submitPurchase();
        step();
        purchases.setSupplier(apex);
        purchases.setInvoiceInfo(QStringLiteral("APX-902"), _clock, QStringLiteral("Unpaid"), QString());
        purchases.addDraftItem(draftLine(alprax, QStringLiteral("AX-08"), 4, 40));
        purchases.submitPurchase();

        if (faults)
            _cloud->failNext(2, 500);
        syncUntilEmpty(a, faults ? 3 : 1);

        step();
        // The customer is taken from the provider's list, because the local meera still has the
        // state from before the credit sale. The same holds for the supplier below after the
        // unpaid purchase.
        customers.collectCustomerPayment(
            *std::find_if(customers.customers().cbegin(), customers.customers().cend(),
                          [&](const CustomerModel& c) { return c.id == meera.id; }),
            50, QStringLiteral("Cash"), QStringLiteral("part payment"));
        step();
        suppliers.makeSupplierPayment(*std::find_if(suppliers.suppliers().cbegin(),
                                                    suppliers.suppliers().cend(),
                                                    [&](const SupplierModel& s) { return s.id == apex.id; }),
                                      100, QStringLiteral("UPI"), QStringLiteral("on account"));
        step();
        ExpenseModel rent;
        rent.category = QStringLiteral("Rent");
        rent.title = QStringLiteral("Shop rent");
        rent.amount = 15000;
        ledger.addExpense(rent);
        step();
        // Added and deleted with no pass between, so both changes wait in the queue together. The
        // cloud must still end up with a tombstone, as it does for the supplier that may have been
        // sent long before.
        ExpenseModel wrong;
        wrong.category = QStringLiteral("Misc");
        wrong.title = QStringLiteral("Entered twice");
        wrong.amount = 99;
        ledger.addExpense(wrong);
        step();
        tea.amount = 140;
        ledger.updateExpense(tea);
        step();
        ledger.deleteExpense(wrong.id);
        step();
        suppliers.deleteSupplier(zeta.id);

        // Four refused requests cost four passes, so the fifth can empty the queue and the sixth
        // is to spare. This time the result is checked, since B can only restore what has arrived.
        if (faults)
            _cloud->failNext(4, 503);
        // Writes go many to a request: each failed request is one pass that sent nothing.
        QVERIFY(syncUntilEmpty(a, faults ? 6 : 1));
        QCOMPARE(DatabaseHelper::instance().getPendingSyncCount(), 0);
        // Deleted records stay in the cloud as tombstones only.
        for (const auto& [collection, id] :
             {std::pair{"supplier", zeta.id}, std::pair{"expense", wrong.id}}) {
            // A pass writes to the singular collections, under the user's own path. The fields
            // come in typed form and are converted back before the tombstone check.
            const auto fields = _cloud->fields({"users", uid, collection, id});
            QVERIFY(fields);
            QVERIFY(SyncService::isTombstone(FirebaseSyncService::convertFromFirestoreFields(*fields)));
            // One check serves both records: a supplier has a name and an expense a title, and
            // neither may remain after the deletion.
            QVERIFY(!fields->contains("name") && !fields->contains("title"));
        }
        if (faults) {
            QCOMPARE(log.linesContaining(QStringLiteral("[AuthService] ID token renewed.")).size(), 1);
            int refused = 0, dropped = 0, unauthorized = 0;
            for (const RecordedRequest& request : _cloud->requests()) {
                refused += request.status >= 500;
                dropped += request.status == 0;
                unauthorized += request.status == 401;
            }
            // The three rounds of refusals add up to 3 + 2 + 4 = 9. Fewer would mean that some of
            // the planned faults never met a request, and that the run was easier than it claims.
            QVERIFY(refused >= 9);
            QVERIFY(dropped > 0);
            // One refusal and one renewal: the requests after it must use the new token and not
            // try the old one again.
            QCOMPARE(unauthorized, 1);
        }

        // ---- Machine B: fresh folders, same user ----
        Machine b;
        b.start();
        b.use();
        QVERIFY(QCoro::waitFor(b.auth->signIn(email, password)));
        QCOMPARE(b.userId(), uid);
        // At the first call nobody was signed in on this machine. Now the user is known, and this
        // opens the user's own store in B's folder before anything is restored.
        b.use();
        QCoro::waitFor(b.settings->init());
        QCoro::waitFor(b.settings->resetForUser());
        QCoro::waitFor(b.sync->init());
        QCoro::waitFor(b.sync->pullAllFromCloud());
        QVERIFY(b.sync->lastSyncTime());
        // Restored rows must not be queued as changes of B's own, or B would send the whole shop
        // back to the cloud. Both the service's count and the store's are checked.
        QCOMPARE(b.sync->pendingCount(), 0);
        QCOMPARE(DatabaseHelper::instance().getPendingSyncCount(), 0);

        // Were the two paths the same, the comparison would hold a file against itself and pass
        // whatever the restore did.
        QVERIFY(a.databasePath() != b.databasePath());
        for (const char* table : businessTables) {
            const QList<Json> onA = tableRows(a.databasePath(), table);
            const QList<Json> onB = tableRows(b.databasePath(), table);
            QVERIFY2(!onA.isEmpty(), table);
            // Runs to the longer of the two lists, so a row missing on B or extra on B shows up as
            // "(none)" on one side and not as a bare difference in size.
            for (qsizetype i = 0; i < std::max(onA.size(), onB.size()); ++i) {
                const std::string left = i < onA.size() ? onA[i].dump() : "(none)";
                const std::string right = i < onB.size() ? onB[i].dump() : "(none)";
                QVERIFY2(left == right,
                         qPrintable(QStringLiteral("%1 row %2\nA: %3\nB: %4")
                                        .arg(QLatin1String(table))
                                        .arg(i)
                                        .arg(QString::fromStdString(left), QString::fromStdString(right))));
            }
        }

        QCOMPARE(b.settings->shopName(), a.settings->shopName());
        QCOMPARE(b.settings->shopAddress(), a.settings->shopAddress());
        QCOMPARE(b.settings->shopPhone(), a.settings->shopPhone());
        QCOMPARE(b.settings->shopEmail(), a.settings->shopEmail());
        QCOMPARE(b.settings->shopGstin(), a.settings->shopGstin());
        QCOMPARE(b.settings->shopDlNumber(), a.settings->shopDlNumber());
        QCOMPARE(b.settings->shopUpiId(), a.settings->shopUpiId());
        QCOMPARE(b.settings->openRouterApiKey(), QStringLiteral("sk-or-v1-asha-0001"));
        // The key has to be in B's credential store as well as in the settings object, since the
        // store is what a later start reads.
        QCOMPARE(b.credentials.value(QString::fromLatin1(SettingsService::apiKeyCredential)),
                 std::optional<QString>(QStringLiteral("sk-or-v1-asha-0001")));
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("sk-or-v1-asha")), qPrintable(line));

        a.sync->dispose();
        b.sync->dispose();
    }
};

QTEST_GUILESS_MAIN(TestSyncRoundTrip)
#include "tst_sync_roundtrip.moc"
