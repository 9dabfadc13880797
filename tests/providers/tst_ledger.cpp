// LedgerProvider: the day book figures and the expense writes.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/LedgerProvider.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

const char* const kNow = "2025-03-15T14:30:00.000";

// A ledger row as another writer (a sale, a purchase) leaves it; createdAt null writes SQL NULL.
void addEntry(const QString& id, const QString& referenceType, const QString& paymentMode, double amount,
              const Json& createdAt) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["party_type"] =
        referenceType == QLatin1String("purchase") || referenceType == QLatin1String("payment_out")
            ? "supplier"
            : "customer";
    row["party_id"] = "party";
    row["party_name"] = "Party";
    row["transaction_type"] =
        referenceType == QLatin1String("sale") || referenceType == QLatin1String("payment_out") ? "debit"
                                                                                                : "credit";
    row["amount"] = amount;
    row["reference_type"] = referenceType.toStdString();
    row["reference_id"] = nullptr;
    row["payment_mode"] = paymentMode.toStdString();
    row["notes"] = nullptr;
    row["balance_after"] = 0.0;
    row["created_at"] = createdAt;
    store().insertRow(QStringLiteral("ledger_entries"), row);
}

// A sale at the counter on `when` (the bill's date), paid in full unless it went on credit.
void addSale(const QString& id, const QString& paymentMode, double total, const QString& when) {
    InvoiceModel invoice;
    invoice.id = id;
    invoice.invoiceNumber = QStringLiteral("INV-") + id;
    invoice.totalAmount = total;
    invoice.paymentMode = paymentMode;
    const bool credit = paymentMode == QLatin1String("Credit (Khata)");
    invoice.paidAmount = credit ? 0 : total;
    invoice.dueAmount = credit ? total : 0;
    invoice.createdAt = invoice.updatedAt = at(when.toLatin1().constData());
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
}

ExpenseModel expense(const char* id, double amount, const char* date, const char* createdAt = kNow) {
    ExpenseModel e;
    e.id = QString::fromLatin1(id);
    e.category = QStringLiteral("Shop Rent");
    e.title = QStringLiteral("March rent");
    e.amount = amount;
    e.date = at(date);
    e.createdAt = at(createdAt);
    return e;
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _temp = std::make_unique<TempStore>();
        Clock::setNowForTesting(at(kNow));
    }
    void cleanup() { _temp.reset(); }

    void emptyBookIsZero();
    void paymentsAndExpenseOfTheDay();
    void whatCountsToday_data();
    void whatCountsToday();
    void figuresFollowTheClockWithoutReload();
    void listsAreOrdered();
    void counterSalesByPaymentMode();
    void ledgerIsReadAPageAtATime();
    void expenseWritesQueueAndReload();
    void failedExpenseWriteDoesNotReload();
    void loadFailure_data();
    void loadFailure();
    void userSwitchDropsThePreviousUsersBook();

private:
    std::unique_ptr<TempStore> _temp;
};

void TestLedger::emptyBookIsZero() {
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), 0.0);
    QCOMPARE(ledger.dayCashOut(), 0.0);
    QCOMPARE(ledger.netDayCashflow(), 0.0);
    QCOMPARE(ledger.activeDay(), at(kNow));
}

void TestLedger::paymentsAndExpenseOfTheDay() {
    CustomerModel meera;
    meera.id = QStringLiteral("c-1");
    meera.name = QStringLiteral("Meera");
    meera.phone = QStringLiteral("1");
    meera.outstandingBalance = 800;
    store().insertRow(QStringLiteral("customers"), meera.toMap());
    SupplierModel shree;
    shree.id = QStringLiteral("s-1");
    shree.name = QStringLiteral("Shree");
    shree.phone = QStringLiteral("2");
    shree.outstandingBalance = 5000;
    store().insertRow(QStringLiteral("suppliers"), shree.toMap());
    Clock::setNowForTesting(at("2025-03-15T09:00:00.000"));
    store().recordPartyPayment("c-1", "Meera", "customer", 300, "Cash", {});
    Clock::setNowForTesting(at("2025-03-15T11:00:00.000"));
    store().recordPartyPayment("s-1", "Shree", "supplier", 1000, "UPI / QR", {});
    Clock::setNowForTesting(at(kNow));

    LedgerProvider ledger;
    ledger.addExpense(expense("e-1", 200, "2025-03-15T08:00:00.000"));

    QCOMPARE(ledger.dayEntries().size(), 2);
    QCOMPARE(ledger.dayExpenses().size(), 1);
    QCOMPARE(ledger.dayCashIn(), 300.0);
    QCOMPARE(ledger.dayCashOut(), 1200.0);
    QCOMPARE(ledger.netDayCashflow(), -900.0);
}

void TestLedger::whatCountsToday_data() {
    QTest::addColumn<QString>("kind"); // an "entry", an "expense" or a counter "sale"
    QTest::addColumn<QString>("referenceType");
    QTest::addColumn<QString>("paymentMode");
    QTest::addColumn<QString>("when");    // entry created_at, expense date; "null" for SQL NULL
    QTest::addColumn<QString>("created"); // expense created_at
    QTest::addColumn<double>("cashIn");
    QTest::addColumn<double>("cashOut");

    const auto entry = [](const char* name, const char* reference, const char* mode, const char* when,
                          double in, double out) {
        QTest::newRow(name) << "entry" << reference << mode << when << "" << in << out;
    };
    entry("payment in, first moment of the day", "payment_in", "Cash", "2025-03-15T00:00:00.000", 450, 0);
    entry("payment in, last moment of yesterday", "payment_in", "Cash", "2025-03-14T23:59:59.999", 0, 0);
    entry("payment in by UPI counts as cash in", "payment_in", "UPI / QR", "2025-03-15T10:00:00.000", 450, 0);
    // Sales count through their invoices (below); a sale's ledger entry is a due, not money.
    entry("ledger entry of a sale", "sale", "Cash", "2025-03-15T10:00:00.000", 0, 0);
    entry("credit sale's entry", "sale", "Credit (Khata)", "2025-03-15T10:00:00.000", 0, 0);
    entry("unpaid purchase", "purchase", "Cash", "2025-03-15T10:00:00.000", 0, 0);
    entry("payment out", "payment_out", "Cheque", "2025-03-15T23:59:59.999", 0, 450);
    entry("payment out dated yesterday", "payment_out", "Cash", "2025-03-14T18:00:00.000", 0, 0);
    entry("same day of another month", "payment_in", "Cash", "2025-02-15T10:00:00.000", 0, 0);
    entry("same day of another year", "payment_out", "Cash", "2024-03-15T10:00:00.000", 0, 0);
    // An entry without a readable date belongs to no day, so it is no part of today's money.
    entry("unreadable created_at", "payment_in", "Cash", "15th March", 0, 0);
    entry("missing created_at", "payment_out", "Cash", "null", 0, 0);

    const auto sale = [](const char* name, const char* mode, const char* when, double in) {
        QTest::newRow(name) << "sale" << "" << mode << when << "" << in << 0.0;
    };
    sale("cash sale at the counter", "Cash", "2025-03-15T10:00:00.000", 450);
    sale("UPI sale", "UPI / QR", "2025-03-15T23:59:59.999", 450);
    sale("card sale", "Card / POS", "2025-03-15T00:00:00.000", 450);
    sale("credit sale takes no money", "Credit (Khata)", "2025-03-15T10:00:00.000", 0);
    sale("yesterday's cash sale", "Cash", "2025-03-14T22:00:00.000", 0);

    QTest::newRow("expense dated today, entered days ago") << "expense"
                                                           << ""
                                                           << "Cash"
                                                           << "2025-03-15T09:00:00.000"
                                                           << "2025-03-10T09:00:00.000" << 0.0 << 450.0;
    QTest::newRow("expense entered today, dated yesterday")
        << "expense"
        << ""
        << "Cash"
        << "2025-03-14T09:00:00.000" << kNow << 0.0 << 0.0;
}

void TestLedger::whatCountsToday() {
    QFETCH(QString, kind);
    QFETCH(QString, referenceType);
    QFETCH(QString, paymentMode);
    QFETCH(QString, when);
    QFETCH(QString, created);
    QFETCH(double, cashIn);
    QFETCH(double, cashOut);

    if (kind == QLatin1String("sale")) {
        addSale(QStringLiteral("inv-1"), paymentMode, 450, when);
    } else if (kind == QLatin1String("entry")) {
        addEntry(QStringLiteral("led-1"), referenceType, paymentMode, 450,
                 when == QLatin1String("null") ? Json(nullptr) : Json(when.toStdString()));
    } else {
        Json row = expense("e-1", 450, kNow).toMap();
        row["date"] = when.toStdString();
        row["created_at"] = created.toStdString();
        store().insertRow(QStringLiteral("expenses"), row);
    }

    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), cashIn);
    QCOMPARE(ledger.dayCashOut(), cashOut);
    QCOMPARE(ledger.netDayCashflow(), cashIn - cashOut);
}

void TestLedger::figuresFollowTheClockWithoutReload() {
    addEntry(QStringLiteral("led-1"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 300,
             "2025-03-15T10:00:00.000");
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), 300.0);

    Clock::setNowForTesting(at("2025-03-16T00:00:00.000"));
    QCOMPARE(ledger.activeDay(), at("2025-03-16T00:00:00.000"));
    QVERIFY(ledger.dayEntries().isEmpty());
    QCOMPARE(ledger.dayCashIn(), 0.0);
    QCOMPARE(ledger.ledgerEntries().size(), 1);

    // What was dated ahead at the load counts on its own day, still without a reload.
    Clock::setNowForTesting(at(kNow));
    addEntry(QStringLiteral("led-2"), QStringLiteral("payment_out"), QStringLiteral("Cash"), 75,
             "2025-03-17T09:00:00.000");
    addSale(QStringLiteral("inv-1"), QStringLiteral("Cash"), 40, QStringLiteral("2025-03-17T11:00:00.000"));
    store().insertExpense(expense("e-1", 25, "2025-03-17T08:00:00.000"));
    ledger.loadLedgerData();
    Clock::setNowForTesting(at("2025-03-17T12:00:00.000"));
    QCOMPARE(ledger.dayEntries().size(), 1);
    QCOMPARE(ledger.dayCashIn(), 40.0);
    QCOMPARE(ledger.dayCashOut(), 100.0);
}

void TestLedger::listsAreOrdered() {
    addEntry(QStringLiteral("led-old"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 1,
             "2025-03-01T10:00:00.000");
    addEntry(QStringLiteral("led-new"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 2,
             "2025-03-15T10:00:00.000");
    addEntry(QStringLiteral("led-mid"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 3,
             "2025-03-10T10:00:00.000");
    store().insertExpense(expense("e-mid", 1, "2025-03-10T10:00:00.000"));
    store().insertExpense(expense("e-new", 1, "2025-03-15T10:00:00.000", "2025-01-01T00:00:00.000"));
    store().insertExpense(expense("e-old", 1, "2025-02-01T10:00:00.000"));

    LedgerProvider ledger;
    ledger.loadLedgerData();
    QStringList entryIds, expenseIds;
    for (const LedgerEntryModel& e : ledger.ledgerEntries())
        entryIds << e.id;
    for (const ExpenseModel& e : ledger.expenses())
        expenseIds << e.id;
    QCOMPARE(entryIds, (QStringList{"led-new", "led-mid", "led-old"}));
    QCOMPARE(expenseIds, (QStringList{"e-new", "e-mid", "e-old"})); // by date, not by entry time
}

void TestLedger::counterSalesByPaymentMode() {
    addSale(QStringLiteral("s1"), QStringLiteral("Cash"), 218, QStringLiteral("2025-03-15T09:10:00.000"));
    addSale(QStringLiteral("s2"), QStringLiteral("UPI / QR"), 90.5, QStringLiteral("2025-03-15T10:00:00.000"));
    addSale(QStringLiteral("s3"), QStringLiteral("Cash"), 32, QStringLiteral("2025-03-15T13:00:00.000"));
    addSale(QStringLiteral("s4"), QStringLiteral("Credit (Khata)"), 500, QStringLiteral("2025-03-15T13:05:00.000"));
    addSale(QStringLiteral("s5"), QStringLiteral("Card / POS"), 1000, QStringLiteral("2025-03-14T19:00:00.000"));
    addEntry(QStringLiteral("led-1"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 300,
             "2025-03-15T11:00:00.000");
    addEntry(QStringLiteral("led-2"), QStringLiteral("payment_out"), QStringLiteral("Cheque"), 120,
             "2025-03-15T12:00:00.000");
    store().insertExpense(expense("e-1", 60, "2025-03-15T08:00:00.000"));

    LedgerProvider ledger;
    for (int load = 0; load < 2; ++load) { // a reload gives the same figures, not twice them
        ledger.loadLedgerData();
        const QList<std::pair<QString, double>> expected{{QStringLiteral("Cash"), 250.0},
                                                         {QStringLiteral("UPI / QR"), 90.5}};
        QCOMPARE(ledger.dayCounterSales(), expected);
        QCOMPARE(ledger.dayReceipts(), 300.0);
        QCOMPARE(ledger.dayCashIn(), 640.5);
        QCOMPARE(ledger.daySupplierPayments(), 120.0);
        QCOMPARE(ledger.dayCashOut(), 180.0);
        QCOMPARE(ledger.netDayCashflow(), 460.5);
    }
}

void TestLedger::ledgerIsReadAPageAtATime() {
    // 250 entries over five days, many sharing a moment, and one without a date (it comes last).
    for (int i = 0; i < 249; ++i)
        addEntry(QStringLiteral("led-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("payment_in"),
                 QStringLiteral("Cash"), 1,
                 QStringLiteral("2025-03-%1T10:00:00.000").arg(11 + i % 5).toStdString());
    addEntry(QStringLiteral("led-undated"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 1, nullptr);
    QStringList expected;
    for (const Json& row : rows("SELECT id FROM ledger_entries ORDER BY created_at IS NULL, created_at DESC, id DESC"))
        expected << text(row["id"]);

    LedgerProvider ledger;
    for (int round = 0; round < 2; ++round) { // a reload starts again from the newest page
        ledger.loadLedgerData();
        QCOMPARE(ledger.ledgerEntries().size(), LedgerProvider::kPageSize);
        QVERIFY(ledger.hasMoreEntries());
        QSignalSpy changed(&ledger, &LedgerProvider::changed);
        while (ledger.hasMoreEntries())
            ledger.loadMoreEntries();
        QCOMPARE(changed.count(), 2);
        QStringList ids;
        for (const LedgerEntryModel& entry : ledger.ledgerEntries())
            ids << entry.id;
        QCOMPARE(ids, expected);
        ledger.loadMoreEntries(); // nothing left: no change
        QCOMPARE(ledger.ledgerEntries().size(), 250);
    }
}

void TestLedger::expenseWritesQueueAndReload() {
    LedgerProvider ledger;
    QSignalSpy changed(&ledger, &LedgerProvider::changed);

    ExpenseModel tea = expense("e-tea", 120, "2025-03-15T16:00:00.000");
    tea.category = QStringLiteral("Tea & Refreshments");
    tea.title = QStringLiteral("Tea for staff");
    ledger.addExpense(tea);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ledger.expenses().size(), 1);
    QCOMPARE(ledger.dayCashOut(), 120.0);

    ExpenseModel::Changes changes;
    changes.amount = 150.0;
    changes.paymentMode = QStringLiteral("UPI / QR");
    changes.date = at("2025-03-14T16:00:00.000");
    const ExpenseModel moved = tea.copyWith(changes);
    ledger.updateExpense(moved);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(ledger.expenses()[0].amount, 150.0);
    QCOMPARE(ledger.dayCashOut(), 0.0); // now dated yesterday

    ledger.deleteExpense(tea.id);
    QCOMPARE(changed.count(), 6);
    QVERIFY(ledger.expenses().isEmpty());

    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 3);
    const QStringList operations{"INSERT", "UPDATE", "DELETE"};
    const QList<Json> payloads{tea.toMap(), moved.toMap(), Json{{"id", "e-tea"}}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(text(queue[i]["entity_type"]), QStringLiteral("expense"));
        QCOMPARE(text(queue[i]["entity_id"]), QStringLiteral("e-tea"));
        QCOMPARE(text(queue[i]["operation"]), operations[i]);
        QCOMPARE(QString::fromStdString(queue[i]["payload_json"].get<std::string>()),
                 QString::fromStdString(payloads[i].dump()));
    }
}

void TestLedger::failedExpenseWriteDoesNotReload() {
    store().insertExpense(expense("e-1", 100, kNow));
    LedgerProvider ledger;
    QSignalSpy changed(&ledger, &LedgerProvider::changed);
    QVERIFY_THROWS_EXCEPTION(StorageError, ledger.addExpense(expense("e-1", 999, kNow)));
    QCOMPARE(changed.count(), 0);
    QVERIFY(ledger.expenses().isEmpty());
}

void TestLedger::loadFailure_data() {
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("entriesAfter");  // the entry list after the failed load
    QTest::addColumn<int>("expensesAfter"); // the expense list after the failed load

    // Nothing is replaced unless every read succeeded.
    QTest::newRow("expenses fail") << "expenses" << 1 << 1;
    QTest::newRow("entries fail") << "ledger_entries" << 1 << 1;
    QTest::newRow("sales fail") << "invoices" << 1 << 1;
}

void TestLedger::loadFailure() {
    QFETCH(QString, dropped);
    QFETCH(int, entriesAfter);
    QFETCH(int, expensesAfter);

    addEntry(QStringLiteral("led-1"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 300, kNow);
    store().insertExpense(expense("e-1", 100, kNow));
    LedgerProvider ledger;
    ledger.loadLedgerData();

    addEntry(QStringLiteral("led-2"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 50, kNow);
    store().database().exec(("DROP TABLE " + dropped).toStdString());
    QSignalSpy changed(&ledger, &LedgerProvider::changed);

    QVERIFY_THROWS_EXCEPTION(StorageError, ledger.loadLedgerData());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ledger.ledgerEntries().size(), entriesAfter);
    QCOMPARE(ledger.expenses().size(), expensesAfter);
}

void TestLedger::userSwitchDropsThePreviousUsersBook() {
    addEntry(QStringLiteral("led-1"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 300, kNow);
    store().insertExpense(expense("e-1", 100, kNow));
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QSignalSpy changed(&ledger, &LedgerProvider::changed);

    store().switchUser(QStringLiteral("second-user"));

    QVERIFY(ledger.ledgerEntries().isEmpty());
    QVERIFY(ledger.expenses().isEmpty());
    QCOMPARE(ledger.netDayCashflow(), 0.0);
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
