// LedgerProvider: the day book figures, the expense writes, and how a loaded day book follows what
// others write to the store.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/AccountStore.h"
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

// Throws if the value is not a string, null included, so it suits columns that are known to hold
// text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// The present moment for each test until it moves the clock. The tests spell out 2025-03-15 as
// today in their dates, so changing this day means changing those rows as well.
const char* const kNow = "2025-03-15T14:30:00.000";

// A ledger row as another writer (a sale, a purchase) leaves it; createdAt null writes SQL NULL.
void addEntry(const QString& id, const QString& referenceType, const QString& paymentMode, double amount,
              const Json& createdAt) {
    // Built as a raw row rather than through LedgerEntryModel, so that created_at can be null or
    // text that is no date.
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["party_type"] =
        referenceType == QLatin1String("purchase") || referenceType == QLatin1String("payment_out")
            ? "supplier"
            : "customer";
    row["party_id"] = "party";
    row["party_name"] = "Party";
    // A sale and a payment out are debits; a payment in and a purchase are credits. The party type
    // above splits them differently: purchase and payment out belong to a supplier, the rest to a
    // customer.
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
    // Writes the invoice row alone, with no ledger entry, so a sale's money can reach the day's
    // figures only through the invoice.
    InvoiceModel invoice;
    invoice.id = id;
    invoice.invoiceNumber = QStringLiteral("INV-") + id;
    invoice.totalAmount = total;
    invoice.paymentMode = paymentMode;
    // A credit sale of 500 is stored as paid 0 and due 500; with another mode it is paid 500 and
    // due 0.
    const bool credit = paymentMode == QLatin1String("Credit (Khata)");
    invoice.paidAmount = credit ? 0 : total;
    invoice.dueAmount = credit ? total : 0;
    invoice.createdAt = invoice.updatedAt = at(when.toLatin1().constData());
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
}

// `date` is the day the expense belongs to and `createdAt` when it was entered. They are separate
// arguments because tests set them apart to show which one counts.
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

// One row of the whatCountsToday table written to the store (`n` tells the rows of a test apart):
// a counter sale, a ledger entry or an expense.
QString writeRow(const QString& kind, int n, const QString& referenceType, const QString& paymentMode,
                 const QString& when, const QString& created) {
    // Every kind carries the amount 450, so the table's expected figures are 450 or 0 whichever
    // kind a row uses. Any kind other than "sale" and "entry" is written as an expense. The id
    // returned is the one removeRow needs later.
    if (kind == QLatin1String("sale")) {
        const QString id = QStringLiteral("inv-%1").arg(n);
        addSale(id, paymentMode, 450, when);
        return id;
    }
    if (kind == QLatin1String("entry")) {
        const QString id = QStringLiteral("led-%1").arg(n);
        // The word "null" in the table stands for a missing date and becomes a JSON null here,
        // which addEntry stores as SQL NULL.
        addEntry(id, referenceType, paymentMode, 450,
                 when == QLatin1String("null") ? Json(nullptr) : Json(when.toStdString()));
        return id;
    }
    const QString id = QStringLiteral("e-%1").arg(n);
    // The model is filled with a valid date first; then id, date and created_at are overwritten in
    // the map, so the table's own texts reach the database as they stand.
    Json row = expense("e", 450, kNow).toMap();
    row["id"] = id.toStdString();
    row["date"] = when.toStdString();
    row["created_at"] = created.toStdString();
    store().insertRow(QStringLiteral("expenses"), row);
    return id;
}

// Deletes a row as any other writer of the store would: announced when the call ends.
void removeRow(const QString& table, const QString& id) {
    // Declared before the statement, so it is destroyed after it: the delete has run and the
    // statement is finalized by the time the call ends and the notice goes out.
    const DatabaseHelper::CallScope call;
    // The table name is joined in because SQLite cannot bind names; the id is bound as a value.
    SQLite::Statement remove(store().database(), "DELETE FROM " + table.toStdString() + " WHERE id = ?");
    remove.bind(1, id.toStdString());
    remove.exec();
}

// The customer "Meera" (id c-1) owing `balance`.
void addMeera(double balance) {
    // The balance is the starting point for balanceAfter on payments: owing 5000 and paying 300
    // leaves 4700.
    CustomerModel meera;
    meera.id = QStringLiteral("c-1");
    meera.name = QStringLiteral("Meera");
    meera.phone = QStringLiteral("1");
    meera.outstandingBalance = balance;
    store().insertRow(QStringLiteral("customers"), meera.toMap());
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which entries
// are there.
QStringList idsOf(const QList<LedgerEntryModel>& entries) {
    QStringList ids;
    for (const LedgerEntryModel& entry : entries)
        ids << entry.id;
    return ids;
}

QStringList idsOf(const QList<ExpenseModel>& expenses) {
    QStringList ids;
    for (const ExpenseModel& expense : expenses)
        ids << expense.id;
    return ids;
}

} // namespace

// Each test fills a fresh store through the helpers above, makes its own LedgerProvider and
// compares lists and figures with sums worked out by hand. Rows written before loadLedgerData()
// test the load; rows written after it must arrive through the store's notices. Which side of the
// load a write stands on therefore decides what the test proves, as does the point where a
// QSignalSpy is attached.
class TestLedger : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and data row, and sets the clock back to kNow after a test
    // that moved it.
    void init() {
        _temp = std::make_unique<TempStore>();
        Clock::setNowForTesting(at(kNow));
    }
    // The providers are locals of the test functions, so they are gone before the store is dropped
    // here.
    void cleanup() { _temp.reset(); }

    void emptyBookIsZero();
    void paymentsAndExpenseOfTheDay();
    void whatCountsToday_data();
    void whatCountsToday();
    // Uses the same table, so each case is tried both through a load and through notices; a row
    // added there is covered both ways.
    void whatCountsTodayFollowsTheStore_data() { whatCountsToday_data(); }
    void whatCountsTodayFollowsTheStore();
    void expensesFollowAnotherProvider();
    void entryListFollowsTheStoreWithinItsPages();
    void figuresFollowTheClockWithoutReload();
    void listsAreOrdered();
    void counterSalesByPaymentMode();
    void ledgerIsReadAPageAtATime();
    void expenseWritesQueueAndShowAtOnce();
    void failedExpenseWriteChangesNothing();
    void loadFailure_data();
    void loadFailure();
    void userSwitchDropsThePreviousUsersBook();

private:
    std::unique_ptr<TempStore> _temp;
};

// No rows at all must give plain zeros. The active day is the clock's full moment, 14:30 included,
// and not the midnight that starts the day.
void TestLedger::emptyBookIsZero() {
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), 0.0);
    QCOMPARE(ledger.dayCashOut(), 0.0);
    QCOMPARE(ledger.netDayCashflow(), 0.0);
    QCOMPARE(ledger.activeDay(), at(kNow));
}

void TestLedger::paymentsAndExpenseOfTheDay() {
    addMeera(800);
    SupplierModel shree;
    shree.id = QStringLiteral("s-1");
    shree.name = QStringLiteral("Shree");
    shree.phone = QStringLiteral("2");
    shree.outstandingBalance = 5000;
    store().insertRow(QStringLiteral("suppliers"), shree.toMap());
    // The payments are given no date of their own, so the clock is moved to the hour at which each
    // is taken and set back before the load.
    Clock::setNowForTesting(at("2025-03-15T09:00:00.000"));
    store().recordPartyPayment("c-1", "Meera", "customer", 300, "Cash", {});
    Clock::setNowForTesting(at("2025-03-15T11:00:00.000"));
    store().recordPartyPayment("s-1", "Shree", "supplier", 1000, "UPI / QR", {});
    Clock::setNowForTesting(at(kNow));

    LedgerProvider ledger;
    ledger.loadLedgerData();
    ledger.addExpense(expense("e-1", 200, "2025-03-15T08:00:00.000"));

    QCOMPARE(ledger.dayEntries().size(), 2);
    QCOMPARE(ledger.dayExpenses().size(), 1);
    QCOMPARE(ledger.dayCashIn(), 300.0);
    // 1000 paid to the supplier by UPI plus the expense of 200, which was added after the load.
    // Against 300 taken in, the day's net is 300 - 1200 = -900. The balances of 800 and 5000 play
    // no part.
    QCOMPARE(ledger.dayCashOut(), 1200.0);
    QCOMPARE(ledger.netDayCashflow(), -900.0);
}

// Each row is one record of 450 and the cash in and cash out it must give with the clock at kNow.
// The cases sit at the edges of the day, from 00:00:00.000 to 23:59:59.999, and on the same day
// number of another month and year, which a check of the day number alone would wrongly count.
void TestLedger::whatCountsToday_data() {
    QTest::addColumn<QString>("kind"); // an "entry", an "expense" or a counter "sale"
    QTest::addColumn<QString>("referenceType");
    QTest::addColumn<QString>("paymentMode");
    QTest::addColumn<QString>("when");    // entry created_at, expense date; "null" for SQL NULL
    QTest::addColumn<QString>("created"); // expense created_at
    QTest::addColumn<double>("cashIn");
    QTest::addColumn<double>("cashOut");

    // Ledger entries have no separate entry time, so `created` is passed empty; writeRow does not
    // use it for them.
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

    // Sales have no reference type and take no money out, so those columns are fixed and a row
    // states its mode, moment and cash in.
    const auto sale = [](const char* name, const char* mode, const char* when, double in) {
        QTest::newRow(name) << "sale"
                            << "" << mode << when << "" << in << 0.0;
    };
    sale("cash sale at the counter", "Cash", "2025-03-15T10:00:00.000", 450);
    sale("UPI sale", "UPI / QR", "2025-03-15T23:59:59.999", 450);
    sale("card sale", "Card / POS", "2025-03-15T00:00:00.000", 450);
    sale("credit sale takes no money", "Credit (Khata)", "2025-03-15T10:00:00.000", 0);
    sale("yesterday's cash sale", "Cash", "2025-03-14T22:00:00.000", 0);

    // This row and the next differ in which of the two times falls today. Counting by created_at
    // instead of date would get both wrong.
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

    // Written before the provider exists, so the load alone has to bring it in.
    writeRow(kind, 1, referenceType, paymentMode, when, created);

    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), cashIn);
    QCOMPARE(ledger.dayCashOut(), cashOut);
    QCOMPARE(ledger.netDayCashflow(), cashIn - cashOut);
}

void TestLedger::whatCountsTodayFollowsTheStore() {
    QFETCH(QString, kind);
    QFETCH(QString, referenceType);
    QFETCH(QString, paymentMode);
    QFETCH(QString, when);
    QFETCH(QString, created);
    QFETCH(double, cashIn);
    QFETCH(double, cashOut);

    // Loaded once over an empty book; every row after that arrives through the store's notices.
    LedgerProvider ledger;
    ledger.loadLedgerData();
    // Attached after the load, because a load sends changes of its own that would upset the counts
    // below.
    QSignalSpy changed(&ledger, &LedgerProvider::changed);
    const QString table = kind == QLatin1String("sale")    ? QStringLiteral("invoices")
                          : kind == QLatin1String("entry") ? QStringLiteral("ledger_entries")
                                                           : QStringLiteral("expenses");
    // Takes the number of rows now stored and expects that many times the figures of one: two cash
    // sales give 900 in. Plain == is enough, as these whole amounts are exact in a double. `step`
    // names the stage in a failure message.
    const auto check = [&](int rowsNow, const char* step) {
        QVERIFY2(ledger.dayCashIn() == cashIn * rowsNow, step);
        QVERIFY2(ledger.dayCashOut() == cashOut * rowsNow, step);
        QVERIFY2(ledger.netDayCashflow() == (cashIn - cashOut) * rowsNow, step);
        // Every entry and expense is listed, whatever its day; sales are no part of either list.
        QVERIFY2(ledger.ledgerEntries().size() == (table == QLatin1String("ledger_entries") ? rowsNow : 0),
                 step);
        QVERIFY2(ledger.expenses().size() == (table == QLatin1String("expenses") ? rowsNow : 0), step);
        // The total covers expenses of any day, so one dated yesterday adds 450 here while it adds
        // nothing to the day's cash out.
        QVERIFY2(ledger.totalExpenses() == (table == QLatin1String("expenses") ? 450.0 * rowsNow : 0.0),
                 step);
        // The day's own lists hold only what is dated today, whatever it did to the money.
        const bool today = when.startsWith(QLatin1String("2025-03-15"));
        QVERIFY2(ledger.dayEntries().size() ==
                     (table == QLatin1String("ledger_entries") && today ? rowsNow : 0),
                 step);
        QVERIFY2(ledger.dayExpenses().size() == (table == QLatin1String("expenses") && today ? rowsNow : 0),
                 step);
    };

    const QString first = writeRow(kind, 1, referenceType, paymentMode, when, created);
    // One change per written row, even for a row that leaves the day's money as it was, since it
    // may still belong in a list.
    QCOMPARE(changed.count(), 1);
    check(1, "after the first");
    // A failed QVERIFY2 inside the lambda returns from the lambda only. Without this check the
    // test would go on and report later failures that follow from the first.
    if (QTest::currentTestFailed())
        return;
    const QString second = writeRow(kind, 2, referenceType, paymentMode, when, created);
    QCOMPARE(changed.count(), 2);
    check(2, "after the second");
    if (QTest::currentTestFailed())
        return;
    // The second row stays, so the provider has to take out one row's share and cannot pass by
    // simply clearing its figures.
    removeRow(table, first);
    QCOMPARE(changed.count(), 3);
    check(1, "after the first was deleted");
    if (QTest::currentTestFailed())
        return;
    removeRow(table, second);
    QCOMPARE(changed.count(), 4);
    check(0, "after both were deleted");
}

void TestLedger::expensesFollowAnotherProvider() {
    store().insertExpense(expense("e-old", 10, "2025-03-01T10:00:00.000"));
    LedgerProvider shown;
    shown.loadLedgerData();
    QSignalSpy changed(&shown, &LedgerProvider::changed);
    // Written without a notice, as a restore writes: only a whole reload would bring it in.
    {
        // Holds back notices until the end of this block, so `shown` is not told about e-quiet.
        // Its 5 would appear in the totals below if the provider answered a notice by reading
        // everything again.
        const DatabaseHelper::BulkChange quiet;
        store().insertExpense(expense("e-quiet", 5, "2025-02-01T10:00:00.000"));
    }

    // The screen's own provider writes; it was never loaded, so it has nothing to follow.
    LedgerProvider writer;
    writer.addExpense(expense("e-rent", 300, "2025-03-15T09:00:00.000"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(idsOf(shown.expenses()), (QStringList{"e-rent", "e-old"}));
    // 10 for e-old and 300 for e-rent; a whole reload would give 315 with e-quiet. Only e-rent is
    // dated today, hence the 300 of cash out.
    QCOMPARE(shown.totalExpenses(), 310.0);
    QCOMPARE(shown.dayCashOut(), 300.0);

    // Dated 16:00, later than the clock's 14:30 but on the same day, so it counts at once and
    // stands above the rent.
    ExpenseModel tea = expense("e-tea", 40, "2025-03-15T16:00:00.000");
    writer.addExpense(tea);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(idsOf(shown.expenses()), (QStringList{"e-tea", "e-rent", "e-old"}));
    QCOMPARE(idsOf(shown.dayExpenses()), (QStringList{"e-tea", "e-rent"}));
    QCOMPARE(shown.totalExpenses(), 350.0);
    QCOMPARE(shown.dayCashOut(), 340.0);

    // Moved to an earlier day, it takes its place by date.
    ExpenseModel::Changes changes;
    changes.amount = 45.0;
    changes.date = at("2025-03-05T16:00:00.000");
    writer.updateExpense(tea.copyWith(changes));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(idsOf(shown.expenses()), (QStringList{"e-rent", "e-tea", "e-old"}));
    QCOMPARE(shown.expenses().at(1).amount, 45.0);
    // The old amount has to leave as the new one comes in: 350 - 40 + 45 = 355. The day loses the
    // 40 entirely, 340 - 40 = 300, because the expense now lies on 5 March.
    QCOMPARE(shown.totalExpenses(), 355.0);
    QCOMPARE(shown.dayCashOut(), 300.0);

    writer.deleteExpense(QStringLiteral("e-rent"));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(idsOf(shown.expenses()), (QStringList{"e-tea", "e-old"}));
    QVERIFY(shown.dayExpenses().isEmpty());
    // 355 - 300 leaves the 45 of e-tea and the 10 of e-old, neither of them dated today.
    QCOMPARE(shown.totalExpenses(), 55.0);
    QCOMPARE(shown.dayCashOut(), 0.0);
    // A provider that was never loaded keeps its list empty even after its own writes.
    QVERIFY(writer.expenses().isEmpty());
}

void TestLedger::entryListFollowsTheStoreWithinItsPages() {
    // One entry more than a page, over ten days before today: the oldest waits for the next page.
    for (int i = 0; i <= LedgerProvider::kPageSize; ++i)
        addEntry(
            QStringLiteral("led-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("payment_in"),
            QStringLiteral("Cash"), 1,
            QStringLiteral("2025-03-%1T10:00:00.000").arg(1 + i % 10, 2, 10, QLatin1Char('0')).toStdString());
    // The loop above runs to kPageSize inclusive, which makes one entry too many for a page. Ids
    // are padded to three digits so that text order equals number order, and led-000, on the
    // earliest day with the lowest id there, is the one left out.
    addMeera(5000);

    LedgerProvider shown;
    shown.loadLedgerData();
    QVERIFY(shown.hasMoreEntries());
    QSignalSpy changed(&shown, &LedgerProvider::changed);
    // Leaves the date out by default, and the payment is then dated by the clock.
    const auto pay = [](double amount, const std::optional<QDateTime>& date = std::nullopt) {
        return AccountStore::recordPartyPayment(store(), QStringLiteral("c-1"), QStringLiteral("Meera"),
                                                QStringLiteral("customer"), amount, QStringLiteral("Cash"),
                                                {}, date);
    };

    const LedgerEntryModel now = pay(300);
    QCOMPARE(changed.count(), 1);
    // The new entry goes on top and the oldest one held is not dropped to make room, so the list
    // is now longer than a page.
    QCOMPARE(shown.ledgerEntries().size(), LedgerProvider::kPageSize + 1);
    QCOMPARE(shown.ledgerEntries().first().id, now.id);
    QCOMPARE(shown.ledgerEntries().first().balanceAfter, 4700.0);
    QCOMPARE(idsOf(shown.dayEntries()), QStringList{now.id});
    QCOMPARE(shown.dayReceipts(), 300.0);

    // Later than the clock but still today: it goes above the first payment and its 200 joins the
    // day's receipts, 300 + 200 = 500.
    const LedgerEntryModel later = pay(200, at("2025-03-15T18:00:00.000"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(idsOf(shown.dayEntries()), (QStringList{later.id, now.id}));
    QCOMPARE(shown.ledgerEntries().first().id, later.id);
    QCOMPARE(shown.dayReceipts(), 500.0);

    // Dated back inside what is held: put in its place. Dated before it: left for its page.
    const LedgerEntryModel inside = pay(50, at("2025-03-05T12:00:00.000"));
    // Older than everything held, like led-000. Adding it at the end would leave a gap, since
    // led-000 belongs before it and has not been read yet.
    const LedgerEntryModel before = pay(25, at("2025-02-20T12:00:00.000"));
    // Both payments send a change, the one that was left out of the list included.
    QCOMPARE(changed.count(), 4);
    QStringList held;
    // The store's own order, without the two entries that wait for the next page, is what the held
    // list must equal.
    for (const Json& row : rows("SELECT id FROM ledger_entries WHERE id NOT IN ('led-000', ?) "
                                "ORDER BY created_at DESC, id DESC",
                                {before.id}))
        held << text(row["id"]);
    QCOMPARE(held.count(inside.id), 1);
    QCOMPARE(idsOf(shown.ledgerEntries()), held);
    QCOMPARE(shown.dayReceipts(), 500.0);

    // Deleting today's first payment takes its 300 out of the receipts and leaves the later 200.
    removeRow(QStringLiteral("ledger_entries"), now.id);
    QCOMPARE(changed.count(), 5);
    QCOMPARE(idsOf(shown.dayEntries()), QStringList{later.id});
    QCOMPARE(shown.dayReceipts(), 200.0);

    // Paged on to the end, the list is the store's order with every entry once.
    while (shown.hasMoreEntries())
        shown.loadMoreEntries();
    QStringList expected;
    for (const Json& row : rows("SELECT id FROM ledger_entries ORDER BY created_at DESC, id DESC"))
        expected << text(row["id"]);
    // Entries were added and one was deleted after the first page was read. An exact match shows
    // that paging still went on from the right place, with nothing skipped and nothing read twice.
    QCOMPARE(idsOf(shown.ledgerEntries()), expected);
    QCOMPARE(expected.count(before.id), 1);
}

void TestLedger::figuresFollowTheClockWithoutReload() {
    addEntry(QStringLiteral("led-1"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 300,
             "2025-03-15T10:00:00.000");
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QCOMPARE(ledger.dayCashIn(), 300.0);

    // Midnight exactly is already the new day. The figures are asked again with no load and no
    // notice in between, so they have to depend on the clock at the time of asking.
    Clock::setNowForTesting(at("2025-03-16T00:00:00.000"));
    QCOMPARE(ledger.activeDay(), at("2025-03-16T00:00:00.000"));
    QVERIFY(ledger.dayEntries().isEmpty());
    QCOMPARE(ledger.dayCashIn(), 0.0);
    // The entry has left the day's list but not the full one, which does not depend on the day.
    QCOMPARE(ledger.ledgerEntries().size(), 1);

    // What was dated ahead at the load counts on its own day, still without a reload.
    Clock::setNowForTesting(at(kNow));
    addEntry(QStringLiteral("led-2"), QStringLiteral("payment_out"), QStringLiteral("Cash"), 75,
             "2025-03-17T09:00:00.000");
    addSale(QStringLiteral("inv-1"), QStringLiteral("Cash"), 40, QStringLiteral("2025-03-17T11:00:00.000"));
    store().insertExpense(expense("e-1", 25, "2025-03-17T08:00:00.000"));
    // The clock is back on the 15th here, so at this load the three new rows lie two days ahead
    // and count for nothing yet.
    ledger.loadLedgerData();
    Clock::setNowForTesting(at("2025-03-17T12:00:00.000"));
    QCOMPARE(ledger.dayEntries().size(), 1);
    QCOMPARE(ledger.dayCashIn(), 40.0);
    // The payment out of 75 and the expense of 25. The 300 taken on the 15th is no part of this
    // day, so cash in is the sale of 40 alone.
    QCOMPARE(ledger.dayCashOut(), 100.0);
}

void TestLedger::listsAreOrdered() {
    // Written in the order old, new, mid, so neither the order of writing nor its reverse gives
    // the expected list.
    addEntry(QStringLiteral("led-old"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 1,
             "2025-03-01T10:00:00.000");
    addEntry(QStringLiteral("led-new"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 2,
             "2025-03-15T10:00:00.000");
    addEntry(QStringLiteral("led-mid"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 3,
             "2025-03-10T10:00:00.000");
    store().insertExpense(expense("e-mid", 1, "2025-03-10T10:00:00.000"));
    // The newest by date has the earliest entry time, so sorting by created_at would put it last
    // instead of first.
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
    // Two cash sales make one figure, 218 + 32 = 250, beside 90.5 by UPI. The credit sale of 500
    // brings no money and the card sale is yesterday's, so neither mode appears in the list at
    // all.
    addSale(QStringLiteral("s1"), QStringLiteral("Cash"), 218, QStringLiteral("2025-03-15T09:10:00.000"));
    addSale(QStringLiteral("s2"), QStringLiteral("UPI / QR"), 90.5,
            QStringLiteral("2025-03-15T10:00:00.000"));
    addSale(QStringLiteral("s3"), QStringLiteral("Cash"), 32, QStringLiteral("2025-03-15T13:00:00.000"));
    addSale(QStringLiteral("s4"), QStringLiteral("Credit (Khata)"), 500,
            QStringLiteral("2025-03-15T13:05:00.000"));
    addSale(QStringLiteral("s5"), QStringLiteral("Card / POS"), 1000,
            QStringLiteral("2025-03-14T19:00:00.000"));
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
        // Counter sales and receipts together: 250 + 90.5 + 300 = 640.5. Going out are 120 to the
        // supplier and 60 of expense, 180, which leaves 460.5.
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
    // A null created_at; with the 249 entries above this makes 250.
    addEntry(QStringLiteral("led-undated"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 1, nullptr);
    QStringList expected;
    // SQLite sorts the IS NULL test as 0 before 1, which puts the undated entry last. Each of the
    // five moments is shared by about fifty entries, so the id has to settle their order, or a
    // page border among them could repeat or lose some.
    for (const Json& row :
         rows("SELECT id FROM ledger_entries ORDER BY created_at IS NULL, created_at DESC, id DESC"))
        expected << text(row["id"]);

    LedgerProvider ledger;
    for (int round = 0; round < 2; ++round) { // a reload starts again from the newest page
        ledger.loadLedgerData();
        QCOMPARE(ledger.ledgerEntries().size(), LedgerProvider::kPageSize);
        QVERIFY(ledger.hasMoreEntries());
        // A new spy for each round, attached after the load, so it counts the further pages only.
        QSignalSpy changed(&ledger, &LedgerProvider::changed);
        while (ledger.hasMoreEntries())
            ledger.loadMoreEntries();
        // Two more pages bring in the rest, with one change for each.
        QCOMPARE(changed.count(), 2);
        QStringList ids;
        for (const LedgerEntryModel& entry : ledger.ledgerEntries())
            ids << entry.id;
        QCOMPARE(ids, expected);
        ledger.loadMoreEntries(); // nothing left: no change
        QCOMPARE(ledger.ledgerEntries().size(), 250);
    }
}

void TestLedger::expenseWritesQueueAndShowAtOnce() {
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QSignalSpy changed(&ledger, &LedgerProvider::changed);

    // Kept as a variable because the queue check at the end compares its map with the payload of
    // the insert.
    ExpenseModel tea = expense("e-tea", 120, "2025-03-15T16:00:00.000");
    tea.category = QStringLiteral("Tea & Refreshments");
    tea.title = QStringLiteral("Tea for staff");
    ledger.addExpense(tea);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ledger.expenses().size(), 1);
    QCOMPARE(ledger.dayCashOut(), 120.0);

    ExpenseModel::Changes changes;
    changes.amount = 150.0;
    changes.paymentMode = QStringLiteral("UPI / QR");
    changes.date = at("2025-03-14T16:00:00.000");
    // Same id with a new amount, mode and date, so the update replaces the listed expense instead
    // of adding a second one.
    const ExpenseModel moved = tea.copyWith(changes);
    ledger.updateExpense(moved);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ledger.expenses()[0].amount, 150.0);
    QCOMPARE(ledger.dayCashOut(), 0.0); // now dated yesterday

    ledger.deleteExpense(tea.id);
    QCOMPARE(changed.count(), 3);
    QVERIFY(ledger.expenses().isEmpty());

    // Each of the three writes must have queued one row, in the order in which they were made.
    const QList<Json> queue = queueRows();
    QCOMPARE(queue.size(), 3);
    const QStringList operations{"INSERT", "UPDATE", "DELETE"};
    // Insert and update carry the whole expense, a delete just its id. The dumped texts are
    // compared, so a missing key, an extra key or a number in another form would fail.
    const QList<Json> payloads{tea.toMap(), moved.toMap(), Json{{"id", "e-tea"}}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(text(queue[i]["entity_type"]), QStringLiteral("expense"));
        QCOMPARE(text(queue[i]["entity_id"]), QStringLiteral("e-tea"));
        QCOMPARE(text(queue[i]["operation"]), operations[i]);
        QCOMPARE(QString::fromStdString(queue[i]["payload_json"].get<std::string>()),
                 QString::fromStdString(payloads[i].dump()));
    }
}

void TestLedger::failedExpenseWriteChangesNothing() {
    store().insertExpense(expense("e-1", 100, kNow));
    LedgerProvider ledger;
    ledger.loadLedgerData();
    QSignalSpy changed(&ledger, &LedgerProvider::changed);
    // The id e-1 is already in the table, so the insert is refused. The error has to reach the
    // caller before the provider touches its list: the amount stays 100 and no change is sent.
    QVERIFY_THROWS_EXCEPTION(StorageError, ledger.addExpense(expense("e-1", 999, kNow)));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ledger.expenses().size(), 1);
    QCOMPARE(ledger.expenses().first().amount, 100.0);
    QCOMPARE(ledger.dayCashOut(), 100.0);
}

// Each row breaks one of the three tables a load reads. Whichever it is, both lists must keep the
// one item they had, even if other reads of that load went through.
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

    {
        // Unannounced, as a restore writes: only a load that replaced part of the lists shows it.
        const DatabaseHelper::BulkChange quiet;
        // Puts the store one entry ahead of the loaded list. If a failing load had already
        // replaced the entries, the list would show 2 instead of 1.
        addEntry(QStringLiteral("led-2"), QStringLiteral("payment_in"), QStringLiteral("Cash"), 50, kNow);
    }
    // With the table gone, the load's query on it fails. This goes straight to the database, and
    // the spy is attached after it so that only the failing load is counted.
    store().database().exec(("DROP TABLE " + dropped).toStdString());
    QSignalSpy changed(&ledger, &LedgerProvider::changed);

    QVERIFY_THROWS_EXCEPTION(StorageError, ledger.loadLedgerData());
    // A load that fails still sends two changes, although the lists stay as they were.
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

    // No load is called after the switch, so the provider has to drop the first user's rows by
    // itself. Its net was 300 - 100 = 200 before and must be 0 now, all announced in one change.
    store().switchUser(QStringLiteral("second-user"));

    QVERIFY(ledger.ledgerEntries().isEmpty());
    QVERIFY(ledger.expenses().isEmpty());
    QCOMPARE(ledger.netDayCashflow(), 0.0);
    QCOMPARE(changed.count(), 1);
}

// Starts a QCoreApplication without a GUI and runs the private slots as tests; those ending in
// _data only feed the test of the same name.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
