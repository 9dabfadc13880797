// SupplierProvider: the list, the search, the payables total, writes and payments.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/SupplierProvider.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Checks a provider's supplier list against a real temporary store that each test gets anew. Rows
// go in either directly, leaving the change queue empty, or through the provider, whose writes are
// then read back from the queue. A signal spy or lambda on `changed` counts the announcements, and
// is attached after the setup calls so that only the step under test is counted. The provider
// starts empty, so tests on seeded rows seed first and then call `loadSuppliers`; writes and a
// user switch refresh the list without that call.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// The payload is JSON text held inside a JSON row, so it needs a second parse before its fields
// can be read or compared.
Json payloadOf(const Json& queueRow) {
    return Json::parse(queueRow["payload_json"].get<std::string>());
}

SupplierModel supplier(const char* id, const char* name, const char* phone, std::optional<QString> gstin,
                       double balance) {
    SupplierModel s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromLatin1(name);
    s.phone = QString::fromLatin1(phone);
    s.gstin = std::move(gstin);
    s.outstandingBalance = balance;
    return s;
}

QStringList namesOf(const QList<SupplierModel>& suppliers) {
    QStringList names;
    for (const SupplierModel& s : suppliers)
        names << s.name;
    return names;
}

// Written straight into the table, so the queue stays empty.
void seedShop() {
    // Names, cases and values are chosen for the tests: insertion order differs from the expected
    // list order, one GSTIN is lower case, and one supplier has neither GSTIN nor balance.
    for (const SupplierModel& s :
         {supplier("s-alpha", "Alpha Pharma", "0221234", QStringLiteral("27AAPFU0939F1ZV"), 1200.5),
          supplier("s-beta", "beta distributors", "0805555", std::nullopt, 0),
          supplier("s-gamma", "Gamma Meds", "0111111", QStringLiteral("29abcde1234f1z5"), 300.25)})
        store().insertRow(QStringLiteral("suppliers"), s.toMap());
}

} // namespace

class TestSuppliers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row, so rows, queue entries, dropped
    // tables and triggers never carry over.
    void init() { _temp = std::make_unique<TempStore>(); }
    // Each provider is a local of its test function, so it is gone before the store is torn down
    // here.
    void cleanup() { _temp.reset(); }

    void loadAnnouncesAroundTheRead();
    void loadFailureKeepsTheList();
    void filter_data();
    void filter();
    void totalIgnoresSearch();
    void addUpdateDeleteQueueAndReload();
    void failedWriteDoesNotReload();
    void deletingSupplierKeepsItsLedger();
    void backdatedPaymentReachesLedgerAndList();
    void userSwitchDropsThePreviousUsersList();

private:
    std::unique_ptr<TempStore> _temp;
};

void TestSuppliers::loadAnnouncesAroundTheRead() {
    seedShop();
    SupplierProvider provider;
    // Construction alone reads nothing, even though the rows are already in the table.
    QVERIFY(provider.suppliers().isEmpty());

    QList<bool> loadingAtEachAnnouncement;
    QList<int> sizeAtEachAnnouncement;
    connect(&provider, &SupplierProvider::changed, this, [&] {
        loadingAtEachAnnouncement << provider.isLoading();
        sizeAtEachAnnouncement << int(provider.suppliers().size());
    });
    provider.loadSuppliers();

    // The first announcement comes before the read, with the old list still in place (0 rows), and
    // the second after it (3 rows). The extra parentheses stop the macro from splitting the braces
    // at their commas.
    QCOMPARE(loadingAtEachAnnouncement, (QList<bool>{true, false}));
    QCOMPARE(sizeAtEachAnnouncement, (QList<int>{0, 3}));
    // Capitals sort before small letters, so "Gamma Meds" precedes "beta distributors".
    QCOMPARE(namesOf(provider.suppliers()), (QStringList{"Alpha Pharma", "Gamma Meds", "beta distributors"}));
}

void TestSuppliers::loadFailureKeepsTheList() {
    seedShop();
    SupplierProvider provider;
    provider.loadSuppliers();
    // With the table gone the next read must throw, while the provider still holds the three
    // suppliers from the first load.
    store().database().exec("DROP TABLE suppliers");

    QList<bool> loadingAtEachAnnouncement;
    connect(&provider, &SupplierProvider::changed, this,
            [&] { loadingAtEachAnnouncement << provider.isLoading(); });
    QVERIFY_THROWS_EXCEPTION(StorageError, provider.loadSuppliers());

    // The loading flag must drop and be announced even when the read throws, or listeners would go
    // on showing a load in progress.
    QCOMPARE(loadingAtEachAnnouncement, (QList<bool>{true, false}));
    QCOMPARE(provider.suppliers().size(), 3);
}

void TestSuppliers::filter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no filter") << "" << QStringList{"Alpha Pharma", "Gamma Meds", "beta distributors"};
    QTest::newRow("trimmed, upper case") << "  BETA " << QStringList{"beta distributors"};
    QTest::newRow("name in lower case") << "pharma" << QStringList{"Alpha Pharma"};
    QTest::newRow("phone digits") << "0805" << QStringList{"beta distributors"};
    QTest::newRow("upper-case GSTIN by lower-case text") << "aapfu" << QStringList{"Alpha Pharma"};
    QTest::newRow("lower-case GSTIN by upper-case text") << "ABCDE" << QStringList{"Gamma Meds"};
    // Both GSTINs contain the text once case is ignored: "...F1ZV" and "...f1z5".
    QTest::newRow("GSTIN of both") << "1z" << QStringList{"Alpha Pharma", "Gamma Meds"};
    // "beta distributors" has no GSTIN: found by name and phone only, and never by this text.
    QTest::newRow("supplier without GSTIN") << "zv" << QStringList{"Alpha Pharma"};
    QTest::newRow("no match") << "xyz" << QStringList{};
}

void TestSuppliers::filter() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);

    seedShop();
    SupplierProvider provider;
    provider.loadSuppliers();
    QSignalSpy changed(&provider, &SupplierProvider::changed);
    provider.setSearchQuery(search);

    QCOMPARE(changed.count(), 1);
    // Only the outer spaces go; the case is kept, so "  BETA " is stored as "BETA" although it
    // matches "beta distributors".
    QCOMPARE(provider.searchQuery(), search.trimmed());
    QCOMPARE(namesOf(provider.filteredSuppliers()), expected);
}

void TestSuppliers::totalIgnoresSearch() {
    seedShop();
    SupplierProvider provider;
    provider.loadSuppliers();
    const double expected = 1200.5 + 300.25 + 0; // list order, no rounding
    QCOMPARE(provider.totalOutstandingPayables(), expected);
    provider.setSearchQuery(QStringLiteral("beta"));
    QCOMPARE(provider.filteredSuppliers().size(), 1);
    // The search leaves only the supplier with a zero balance, so a total over the filtered list
    // would be 0 instead of 1500.75.
    QCOMPARE(provider.totalOutstandingPayables(), expected);
}

void TestSuppliers::addUpdateDeleteQueueAndReload() {
    SupplierProvider provider;
    QSignalSpy changed(&provider, &SupplierProvider::changed);

    SupplierModel shree = supplier("s-shree", "Shree Distributors", "0224000000", std::nullopt, 0);
    provider.addSupplier(shree);
    QCOMPARE(changed.count(), 1); // one announcement per write: the store's change notice
    QCOMPARE(namesOf(provider.suppliers()), QStringList{"Shree Distributors"});

    shree.gstin = QStringLiteral("27AAACS1234A1Z5");
    provider.updateSupplier(shree);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(provider.suppliers()[0].gstin.value_or(QString()), QStringLiteral("27AAACS1234A1Z5"));

    provider.deleteSupplier(shree.id);
    QCOMPARE(changed.count(), 3);
    QVERIFY(provider.suppliers().isEmpty());

    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 3);
    const QStringList operations{"INSERT", "UPDATE", "DELETE"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(text(queue[i]["entity_type"]), QStringLiteral("supplier"));
        QCOMPARE(text(queue[i]["entity_id"]), shree.id);
        QCOMPARE(text(queue[i]["operation"]), operations[i]);
    }
    // An update queues the whole row, while a delete queues nothing but the id.
    QVERIFY(payloadOf(queue[1]) == shree.toMap());
    QCOMPARE(QString::fromStdString(payloadOf(queue[2]).dump()), QStringLiteral("{\"id\":\"s-shree\"}"));
}

void TestSuppliers::failedWriteDoesNotReload() {
    seedShop();
    SupplierProvider provider;
    provider.loadSuppliers();
    // The trigger blocks only deletes; reads still work, so the exception comes from the write
    // itself.
    store().database().exec("CREATE TRIGGER t BEFORE DELETE ON suppliers "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    QSignalSpy changed(&provider, &SupplierProvider::changed);

    QVERIFY_THROWS_EXCEPTION(StorageError, provider.deleteSupplier(QStringLiteral("s-alpha")));
    // The row is still in the table, so a reload would also give three suppliers; only the count
    // shows that none was announced.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(provider.suppliers().size(), 3);
}

void TestSuppliers::deletingSupplierKeepsItsLedger() {
    seedShop();
    Clock::setNowForTesting(at("2025-03-15T12:00:00.000"));
    SupplierProvider provider;
    provider.loadSuppliers();
    provider.makeSupplierPayment(provider.suppliers()[0], 200, QStringLiteral("Bank Transfer"), QString());

    provider.deleteSupplier(QStringLiteral("s-alpha"));

    QCOMPARE(namesOf(provider.suppliers()), (QStringList{"Gamma Meds", "beta distributors"}));
    // The ledger is looked up by supplier id and keeps its own copy of the name, so it stays
    // readable after the supplier's row is gone. The balance is 1200.5 - 200 = 1000.5.
    const QList<LedgerEntryModel> ledger = provider.getSupplierLedger(QStringLiteral("s-alpha"));
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(ledger[0].partyName, QStringLiteral("Alpha Pharma"));
    QCOMPARE(ledger[0].balanceAfter, 1000.5);
}

void TestSuppliers::backdatedPaymentReachesLedgerAndList() {
    seedShop();
    const QDateTime now = at("2025-03-15T18:00:00.000");
    const QDateTime threeDaysBack = at("2025-03-12T10:30:00.000");
    Clock::setNowForTesting(now);
    SupplierProvider provider;
    provider.loadSuppliers();
    QSignalSpy changed(&provider, &SupplierProvider::changed);

    provider.makeSupplierPayment(provider.suppliers()[1], 500, QStringLiteral("Cheque"),
                                 QStringLiteral("chq 11"), threeDaysBack);

    // One payment queues two rows but is announced once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.suppliers()[1].name, QStringLiteral("Gamma Meds"));
    // The balance stops at zero instead of going to -199.75, while the ledger entry below keeps
    // the full 500.
    QCOMPARE(provider.suppliers()[1].outstandingBalance, 0.0); // 300.25 owed, 500 paid
    QCOMPARE(provider.totalOutstandingPayables(), 1200.5);

    const QList<LedgerEntryModel> ledger = provider.getSupplierLedger(QStringLiteral("s-gamma"));
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(ledger[0].transactionType, QStringLiteral("debit"));
    QCOMPARE(ledger[0].referenceType, QStringLiteral("payment_out"));
    QCOMPARE(ledger[0].amount, 500.0);
    QCOMPARE(ledger[0].createdAt, threeDaysBack);
    // The expected number comes from the fixed clock and has no zero padding: 1742061600000 %
    // 100000, for that time in UTC, gives "VOUCH-0".
    QCOMPARE(ledger[0].referenceId.value_or(QString()),
             QStringLiteral("VOUCH-%1").arg(now.toMSecsSinceEpoch() % 100000));

    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 2);
    // The first queued row carries the payment's own date, not the clock's; the second carries the
    // supplier's new balance.
    QCOMPARE(text(queue[0]["created_at"]), QStringLiteral("2025-03-12T10:30:00.000"));
    QCOMPARE(payloadOf(queue[1])["outstanding_balance"].get<double>(), 0.0);
}

void TestSuppliers::userSwitchDropsThePreviousUsersList() {
    seedShop();
    SupplierProvider provider;
    provider.setSearchQuery(QStringLiteral("alpha"));
    provider.loadSuppliers();
    QSignalSpy changed(&provider, &SupplierProvider::changed);

    // Nothing is called on the provider here: it follows the store's switch by itself, dropping
    // the list but keeping the search text.
    store().switchUser(QStringLiteral("second-user"));

    QVERIFY(provider.suppliers().isEmpty());
    QCOMPARE(provider.totalOutstandingPayables(), 0.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.searchQuery(), QStringLiteral("alpha"));
}

// No test needs a window, so the program runs without a GUI application. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
