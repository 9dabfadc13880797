// The store under kill -9: a driver program records sales, purchases and payments into one file and
// is killed at random moments, round after round on the same file; after every kill the file must
// hold only whole writes, the stock and balances they add up to, and every write the driver saw
// committed. The kill moments come from a seed printed in the log (KESTORA_CRASH_SEED repeats one).
#include "data/database/DatabaseHelper.h"
#include "support/BatchStock.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRounds = 20;
// Long enough for hundreds of writes, short enough that every round ends in a kill mid-run.
constexpr int kLongestRunMs = 300;
// Start-up takes seconds under the sanitizers.
constexpr int kReadyWithinMs = 60000;

QString text(const Json& value) {
    return value.is_null() ? QString() : QString::fromStdString(value.get<std::string>());
}

bool same(double a, double b) {
    return std::abs(a - b) < 0.005;
}

// The ids the query returns, each described as "<what> <id>".
QStringList offenders(const QString& what, const std::string& sql) {
    QStringList found;
    for (const Json& row : rows(sql))
        found << what + QLatin1Char(' ') + text(row["id"]);
    return found;
}

// A small shop: pack sizes of 10, 15 and 1, two batches each, three customers and two suppliers,
// every balance at zero so the ledger alone explains it.
void seedShop() {
    const struct {
        const char* id;
        const char* name;
        int packSize;
    } medicines[] = {{"med-para", "Paracetamol 500", 10},
                     {"med-amox", "Amoxicillin 250", 15},
                     {"med-syrup", "Cough Syrup", 1},
                     {"med-cetz", "Cetirizine 10", 10}};
    for (const auto& m : medicines) {
        MedicineModel medicine;
        medicine.id = QString::fromLatin1(m.id);
        medicine.name = QString::fromLatin1(m.name);
        medicine.packSize = m.packSize;
        store().insertMedicine(medicine);
        for (int n = 1; n <= 2; ++n) {
            BatchModel batch;
            batch.medicineId = medicine.id;
            batch.batchNumber = QStringLiteral("%1-B%2").arg(medicine.id).arg(n);
            batch.expiryDate = QStringLiteral("06/2028");
            batch.purchaseRate = 40;
            batch.mrp = 70;
            batch.saleRate = 60;
            batch.stockQuantity = 25;
            store().insertBatch(batch);
        }
    }
    for (const char* name : {"Asha Verma", "Ravi Kumar", "Meera Iyer"}) {
        CustomerModel customer;
        customer.name = QString::fromLatin1(name);
        customer.phone =
            QStringLiteral("98450%1").arg(qHash(customer.name) % 100000, 5, 10, QLatin1Char('0'));
        store().insertCustomer(customer);
    }
    for (const char* name : {"Sai Pharma Distributors", "Medline Traders"}) {
        SupplierModel supplier;
        supplier.name = QString::fromLatin1(name);
        supplier.phone =
            QStringLiteral("0802233%1").arg(qHash(supplier.name) % 1000, 3, 10, QLatin1Char('0'));
        store().insertSupplier(supplier);
    }
}

// What the driver printed as committed before it died; a line cut by the kill is not counted.
struct Committed {
    QStringList invoices;
    QStringList purchases;
    QStringList payments;
};

Committed committedLines(const QByteArray& output) {
    Committed committed;
    const qsizetype end = output.lastIndexOf('\n');
    for (const QByteArray& line : output.left(end + 1).split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString id = text.section(QLatin1Char(' '), 1);
        if (text.startsWith(QLatin1String("invoice ")))
            committed.invoices << id;
        else if (text.startsWith(QLatin1String("purchase ")))
            committed.purchases << id;
        else if (text.startsWith(QLatin1String("payment ")))
            committed.payments << id;
    }
    return committed;
}

QStringList fileIsSound() {
    QStringList problems;
    const QList<Json> integrity = rows("PRAGMA integrity_check");
    if (integrity.size() != 1 || text(integrity[0].front()) != QLatin1String("ok")) {
        for (const Json& row : integrity)
            problems << QStringLiteral("integrity_check: %1").arg(QString::fromStdString(row.dump()));
    }
    for (const Json& row : rows("PRAGMA foreign_key_check"))
        problems << QStringLiteral("foreign key: %1").arg(QString::fromStdString(row.dump()));
    return problems;
}

// Every sale with all of its items, its queue row and, on credit, its ledger entry; nothing of a
// sale that is not there.
QStringList salesAreWhole() {
    return offenders(QStringLiteral("invoice without all of its items"),
                     "SELECT i.id FROM invoices i WHERE NOT EXISTS (SELECT 1 FROM invoice_items t WHERE "
                     "t.invoice_id = i.id) OR ABS((SELECT SUM(t.total_amount) FROM invoice_items t WHERE "
                     "t.invoice_id = i.id) - i.subtotal) > 0.005") +
           offenders(QStringLiteral("invoice without its queue row"),
                     "SELECT i.id FROM invoices i WHERE NOT EXISTS (SELECT 1 FROM sync_queue q WHERE "
                     "q.id = 'sync-inv-' || i.id AND q.entity_id = i.id)") +
           offenders(QStringLiteral("credit invoice without its ledger entry"),
                     "SELECT i.id FROM invoices i WHERE i.customer_id IS NOT NULL AND i.due_amount > 0 AND "
                     "NOT EXISTS (SELECT 1 FROM ledger_entries l WHERE l.id = 'led-' || i.id AND "
                     "l.party_id = i.customer_id AND ABS(l.amount - i.due_amount) <= 0.005)") +
           offenders(QStringLiteral("item of a missing invoice"),
                     "SELECT t.id FROM invoice_items t WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE "
                     "i.id = t.invoice_id)") +
           offenders(QStringLiteral("sale ledger entry of a missing invoice"),
                     "SELECT l.id FROM ledger_entries l WHERE l.reference_type = 'sale' AND NOT EXISTS "
                     "(SELECT 1 FROM invoices i WHERE 'led-' || i.id = l.id)") +
           offenders(QStringLiteral("queue row of a missing invoice"),
                     "SELECT q.id FROM sync_queue q WHERE q.entity_type = 'invoice' AND NOT EXISTS "
                     "(SELECT 1 FROM invoices i WHERE i.id = q.entity_id)");
}

QStringList purchasesAreWhole() {
    return offenders(QStringLiteral("purchase without all of its lines"),
                     "SELECT p.id FROM purchases p WHERE NOT EXISTS (SELECT 1 FROM purchase_items t WHERE "
                     "t.purchase_id = p.id) OR ABS((SELECT SUM(t.total_amount) FROM purchase_items t WHERE "
                     "t.purchase_id = p.id) - p.subtotal) > 0.005") +
           offenders(QStringLiteral("purchase without its queue row"),
                     "SELECT p.id FROM purchases p WHERE NOT EXISTS (SELECT 1 FROM sync_queue q WHERE "
                     "q.id = 'sync-pur-' || p.id AND q.entity_id = p.id)") +
           offenders(QStringLiteral("unpaid purchase without its ledger entry"),
                     "SELECT p.id FROM purchases p WHERE p.payment_status <> 'Paid' AND NOT EXISTS (SELECT 1 "
                     "FROM ledger_entries l WHERE l.id = 'led-pur-' || p.id AND l.party_id = p.supplier_id "
                     "AND ABS(l.amount - p.total_amount) <= 0.005)") +
           offenders(QStringLiteral("line of a missing purchase"),
                     "SELECT t.id FROM purchase_items t WHERE NOT EXISTS (SELECT 1 FROM purchases p WHERE "
                     "p.id = t.purchase_id)") +
           offenders(QStringLiteral("purchase ledger entry of a missing purchase"),
                     "SELECT l.id FROM ledger_entries l WHERE l.reference_type = 'purchase' AND NOT EXISTS "
                     "(SELECT 1 FROM purchases p WHERE 'led-pur-' || p.id = l.id)") +
           offenders(QStringLiteral("purchase line with no batch"),
                     "SELECT t.id FROM purchase_items t WHERE NOT EXISTS (SELECT 1 FROM batches b WHERE "
                     "b.medicine_id = t.medicine_id AND b.batch_number = t.batch_number)");
}

QStringList paymentsAreWhole() {
    return offenders(QStringLiteral("payment without its queue row"),
                     "SELECT l.id FROM ledger_entries l WHERE l.reference_type IN ('payment_in', "
                     "'payment_out') AND NOT EXISTS (SELECT 1 FROM sync_queue q WHERE q.id = 'sync-' || "
                     "l.id AND q.entity_id = l.id)");
}

// Each batch holds what it was seeded with, less what the stored sales took (a loose line its
// tablets, any other line whole packs), plus the packs the stored purchase lines brought in (a line
// goes to the oldest batch of its medicine with its batch number).
// A store that keeps no loose tablets opens a whole pack for every part of one a loose line takes.
QStringList stockAddsUp(const QHash<QString, qint64>& seeded) {
    const bool exact = storeKeepsLooseTablets();
    QHash<QString, qint64> taken;
    for (const Json& row : rows("SELECT t.batch_id AS id, t.unit, t.quantity, "
                                "MAX(COALESCE(m.pack_size, 10), 1) AS pack FROM invoice_items t "
                                "LEFT JOIN medicines m ON m.id = t.medicine_id")) {
        const qint64 quantity = row["quantity"].get<qint64>();
        const qint64 pack = row["pack"].get<qint64>();
        const bool loose = text(row["unit"]) == QLatin1String("Tablet");
        taken[text(row["id"])] += !loose  ? quantity * pack
                                  : exact ? quantity
                                          : (quantity + pack - 1) / pack * pack;
    }
    QHash<QString, qint64> added;
    for (const Json& row : rows("SELECT b.id, SUM(t.quantity + t.free_quantity) AS packs, "
                                "MAX(COALESCE(m.pack_size, 10), 1) AS pack FROM purchase_items t "
                                "JOIN batches b ON b.rowid = (SELECT MIN(x.rowid) FROM batches x WHERE "
                                "x.medicine_id = t.medicine_id AND x.batch_number = t.batch_number) "
                                "LEFT JOIN medicines m ON m.id = b.medicine_id GROUP BY b.id"))
        added[text(row["id"])] = row["packs"].get<qint64>() * row["pack"].get<qint64>();

    QStringList problems;
    for (const BatchStock& batch : batchStock()) {
        const qint64 expected = seeded.value(batch.id) - taken.take(batch.id) + added.value(batch.id);
        if (batch.tablets != expected)
            problems << QStringLiteral("batch %1 (%2) holds %3 tablets, its history gives %4")
                            .arg(batch.batchNumber, batch.id)
                            .arg(batch.tablets)
                            .arg(expected);
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        problems << QStringLiteral("sold from missing batch %1").arg(it.key());
    return problems;
}

// Replays one party's ledger in the order written: what it owes goes up by the entries that add to
// it and down by payments, never below zero. Each entry's balance and the party's balance must match.
QStringList balancesAddUp(const char* table, const char* partyType, const char* raises) {
    QStringList problems;
    for (const Json& party : rows(std::string("SELECT id, outstanding_balance FROM ") + table)) {
        const QString id = text(party["id"]);
        double balance = 0;
        for (const Json& entry :
             rows("SELECT id, transaction_type, amount, balance_after FROM ledger_entries "
                  "WHERE party_type = ? AND party_id = ? ORDER BY rowid",
                  {QString::fromLatin1(partyType), id})) {
            const double amount = entry["amount"].get<double>();
            balance = text(entry["transaction_type"]) == QLatin1String(raises)
                          ? balance + amount
                          : std::max(0.0, balance - amount);
            if (!same(entry["balance_after"].get<double>(), balance))
                problems << QStringLiteral("%1 entry %2 says %3 after it, the ledger gives %4")
                                .arg(QLatin1String(partyType), text(entry["id"]))
                                .arg(entry["balance_after"].get<double>())
                                .arg(balance);
        }
        const double stored =
            party["outstanding_balance"].is_null() ? 0 : party["outstanding_balance"].get<double>();
        if (!same(stored, balance))
            problems << QStringLiteral("%1 %2 owes %3, its ledger gives %4")
                            .arg(QLatin1String(partyType), id)
                            .arg(stored)
                            .arg(balance);
    }
    return problems;
}

QStringList missing(const QStringList& ids, const std::string& table) {
    QStringList lost;
    for (const QString& id : ids) {
        if (rows("SELECT id FROM " + table + " WHERE id = ?", {id}).isEmpty())
            lost << QStringLiteral("committed %1 row %2 is gone").arg(QString::fromStdString(table), id);
    }
    return lost;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLeavesOnlyWholeWrites();
};

void TestCrashSafety::killedAtRandomMomentsLeavesOnlyWholeWrites() {
    bool fixed = false;
    const quint32 seed = qEnvironmentVariable("KESTORA_CRASH_SEED").toUInt(&fixed);
    const quint32 used = fixed ? seed : QRandomGenerator::system()->generate();
    qInfo("Kill moments from seed %u (set KESTORA_CRASH_SEED=%u to repeat them)", used, used);
    QRandomGenerator moments(used);

    TempStore temp;
    seedShop();
    const QString file = store().databasePath();
    QHash<QString, qint64> seeded;
    for (const BatchStock& batch : batchStock())
        seeded.insert(batch.id, batch.tablets);
    const int seededQueue = static_cast<int>(queueRows().size());
    store().resetForTesting();

    Committed all;
    for (int round = 1; round <= kRounds; ++round) {
        QProcess driver;
        driver.start(QStringLiteral(KESTORA_STORE_CRASH_DRIVER), {file, QString::number(moments.generate())});
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.startsWith("ready\n") && driver.state() == QProcess::Running &&
               clock.elapsed() < kReadyWithinMs) {
            driver.waitForReadyRead(100);
            output += driver.readAllStandardOutput();
        }
        QVERIFY2(output.startsWith("ready\n"), driver.readAllStandardError().constData());

        // Keep reading while it runs, so a full pipe never holds it up.
        const int runMs = static_cast<int>(moments.bounded(kLongestRunMs));
        clock.restart();
        while (clock.elapsed() < runMs && driver.state() == QProcess::Running) {
            driver.waitForReadyRead(std::max(1, runMs - static_cast<int>(clock.elapsed())));
            output += driver.readAllStandardOutput();
        }
        QVERIFY2(driver.state() == QProcess::Running,
                 qPrintable(QStringLiteral("round %1: the driver stopped by itself: %2")
                                .arg(round)
                                .arg(QString::fromUtf8(driver.readAllStandardError()))));
        driver.kill(); // SIGKILL
        QVERIFY(driver.waitForFinished());
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
        output += driver.readAllStandardOutput();

        const Committed now = committedLines(output.mid(6));
        all.invoices += now.invoices;
        all.purchases += now.purchases;
        all.payments += now.payments;

        // Opened the way the program opens it after the crash.
        const QStringList problems =
            fileIsSound() + salesAreWhole() + purchasesAreWhole() + paymentsAreWhole() + stockAddsUp(seeded) +
            balancesAddUp("customers", "customer", "debit") +
            balancesAddUp("suppliers", "supplier", "credit") + missing(all.invoices, "invoices") +
            missing(all.purchases, "purchases") + missing(all.payments, "ledger_entries");
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("round %1, killed after %2 ms:\n  %3")
                                                    .arg(round)
                                                    .arg(runMs)
                                                    .arg(problems.join(QStringLiteral("\n  ")))));
        qInfo("round %d: killed after %d ms; %lld sales, %lld purchases, %lld payments committed so far",
              round, runMs, static_cast<long long>(all.invoices.size()),
              static_cast<long long>(all.purchases.size()), static_cast<long long>(all.payments.size()));
        store().resetForTesting();
    }
    // Without writes of every kind the rounds above proved nothing.
    QVERIFY(!all.invoices.isEmpty());
    QVERIFY(!all.purchases.isEmpty());
    QVERIFY(!all.payments.isEmpty());
    QVERIFY(static_cast<int>(queueRows().size()) > seededQueue);
    // Sales on credit and for cash, strips and loose tablets all happened.
    QVERIFY(!rows("SELECT id FROM invoices WHERE due_amount > 0").isEmpty());
    QVERIFY(!rows("SELECT id FROM invoices WHERE due_amount = 0").isEmpty());
    QVERIFY(!rows("SELECT id FROM invoice_items WHERE unit = 'Tablet'").isEmpty());
    QVERIFY(!rows("SELECT id FROM invoice_items WHERE unit = 'Strip'").isEmpty());
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
