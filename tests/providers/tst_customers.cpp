// CustomerProvider: the list, the search and dues views, the totals, writes and payments.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/CustomerProvider.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// A column that came back null makes get<std::string> throw, so it fails the test instead of
// passing as an empty text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Sets just these four fields and leaves the rest at the model's defaults. The names go through
// fromLatin1, which reads one byte as one character, so a name with letters outside ASCII would
// come out garbled here.
CustomerModel customer(const char* id, const char* name, const char* phone, double balance) {
    CustomerModel c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromLatin1(name);
    c.phone = QString::fromLatin1(phone);
    c.outstandingBalance = balance;
    return c;
}

// Keeps the order of the list, so comparing its result checks the sorting as well as who is in it.
QStringList namesOf(const QList<CustomerModel>& customers) {
    QStringList names;
    for (const CustomerModel& c : customers)
        names << c.name;
    return names;
}

// Written straight into the table, so the queue stays empty.
void seed(const QList<CustomerModel>& customers) {
    for (const CustomerModel& c : customers)
        store().insertRow(QStringLiteral("customers"), c.toMap());
}

// Four customers whose list order (byte-wise, capitals first) differs from their letter order.
void seedShop() {
    // The rows are picked for the filters. "98765" is one whole phone number and the start of
    // another, "ABC-7" has capitals to test letter case, and the balances 0, 0.01 and 0.02 lie
    // around the point where a balance begins to count as due.
    seed({customer("c-ravi", "ravi kumar", "98765", 0), customer("c-asha", "Asha Rao", "9876543210", 0.01),
          customer("c-zed", "Zed Traders", "ABC-7", 100),
          customer("c-bina", "Bina Shah", "9123456789", 0.02)});
}

} // namespace

// Each test function, and each data row of one, runs between init and cleanup on a store of its
// own, so rows, queue entries and triggers made by one do not reach the next. The tests build
// their own CustomerProvider, after seeding where they seed at all.
class TestCustomers : public QObject {
    Q_OBJECT

private slots:
    void init() { _temp = std::make_unique<TempStore>(); }
    void cleanup() { _temp.reset(); }

    void loadAnnouncesAroundTheRead();
    void loadFailureKeepsTheList();
    void filter_data();
    void filter();
    void totalIgnoresSearchAndSwitch();
    void switchIsSetNotInverted();
    void addAndUpdateQueueAndReload();
    void profileUpdateKeepsTheStoredBalance_data();
    void profileUpdateKeepsTheStoredBalance();
    void profileUpdateOfAMissingCustomerWritesNothing();
    void failedWriteDoesNotReload();
    void collectPaymentRecordsAndReloads();
    void failedPaymentDoesNotReload();
    void ledgerHoldsOnlyThisCustomersEntriesNewestFirst();
    void userSwitchDropsThePreviousUsersList();

private:
    // Held by pointer so that the store can be made and torn down around each test, while the test
    // object itself lives for the whole run.
    std::unique_ptr<TempStore> _temp;
};

// The lambda runs inside loadCustomers, at the moment of each signal, so the two lists record what
// a listening screen would see: first loading with 0 customers, then finished with all 4. Checking
// after the call would show just the end state.
void TestCustomers::loadAnnouncesAroundTheRead() {
    seedShop();
    CustomerProvider provider;
    QVERIFY(provider.customers().isEmpty()); // nothing is read until asked

    QList<bool> loadingAtEachAnnouncement;
    QList<int> sizeAtEachAnnouncement;
    connect(&provider, &CustomerProvider::changed, this, [&] {
        loadingAtEachAnnouncement << provider.isLoading();
        sizeAtEachAnnouncement << int(provider.customers().size());
    });
    provider.loadCustomers();

    QCOMPARE(loadingAtEachAnnouncement, (QList<bool>{true, false}));
    QCOMPARE(sizeAtEachAnnouncement, (QList<int>{0, 4}));
    QCOMPARE(namesOf(provider.customers()),
             (QStringList{"Asha Rao", "Bina Shah", "Zed Traders", "ravi kumar"}));
}

// The first load fills the list, then the table is dropped beneath the provider. The second load
// must throw, yet still announce that loading has ended and leave the 4 customers it already held.
void TestCustomers::loadFailureKeepsTheList() {
    seedShop();
    CustomerProvider provider;
    provider.loadCustomers();
    store().database().exec("DROP TABLE customers");

    // Connected after the successful load, so that load's two announcements are not in the list.
    QList<bool> loadingAtEachAnnouncement;
    connect(&provider, &CustomerProvider::changed, this,
            [&] { loadingAtEachAnnouncement << provider.isLoading(); });
    QVERIFY_THROWS_EXCEPTION(StorageError, provider.loadCustomers());

    QCOMPARE(loadingAtEachAnnouncement, (QList<bool>{true, false}));
    QCOMPARE(provider.customers().size(), 4);
}

void TestCustomers::filter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("onlyWithDues");
    QTest::addColumn<QStringList>("expected");

    // Byte order puts "Z" before "r", which is why Zed Traders comes ahead of ravi kumar.
    const QStringList everyone{"Asha Rao", "Bina Shah", "Zed Traders", "ravi kumar"};
    QTest::newRow("no filter") << "" << false << everyone;
    QTest::newRow("spaces only") << "   " << false << everyone;
    QTest::newRow("dues: 0.01 hidden, 0.02 shown") << "" << true << QStringList{"Bina Shah", "Zed Traders"};
    QTest::newRow("trimmed") << "  asha  " << false << QStringList{"Asha Rao"};
    QTest::newRow("upper case finds lower-case name") << "RAVI K" << false << QStringList{"ravi kumar"};
    QTest::newRow("lower case finds capitalised name") << "shah" << false << QStringList{"Bina Shah"};
    QTest::newRow("digits anywhere in the phone")
        << "98765" << false << QStringList{"Asha Rao", "ravi kumar"};
    // Found inside 9123456789. The other long number, 9876543210, holds these digits only in
    // reverse, so it must not match.
    QTest::newRow("digits in the middle") << "345" << false << QStringList{"Bina Shah"};
    QTest::newRow("phone is matched as typed") << "abc" << false << QStringList{};
    QTest::newRow("phone letters in their case") << "ABC" << false << QStringList{"Zed Traders"};
    // The text alone finds Asha Rao and ravi kumar, but they owe 0.01 and 0, so the dues switch
    // removes both. The two filters narrow each other; neither replaces the other.
    QTest::newRow("search and dues together") << "98765" << true << QStringList{};
    QTest::newRow("no match") << "xyz" << false << QStringList{};
}

// Applies both filters to a loaded provider. The full list must still have 4 entries afterwards,
// since filtering is a view of it and removes nothing.
void TestCustomers::filter() {
    QFETCH(QString, search);
    QFETCH(bool, onlyWithDues);
    QFETCH(QStringList, expected);

    seedShop();
    CustomerProvider provider;
    provider.loadCustomers();
    QSignalSpy changed(&provider, &CustomerProvider::changed);
    provider.setSearchQuery(search);
    provider.toggleOnlyWithDues(onlyWithDues);

    // One announcement for each setter, also in the rows that pass an empty text and false, so a
    // setter does not stay silent because its value is unchanged.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(provider.searchQuery(), search.trimmed());
    QCOMPARE(namesOf(provider.filteredCustomers()), expected);
    QCOMPARE(provider.customers().size(), 4);
}

void TestCustomers::totalIgnoresSearchAndSwitch() {
    seedShop();
    CustomerProvider provider;
    QCOMPARE(provider.totalOutstandingDues(), 0.0);
    provider.loadCustomers();
    const double expected = 0 + 0.01 + 100 + 0.02; // list order, no rounding
    QCOMPARE(provider.totalOutstandingDues(), expected);

    // Ravi matches the text but owes nothing, so both filters together show nobody while the total
    // stays at 100.03.
    provider.setSearchQuery(QStringLiteral("ravi"));
    provider.toggleOnlyWithDues(true);
    QVERIFY(provider.filteredCustomers().isEmpty());
    QCOMPARE(provider.totalOutstandingDues(), expected);
}

// The argument is the new state. Passing true twice must leave the switch on, where an inverting
// version would have turned it off again. The repeated call announces too, which makes 3 signals
// for 3 calls.
void TestCustomers::switchIsSetNotInverted() {
    CustomerProvider provider;
    QSignalSpy changed(&provider, &CustomerProvider::changed);
    provider.toggleOnlyWithDues(true);
    provider.toggleOnlyWithDues(true);
    QVERIFY(provider.onlyWithDues());
    provider.toggleOnlyWithDues(false);
    QVERIFY(!provider.onlyWithDues());
    QCOMPARE(changed.count(), 3);
}

// Follows one customer through an insert and an update, checking the provider's list and the sync
// queue after them. The provider never calls loadCustomers here, so the list it shows comes from
// the writes themselves.
void TestCustomers::addAndUpdateQueueAndReload() {
    CustomerProvider provider;
    provider.setSearchQuery(QStringLiteral("meera"));
    QSignalSpy changed(&provider, &CustomerProvider::changed);

    CustomerModel meera = customer("c-meera", "Meera Iyer", "9800011111", 0);
    provider.addCustomer(meera);
    QCOMPARE(changed.count(), 1); // one announcement per write: the store's change notice
    QCOMPARE(namesOf(provider.customers()), QStringList{"Meera Iyer"});

    meera.name = QStringLiteral("Meera S. Iyer");
    meera.outstandingBalance = 250; // a profile save never writes the balance
    provider.updateCustomer(meera);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(provider.customers().size(), 1);
    QCOMPARE(provider.customers()[0].name, QStringLiteral("Meera S. Iyer"));
    QCOMPARE(provider.totalOutstandingDues(), 0.0);
    // Put back to 0 because the whole model is compared with the queued payload below, and that
    // payload carries the stored balance, not the 250 set above.
    meera.outstandingBalance = 0;
    QCOMPARE(provider.searchQuery(), QStringLiteral("meera")); // survives the writes

    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 2);
    QCOMPARE(text(queue[0]["entity_type"]), QStringLiteral("customer"));
    QCOMPARE(text(queue[0]["operation"]), QStringLiteral("INSERT"));
    QCOMPARE(text(queue[1]["operation"]), QStringLiteral("UPDATE"));
    // Both sides are compared as parsed JSON, so spacing and key order in the stored text do not
    // matter.
    QVERIFY(Json::parse(queue[1]["payload_json"].get<std::string>()) == meera.toMap());
}

// Both rows start from a balance of 500: 500 - 200 leaves 300, and 500 - 500 leaves 0.
void TestCustomers::profileUpdateKeepsTheStoredBalance_data() {
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("expected");
    QTest::newRow("part paid since the edit began") << 200.0 << 300.0;
    QTest::newRow("settled since the edit began") << 500.0 << 0.0;
}

void TestCustomers::profileUpdateKeepsTheStoredBalance() {
    QFETCH(double, paid);
    QFETCH(double, expected);
    seed({customer("c-1", "Meera Iyer", "9800011111", 500)});
    CustomerProvider provider;
    provider.loadCustomers();
    // A copy, taken before the payment, so it keeps the balance of 500 while the stored one moves
    // on.
    CustomerModel edited = provider.customers()[0];
    // The balance moves while the profile is open; the edit carries the old 500.
    store().recordPartyPayment("c-1", "Meera Iyer", "customer", paid, "Cash", {});
    edited.creditLimit = 7500.25;
    edited.doctorName = QStringLiteral("Dr. Kulkarni");

    // The second round saves the same outdated copy again, to show that a repeated save does not
    // bring the old balance back either.
    for (int round = 0; round < 2; ++round) {
        provider.updateCustomer(edited);
        const CustomerModel stored = store().getCustomers()[0];
        QCOMPARE(stored.outstandingBalance, expected);
        QCOMPARE(stored.creditLimit, 7500.25);
        QCOMPARE(stored.doctorName.value_or(QString()), QStringLiteral("Dr. Kulkarni"));
        QCOMPARE(provider.customers()[0].outstandingBalance, expected);
        // The queued row carries the balance as stored, not the edited copy's.
        const Json payload = Json::parse(queueRows().last()["payload_json"].get<std::string>());
        QCOMPARE(payload["outstanding_balance"].get<double>(), expected);
    }
}

// An update of an unknown id must throw and must not turn into an insert. No row, no queue entry
// and no announcement may remain.
void TestCustomers::profileUpdateOfAMissingCustomerWritesNothing() {
    CustomerProvider provider;
    QSignalSpy changed(&provider, &CustomerProvider::changed);
    QVERIFY_THROWS_EXCEPTION(StorageError, provider.updateCustomer(customer("c-gone", "Gone", "1", 0)));
    QCOMPARE(changed.count(), 0);
    QVERIFY(store().getCustomers().isEmpty());
    QVERIFY(queueRows().isEmpty());
}

// The provider has not loaded, so its empty list is the proof: a reload after the failed insert
// would have filled it with the four seeded customers. The empty queue shows that no entry
// outlives the failed write.
void TestCustomers::failedWriteDoesNotReload() {
    seedShop();
    CustomerProvider provider;
    QSignalSpy changed(&provider, &CustomerProvider::changed);
    // The id is taken: the insert fails and the provider is not reloaded.
    QVERIFY_THROWS_EXCEPTION(StorageError, provider.addCustomer(customer("c-asha", "Other", "1", 0)));
    QCOMPARE(changed.count(), 0);
    QVERIFY(provider.customers().isEmpty());
    QVERIFY(queueRows().isEmpty());
}

// Pays 700 against a balance of 500. The balance stops at 0 and does not go negative, while the
// ledger entry keeps the full 700 received.
void TestCustomers::collectPaymentRecordsAndReloads() {
    seed({customer("c-1", "Meera Iyer", "9800011111", 500)});
    // The ledger id and the receipt number both depend on the clock. With it pinned, the id begins
    // with the full milliseconds and the receipt ends in their last five digits, 12345.
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(1700000012345));
    CustomerProvider provider;
    provider.loadCustomers();
    QSignalSpy changed(&provider, &CustomerProvider::changed);

    const LedgerEntryModel returned = provider.collectCustomerPayment(
        provider.customers()[0], 700, QStringLiteral("Cash"), QStringLiteral("settled"));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.customers()[0].outstandingBalance, 0.0);
    const QList<LedgerEntryModel> ledger = provider.getCustomerLedger(QStringLiteral("c-1"));
    QCOMPARE(ledger.size(), 1);
    QVERIFY(ledger[0].id.startsWith(QStringLiteral("pay-1700000012345-")));
    // The entry handed back to the caller must equal the stored one in every mapped field.
    QVERIFY(ledger[0].toMap() == returned.toMap());
    QCOMPARE(ledger[0].partyName, QStringLiteral("Meera Iyer"));
    QCOMPARE(ledger[0].amount, 700.0);
    QCOMPARE(ledger[0].balanceAfter, 0.0);
    QCOMPARE(ledger[0].referenceId.value_or(QString()), QStringLiteral("REC-12345"));
    QCOMPARE(ledger[0].notes.value_or(QString()), QStringLiteral("settled"));
    QCOMPARE(ledger[0].createdAt, Clock::now()); // no payment date: now
}

void TestCustomers::failedPaymentDoesNotReload() {
    seed({customer("c-1", "Meera Iyer", "9800011111", 500)});
    CustomerProvider provider;
    provider.loadCustomers();
    // The trigger makes the ledger insert fail while the customers table stays readable, so the
    // checks below can tell whether the balance moved without its ledger entry.
    store().database().exec("CREATE TRIGGER t BEFORE INSERT ON ledger_entries "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    QSignalSpy changed(&provider, &CustomerProvider::changed);

    QVERIFY_THROWS_EXCEPTION(StorageError, provider.collectCustomerPayment(provider.customers()[0], 200,
                                                                           QStringLiteral("Cash"), {}));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(provider.customers()[0].outstandingBalance, 500.0);
    // Read from the store again, because the provider's list would show 500 even if the stored
    // balance had changed.
    QCOMPARE(store().getCustomers()[0].outstandingBalance, 500.0);
}

// The clock moves on a millisecond before each payment, so no two are recorded at the same
// instant. From 1000, paying 100 leaves 900 and paying 200 leaves 700, and the later payment is
// expected first. The other customer's 50 must not appear.
void TestCustomers::ledgerHoldsOnlyThisCustomersEntriesNewestFirst() {
    seed({customer("c-1", "Meera", "1", 1000), customer("c-2", "Ravi", "2", 1000)});
    Clock::setNowForTesting(at("2025-03-15T12:00:00.000"));
    store().recordPartyPayment("c-1", "Meera", "customer", 100, "Cash", {}, at("2025-03-10T09:00:00.000"));
    Clock::setNowForTesting(at("2025-03-15T12:00:00.001"));
    store().recordPartyPayment("c-1", "Meera", "customer", 200, "Cash", {}, at("2025-03-14T09:00:00.000"));
    Clock::setNowForTesting(at("2025-03-15T12:00:00.002"));
    store().recordPartyPayment("c-2", "Ravi", "customer", 50, "Cash", {});
    // A supplier that happens to share the id is another account.
    Clock::setNowForTesting(at("2025-03-15T12:00:00.003"));
    store().recordPartyPayment("c-1", "Meera Pharma", "supplier", 75, "Cash", {});

    CustomerProvider provider;
    const QList<LedgerEntryModel> ledger = provider.getCustomerLedger(QStringLiteral("c-1"));
    QCOMPARE(ledger.size(), 2);
    QCOMPARE(ledger[0].amount, 200.0);
    QCOMPARE(ledger[0].balanceAfter, 700.0);
    QCOMPARE(ledger[1].amount, 100.0);
    QCOMPARE(ledger[1].balanceAfter, 900.0);
}

// Nothing calls loadCustomers after the switch, so the provider has to react to the store by
// itself. The customers and their total go, with one announcement, while the search text and the
// dues switch stay as they were set.
void TestCustomers::userSwitchDropsThePreviousUsersList() {
    seedShop();
    CustomerProvider provider;
    provider.setSearchQuery(QStringLiteral("asha"));
    provider.toggleOnlyWithDues(true);
    provider.loadCustomers();
    QSignalSpy changed(&provider, &CustomerProvider::changed);

    store().switchUser(QStringLiteral("second-user"));

    QVERIFY(provider.customers().isEmpty());
    QCOMPARE(provider.totalOutstandingDues(), 0.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.searchQuery(), QStringLiteral("asha"));
    QVERIFY(provider.onlyWithDues());
}

// Runs the tests with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestCustomers)
#include "tst_customers.moc"
