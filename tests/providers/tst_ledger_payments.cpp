// The party payment transaction: balances, the ledger entry, its queue rows, and all-or-nothing.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/AccountStore.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// The get call throws when the value is null or not a string, so a comparison through this helper
// also proves that the column holds text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Rows come back in the order they were inserted, so entries[0] is the first payment even when
// several share one timestamp.
QList<Json> ledgerRows() {
    return rows("SELECT * FROM ledger_entries ORDER BY rowid");
}

// Keeps the order in which the object yields its keys. Callers compare the lists position by
// position, so a moved column counts as a difference just like a missing one.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// The exact columns of a ledger entry, in order. The stored row and the JSON payload in the queue
// are both held to this list, so adding, dropping or moving a column means changing it here too.
const QStringList kEntryKeys{"id",
                             "party_type",
                             "party_id",
                             "party_name",
                             "transaction_type",
                             "amount",
                             "reference_type",
                             "reference_id",
                             "payment_mode",
                             "notes",
                             "balance_after",
                             "created_at",
                             "balance_before"};

// Far from every clock value the tests set, so a payment that stamped the party's updated_at would
// be noticed.
const QDateTime kUpdatedLongAgo = at("2024-01-02T03:04:05.006");

// A customer or supplier row holding the given balance, last changed long ago. Written straight
// into the table so the queue starts empty.
void addParty(const QString& partyType, const QString& id, double balance) {
    // Only the exact text "customer" goes to the customers table; any other type makes a supplier.
    // Callers that pay with an odd type must therefore seed with the type they expect to be
    // written.
    if (partyType == QLatin1String("customer")) {
        CustomerModel customer;
        customer.id = id;
        // Differs from the names the tests pass to the payment, so a ledger entry that copied its
        // name from the party row would be caught.
        customer.name = QStringLiteral("Meera Iyer");
        customer.phone = QStringLiteral("9800011111");
        customer.outstandingBalance = balance;
        customer.createdAt = customer.updatedAt = kUpdatedLongAgo;
        store().insertRow(QStringLiteral("customers"), customer.toMap());
    } else {
        SupplierModel supplier;
        supplier.id = id;
        supplier.name = QStringLiteral("Shree Distributors");
        supplier.phone = QStringLiteral("0224000000");
        supplier.outstandingBalance = balance;
        supplier.createdAt = supplier.updatedAt = kUpdatedLongAgo;
        store().insertRow(QStringLiteral("suppliers"), supplier.toMap());
    }
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just once per function. Every row
// therefore starts with empty tables, which the exact row counts and fixed list indexes in the
// tests depend on.
class TestLedgerPayments : public QObject {
    Q_OBJECT

private slots:
    void init() { _temp = std::make_unique<TempStore>(); }
    // Also runs after a failed check, so one row's leftovers can't reach the next.
    void cleanup() { _temp.reset(); }

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row. The names have to stay paired.
    void paymentFollowsLedgerConventions_data();
    void paymentFollowsLedgerConventions();
    void referenceNumberIsLastFiveClockDigits_data();
    void referenceNumberIsLastFiveClockDigits();
    void unknownPartyStillGetsEntryAndQueueRow();
    void backdatedPaymentCarriesItsDate();
    void failingStatementLeavesNoTrace_data();
    void failingStatementLeavesNoTrace();
    void paymentsInSameMillisecondAllApply();
    void balanceBeforePayment_data();
    void balanceBeforePayment();
    void paymentsInQuickSuccessionBothApply();

private:
    // Holds a store only between init and cleanup; it is null the rest of the time.
    std::unique_ptr<TempStore> _temp;
};

// partyType is what the caller passes and writtenType is what must be recorded; they differ only
// in the last row. The balance column is the expected result, which stops at zero: opening 500
// less 200 gives 300, but 500 less 700 gives 0, not -200.
void TestLedgerPayments::paymentFollowsLedgerConventions_data() {
    QTest::addColumn<QString>("partyType");
    QTest::addColumn<QString>("table");
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("writtenType");
    QTest::addColumn<QString>("transactionType");
    QTest::addColumn<QString>("referenceType");
    QTest::addColumn<QString>("reference");

    const QString customer = QStringLiteral("customer");
    const QString supplier = QStringLiteral("supplier");
    const QString customers = QStringLiteral("customers");
    const QString suppliers = QStringLiteral("suppliers");
    QTest::newRow("customer pays part")
        << customer << customers << 500.0 << 200.0 << 300.0 << customer << "credit"
        << "payment_in"
        << "REC-12345";
    QTest::newRow("customer owes 500 pays 700")
        << customer << customers << 500.0 << 700.0 << 0.0 << customer << "credit"
        << "payment_in"
        << "REC-12345";
    // The fractions used here and below (.5, .25, .75) are exact in binary, so the subtraction
    // leaves no rounding residue. That matters for a zero result, because QCOMPARE's tolerance is
    // relative and shrinks to nothing at zero.
    QTest::newRow("customer pays exactly")
        << customer << customers << 125.5 << 125.5 << 0.0 << customer << "credit"
        << "payment_in"
        << "REC-12345";
    QTest::newRow("supplier paid part")
        << supplier << suppliers << 1000.0 << 400.25 << 599.75 << supplier << "debit"
        << "payment_out"
        << "VOUCH-12345";
    // 100 less 250 stops at 0 for suppliers as well, while the entry must still record the full
    // 250.
    QTest::newRow("supplier overpaid")
        << supplier << suppliers << 100.0 << 250.0 << 0.0 << supplier << "debit"
        << "payment_out"
        << "VOUCH-12345";
    // Anything that is not "customer" is paid out to a supplier and recorded as one.
    QTest::newRow("other party type")
        << QStringLiteral("Supplier") << suppliers << 300.0 << 100.0 << 200.0 << supplier << "debit"
        << "payment_out"
        << "VOUCH-12345";
}

// Makes one payment at a fixed time, then checks in turn the party row, the ledger entry, the
// returned model and the two queue rows. Later checks reuse values read earlier, such as the entry
// id and the party row.
void TestLedgerPayments::paymentFollowsLedgerConventions() {
    QFETCH(QString, partyType);
    QFETCH(QString, table);
    QFETCH(double, opening);
    QFETCH(double, amount);
    QFETCH(double, balance);
    QFETCH(QString, writtenType);
    QFETCH(QString, transactionType);
    QFETCH(QString, referenceType);
    QFETCH(QString, reference);

    // The first four characters matter: the id of the party's queue row is expected to end in
    // "-a1b2".
    const QString partyId = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001");
    // Seeded by writtenType, so the "Supplier" row finds its party in the suppliers table.
    addParty(writtenType, partyId, opening);
    // The last five digits, 12345, become the number in the expected REC- and VOUCH- references.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000012345);
    Clock::setNowForTesting(now);

    // No payment date is passed, so the entry must be dated by the clock.
    const LedgerEntryModel returned =
        AccountStore::recordPartyPayment(store(), partyId, QStringLiteral("Name As Passed"), partyType,
                                         amount, QStringLiteral("UPI / QR"), QString());

    // The balance moved and nothing else on the party changed.
    const Json party = store().rowById(table, partyId);
    QCOMPARE(party["outstanding_balance"].get<double>(), balance);
    // The balance changes without touching updated_at. Code that looks for changed parties by that
    // column won't see a payment; the queue row carries the news instead.
    QCOMPARE(text(party["updated_at"]), DateTimeText::write(kUpdatedLongAgo));

    const QList<Json> entries = ledgerRows();
    // A failed QCOMPARE returns from the test, so entries[0] below is reached only when the row
    // exists.
    QCOMPARE(entries.size(), 1);
    const Json& entry = entries[0];
    QCOMPARE(keysOf(entry), kEntryKeys);
    // "pay-" + the clock + a random part, so payments within one millisecond never collide.
    const QString entryId = text(entry["id"]);
    QVERIFY2(QRegularExpression(QStringLiteral("^pay-1700000012345-[0-9a-f]{8}$")).match(entryId).hasMatch(),
             qPrintable(entryId));
    QCOMPARE(text(entry["party_type"]), writtenType);
    QCOMPARE(text(entry["party_id"]), partyId);
    QCOMPARE(text(entry["party_name"]), QStringLiteral("Name As Passed"));
    QCOMPARE(text(entry["transaction_type"]), transactionType);
    // get<double>() would also accept an integer, so the stored type has to be checked separately:
    // 200 must stay 200.0.
    QVERIFY(entry["amount"].is_number_float());
    QCOMPARE(entry["amount"].get<double>(), amount); // as entered, even beyond the balance
    QCOMPARE(text(entry["reference_type"]), referenceType);
    QCOMPARE(text(entry["reference_id"]), reference);
    QCOMPARE(text(entry["payment_mode"]), QStringLiteral("UPI / QR"));
    QCOMPARE(text(entry["notes"]), QString()); // empty notes stay empty text, not null
    // The entry repeats the party's new balance, including the stop at zero.
    QCOMPARE(entry["balance_after"].get<double>(), balance);
    QCOMPARE(text(entry["created_at"]), DateTimeText::write(now));
    // What was owed before, as the voucher shows it, also when the payment was larger.
    QCOMPARE(entry["balance_before"].get<double>(), opening);
    // Adding the amount back to balance_after isn't enough after an overpayment: for 100 owed and
    // 250 paid it would give 0 + 250 = 250, where 100 is expected.
    QCOMPARE(AccountStore::balanceBeforePayment(store(), returned), opening);
    // The caller gets exactly what was stored (a voucher prints the stored reference).
    QVERIFY2(returned.toMap() == entry, (returned.toMap().dump() + "\n" + entry.dump()).c_str());

    // The entry's own queue row first, then the party as it now stands.
    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 2);
    // This id is derived from the entry's own, so it is unique whenever the entry id is.
    QCOMPARE(text(queue[0]["id"]), QStringLiteral("sync-") + entryId);
    QCOMPARE(text(queue[0]["entity_type"]), QStringLiteral("ledger_entry"));
    QCOMPARE(text(queue[0]["entity_id"]), entryId);
    QCOMPARE(text(queue[0]["operation"]), QStringLiteral("INSERT"));
    QCOMPARE(text(queue[0]["status"]), QStringLiteral("pending"));
    QCOMPARE(queue[0]["retry_count"].get<int>(), 0);
    QVERIFY(queue[0]["error_message"].is_null());
    QCOMPARE(text(queue[0]["created_at"]), DateTimeText::write(now));
    // The payload is JSON text inside a column and has to be parsed before it can be compared.
    const Json entryPayload = Json::parse(queue[0]["payload_json"].get<std::string>());
    QCOMPARE(keysOf(entryPayload), kEntryKeys);
    QVERIFY(entryPayload == entry);
    // The equality above treats 200 and 200.0 as the same number, so it can't show that the type
    // survived being written to text and parsed again.
    QVERIFY(entryPayload["amount"].is_number_float());

    QCOMPARE(text(queue[1]["entity_type"]), writtenType);
    QCOMPARE(text(queue[1]["entity_id"]), partyId);
    QCOMPARE(text(queue[1]["operation"]), QStringLiteral("UPDATE"));
    QVERIFY(text(queue[1]["id"]).startsWith(QStringLiteral("sync-1700000012345-")));
    QVERIFY(text(queue[1]["id"]).endsWith(QStringLiteral("-a1b2")));
    const Json partyPayload = Json::parse(queue[1]["payload_json"].get<std::string>());
    QCOMPARE(keysOf(partyPayload), keysOf(party));
    // The party row was read after the payment, so equality means the payload is a full copy
    // holding the new balance, with the old updated_at.
    QVERIFY(partyPayload == party);
}

// The number is the clock in milliseconds modulo 100000, written without padding: 1700000000042
// gives 42 and 1700000100000 gives 0.
void TestLedgerPayments::referenceNumberIsLastFiveClockDigits_data() {
    QTest::addColumn<QString>("partyType");
    QTest::addColumn<qint64>("millis");
    QTest::addColumn<QString>("reference");

    // The qint64 cast is needed because Qt Test insists that a value's type match its column
    // exactly, and the literal's own type varies by platform.
    QTest::newRow("receipt 12345") << "customer" << qint64(1700000012345) << "REC-12345";
    QTest::newRow("receipt 42, no leading zeros") << "customer" << qint64(1700000000042) << "REC-42";
    QTest::newRow("receipt 0") << "customer" << qint64(1700000100000) << "REC-0";
    QTest::newRow("voucher 99999") << "supplier" << qint64(1700000099999) << "VOUCH-99999";
    QTest::newRow("voucher 42") << "supplier" << qint64(1700000000042) << "VOUCH-42";
}

void TestLedgerPayments::referenceNumberIsLastFiveClockDigits() {
    QFETCH(QString, partyType);
    QFETCH(qint64, millis);
    QFETCH(QString, reference);

    addParty(partyType, QStringLiteral("p-1"), 100);
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(millis));
    store().recordPartyPayment(QStringLiteral("p-1"), QStringLiteral("P"), partyType, 10,
                               QStringLiteral("Cash"), QStringLiteral("n"));

    const QList<Json> entries = ledgerRows();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(text(entries[0]["reference_id"]), reference);
    // The id keeps the whole clock value. References repeat every 100 seconds, so only the id can
    // tell such payments apart.
    QVERIFY(text(entries[0]["id"]).startsWith(QStringLiteral("pay-%1-").arg(millis)));
}

// A payment for an id with no party row is accepted rather than refused. The known customer is
// there to show that no other row is changed in its place.
void TestLedgerPayments::unknownPartyStillGetsEntryAndQueueRow() {
    addParty(QStringLiteral("customer"), QStringLiteral("known"), 500);
    Clock::setNowForTesting(at("2025-03-15T10:00:00.000"));

    store().recordPartyPayment(QStringLiteral("ghost"), QStringLiteral("Nobody"), QStringLiteral("customer"),
                               80, QStringLiteral("Cash"), QStringLiteral("walk-in settles"));

    const QList<Json> entries = ledgerRows();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(text(entries[0]["party_id"]), QStringLiteral("ghost"));
    // With no balance to lower, the result is 0 and not -80.
    QCOMPARE(entries[0]["balance_after"].get<double>(), 0.0);
    QCOMPARE(entries[0]["amount"].get<double>(), 80.0);

    // Only the entry is queued: there is no party row to send, and none was made.
    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 1);
    QCOMPARE(text(queue[0]["entity_type"]), QStringLiteral("ledger_entry"));
    // One row means that just the known customer exists and none was created for the ghost id.
    QCOMPARE(rows("SELECT * FROM customers").size(), 1);
    QCOMPARE(store()
                 .rowById(QStringLiteral("customers"), QStringLiteral("known"))["outstanding_balance"]
                 .get<double>(),
             500.0);
}

// Two times are in play: the payment date goes on the entry and its queue row, while the clock
// supplies the id, the reference and the date of the party's queue row.
void TestLedgerPayments::backdatedPaymentCarriesItsDate() {
    addParty(QStringLiteral("supplier"), QStringLiteral("sup-1"), 5000);
    const QDateTime now = at("2025-03-15T18:20:00.000");
    const QDateTime paidOn = at("2025-03-12T11:45:30.250");
    Clock::setNowForTesting(now);

    store().recordPartyPayment(QStringLiteral("sup-1"), QStringLiteral("Shree"), QStringLiteral("supplier"),
                               2000, QStringLiteral("Cheque"), QStringLiteral("cheque 004512"), paidOn);

    const QList<Json> entries = ledgerRows();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(text(entries[0]["created_at"]), QStringLiteral("2025-03-12T11:45:30.250"));
    // The id and reference come from the clock, not from the payment date.
    QVERIFY(text(entries[0]["id"]).startsWith(QStringLiteral("pay-%1-").arg(now.toMSecsSinceEpoch())));
    QCOMPARE(text(entries[0]["reference_id"]),
             QStringLiteral("VOUCH-%1").arg(now.toMSecsSinceEpoch() % 100000));

    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 2);
    QCOMPARE(text(queue[0]["created_at"]), QStringLiteral("2025-03-12T11:45:30.250"));
    QCOMPARE(text(queue[1]["entity_type"]), QStringLiteral("supplier"));
    QCOMPARE(text(queue[1]["created_at"]), DateTimeText::write(now)); // queued now
    QCOMPARE(store()
                 .rowById(QStringLiteral("suppliers"), QStringLiteral("sup-1"))["outstanding_balance"]
                 .get<double>(),
             3000.0);
}

// Each row makes a different statement of the payment fail. RAISE(ABORT) undoes only the statement
// that hit it and leaves earlier ones in place, so a clean result needs the whole transaction
// rolled back.
void TestLedgerPayments::failingStatementLeavesNoTrace_data() {
    QTest::addColumn<QString>("partyType");
    QTest::addColumn<QString>("trigger");

    QTest::newRow("ledger insert fails") << "customer"
                                         << "CREATE TRIGGER t BEFORE INSERT ON ledger_entries "
                                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
    QTest::newRow("entry's queue row fails") << "supplier"
                                             << "CREATE TRIGGER t BEFORE INSERT ON sync_queue "
                                                "WHEN NEW.entity_type = 'ledger_entry' "
                                                "BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
    // The WHEN clause lets the entry's queue row through and stops the party's, which comes
    // second, so there is already work to undo.
    QTest::newRow("party's queue row fails") << "customer"
                                             << "CREATE TRIGGER t BEFORE INSERT ON sync_queue "
                                                "WHEN NEW.entity_type = 'customer' "
                                                "BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
    QTest::newRow("balance update fails") << "supplier"
                                          << "CREATE TRIGGER t BEFORE UPDATE ON suppliers "
                                             "BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
}

void TestLedgerPayments::failingStatementLeavesNoTrace() {
    QFETCH(QString, partyType);
    QFETCH(QString, trigger);

    addParty(partyType, QStringLiteral("party-1"), 900);
    const QString table =
        partyType == QLatin1String("customer") ? QStringLiteral("customers") : QStringLiteral("suppliers");
    // The whole row is kept, so a change to any column shows up, not just one to the balance.
    const Json before = store().rowById(table, QStringLiteral("party-1"));
    store().database().exec(trigger.toStdString());

    try {
        store().recordPartyPayment(QStringLiteral("party-1"), QStringLiteral("P"), partyType, 300,
                                   QStringLiteral("Cash"), QString());
        // QFAIL returns from the test, so a payment that wrongly succeeds never reaches the checks
        // below.
        QFAIL("the payment should have failed");
    } catch (const StorageError& error) {
        // The trigger's own text must come through in the message, which proves that the planned
        // fault was hit and not some other error.
        QVERIFY2(error.message().contains(QStringLiteral("disk says no")), qPrintable(error.message()));
    }

    QVERIFY(store().rowById(table, QStringLiteral("party-1")) == before);
    QCOMPARE(ledgerRows().size(), 0);
    QCOMPARE(queueRows().size(), 0);

    // The connection is usable again once the fault is gone.
    store().database().exec("DROP TRIGGER t");
    store().recordPartyPayment(QStringLiteral("party-1"), QStringLiteral("P"), partyType, 300,
                               QStringLiteral("Cash"), QString());
    // 900 less 300 is 600. Had the failed attempt kept its deduction, this would read 300.
    QCOMPARE(store().rowById(table, QStringLiteral("party-1"))["outstanding_balance"].get<double>(), 600.0);
}

// The clock stands still for all three payments, so nothing that relies on time alone can tell
// them apart.
void TestLedgerPayments::paymentsInSameMillisecondAllApply() {
    addParty(QStringLiteral("customer"), QStringLiteral("c-1"), 1000);
    addParty(QStringLiteral("supplier"), QStringLiteral("s-1"), 2000);
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(1700000012345));

    // A customer payment and a supplier payment in one millisecond, then the same customer again.
    const LedgerEntryModel first =
        AccountStore::recordPartyPayment(store(), QStringLiteral("c-1"), QStringLiteral("C"),
                                         QStringLiteral("customer"), 100, QStringLiteral("Cash"), {});
    const LedgerEntryModel second =
        AccountStore::recordPartyPayment(store(), QStringLiteral("s-1"), QStringLiteral("S"),
                                         QStringLiteral("supplier"), 700, QStringLiteral("Cash"), {});
    const LedgerEntryModel third =
        AccountStore::recordPartyPayment(store(), QStringLiteral("c-1"), QStringLiteral("C"),
                                         QStringLiteral("customer"), 250, QStringLiteral("Cash"), {});

    QCOMPARE(QSet<QString>({first.id, second.id, third.id}).size(), 3);
    // 1000 less 100 less 250: the second payment starts from the balance the first one left.
    QCOMPARE(store()
                 .rowById(QStringLiteral("customers"), QStringLiteral("c-1"))["outstanding_balance"]
                 .get<double>(),
             650.0);
    QCOMPARE(store()
                 .rowById(QStringLiteral("suppliers"), QStringLiteral("s-1"))["outstanding_balance"]
                 .get<double>(),
             1300.0);
    QCOMPARE(ledgerRows().size(), 3);
    // Two rows per payment. The customer is queued twice in the same millisecond, so the ids of
    // its queue rows must differ as well.
    QCOMPARE(queueRows().size(), 6);
}

// Payments run in order from the opening balance. With 1200 and two payments of 700, the balance
// goes 1200, 500, 0, so 500 was owed before the last one, although adding 700 back to 0 would
// suggest 700.
void TestLedgerPayments::balanceBeforePayment_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<QList<double>>("payments"); // the last one is judged
    QTest::addColumn<double>("before");

    QTest::newRow("leaves a balance") << 2000.0 << QList<double>{700} << 2000.0;
    QTest::newRow("owed 500, paid 700, after an earlier payment")
        << 1200.0 << QList<double>{700, 700} << 500.0;
    QTest::newRow("settles exactly after an earlier payment") << 1000.0 << QList<double>{400, 600} << 600.0;
    QTest::newRow("second payment to a settled account") << 300.0 << QList<double>{300, 50} << 0.0;
    // No earlier entry tells what was owed (an opening balance): the payment keeps it.
    QTest::newRow("settles on the first entry") << 500.0 << QList<double>{700} << 500.0;
}

// Both parties share the id "s-1" and are paid in turn. A lookup by id alone would find the
// customer's entry just before the supplier's, with a balance near 99999, so the party type has to
// be part of the search.
void TestLedgerPayments::balanceBeforePayment() {
    QFETCH(double, opening);
    QFETCH(QList<double>, payments);
    QFETCH(double, before);

    addParty(QStringLiteral("supplier"), QStringLiteral("s-1"), opening);
    addParty(QStringLiteral("customer"), QStringLiteral("s-1"), 99999); // same id, other kind of party
    LedgerEntryModel last;
    qint64 millis = 1700000000000;
    for (double amount : payments) {
        // Moves the clock on a second per round, so the supplier's entries have distinct times and
        // a definite order.
        Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(millis += 1000));
        store().recordPartyPayment(QStringLiteral("s-1"), QStringLiteral("C"), QStringLiteral("customer"), 1,
                                   QStringLiteral("Cash"), {});
        last = AccountStore::recordPartyPayment(store(), QStringLiteral("s-1"), QStringLiteral("S"),
                                                QStringLiteral("supplier"), amount,
                                                QStringLiteral("Bank Transfer"), {});
    }
    QCOMPARE(AccountStore::balanceBeforePayment(store(), last), before);
    // Read back from the store, the entry gives the same figure (a reprint agrees with the first print).
    const QList<LedgerEntryModel> stored =
        store().getLedgerEntries(QStringLiteral("supplier"), QStringLiteral("s-1"));
    // first() has to be the latest payment, so this also relies on getLedgerEntries returning the
    // newest first. In the 1200 row the oldest entry would give 1200, not 500.
    QCOMPARE(AccountStore::balanceBeforePayment(store(), stored.first()), before);
}

// The clock values are one millisecond apart and the balance goes 1000, 700, 500. A second payment
// working from the old balance would end at 800.
void TestLedgerPayments::paymentsInQuickSuccessionBothApply() {
    addParty(QStringLiteral("supplier"), QStringLiteral("s-1"), 1000);
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(1700000012345));
    store().recordPartyPayment(QStringLiteral("s-1"), QStringLiteral("S"), QStringLiteral("supplier"), 300,
                               QStringLiteral("Cash"), QString());
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(1700000012346));
    store().recordPartyPayment(QStringLiteral("s-1"), QStringLiteral("S"), QStringLiteral("supplier"), 200,
                               QStringLiteral("Cash"), QString());

    const QList<Json> entries = ledgerRows();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]["balance_after"].get<double>(), 700.0);
    QCOMPARE(entries[1]["balance_after"].get<double>(), 500.0);
    QCOMPARE(store()
                 .rowById(QStringLiteral("suppliers"), QStringLiteral("s-1"))["outstanding_balance"]
                 .get<double>(),
             500.0);
    // Each payment queues the supplier's balance as it stood after that payment.
    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 4);
    // The queue alternates entry and party, so the supplier's rows are at 1 and 3. The first must
    // still say 700 after the second payment, which shows that queued payloads aren't rewritten.
    QCOMPARE(Json::parse(queue[1]["payload_json"].get<std::string>())["outstanding_balance"].get<double>(),
             700.0);
    QCOMPARE(Json::parse(queue[3]["payload_json"].get<std::string>())["outstanding_balance"].get<double>(),
             500.0);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLedgerPayments)
#include "tst_ledger_payments.moc"
