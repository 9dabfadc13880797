/*
 * Builds purchase drafts in a PurchaseProvider and checks both the draft and what submitting it
 * writes to the database. The cases move from the amounts of one line, through draft totals and
 * editing, to refused, successful and interrupted submissions. Before every case init() sets up a
 * new store and a pinned clock, then inserts one medicine and one supplier owing 500, and later
 * assertions count on exactly that starting point. Where a submission has to fail, a Footprint
 * taken before is compared with one taken after, and the draft must survive unchanged.
 */
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/PurchaseProvider.h"
#include "support/PinnedNow.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// Returns the first column of the first row as an int, so the SQL has to yield a single number,
// such as a COUNT or a SUM that fits an int.
int countOf(const char* sql) {
    return store().database().execAndGet(sql).getInt();
}

// Everything a purchase can leave behind, to prove that nothing was left.
struct Footprint {
    // The stock sum and the balance are here because row counts alone would miss an update to an
    // existing batch or supplier.
    int purchases, lines, batches, stock, ledger, queue;
    double balance;
    // The defaulted comparison covers every member, with the balance compared exactly. That suits
    // a check for an untouched value, where no rounding should come in.
    bool operator==(const Footprint&) const = default;
};
Footprint footprint() {
    // The values fill the struct by position, so a new query must stand at the same place as its
    // member. SUM over an empty table gives NULL, which COALESCE turns into 0.
    return Footprint{countOf("SELECT COUNT(*) FROM purchases"),
                     countOf("SELECT COUNT(*) FROM purchase_items"),
                     countOf("SELECT COUNT(*) FROM batches"),
                     countOf("SELECT COALESCE(SUM(stock_quantity), 0) FROM batches"),
                     countOf("SELECT COUNT(*) FROM ledger_entries"),
                     countOf("SELECT COUNT(*) FROM sync_queue"),
                     store()
                         .database()
                         .execAndGet("SELECT COALESCE(SUM(outstanding_balance), 0) FROM suppliers")
                         .getDouble()};
}

// Expiry 11/27, MRP 90 and sale rate 80 are fixed here and asserted again in
// submitWorkedExample(), as are the default rate of 50 and GST of 12. Changing one of them means
// changing those expectations too.
PurchaseDraftItem line(const MedicineModel& medicine, const QString& batchNumber, int quantity, int free = 0,
                       double rate = 50, double gst = 12) {
    return PurchaseDraftItem{.medicine = medicine,
                             .batchNumber = batchNumber,
                             .expiryDate = "11/27",
                             .purchaseRate = rate,
                             .mrp = 90,
                             .saleRate = 80,
                             .gstPercent = gst,
                             .quantity = quantity,
                             .freeQuantity = free};
}

MedicineModel medicineNamed(const QString& name, const QString& genericName) {
    MedicineModel m;
    m.name = name;
    m.genericName = genericName;
    return m;
}

SupplierModel supplierOwing(double balance) {
    SupplierModel s;
    s.name = "Mahalaxmi Distributors";
    s.phone = "9800000000";
    s.outstandingBalance = balance;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the _data slots, which
// feed rows to the test of the same name. A failed QCOMPARE or QVERIFY returns from its slot, so
// later checks there don't run.
class TestPurchase : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and again for each data row. The clock is pinned here each
    // time because draftEditing() moves it, and it must be pinned before a provider is built,
    // since a new draft takes its invoice date from it.
    void init() {
        _store = std::make_unique<TempStore>();
        Clock::setNowForTesting(pinnedNow());
        _medicine = medicineNamed("Amoxyclav 625", "Amoxicillin");
        _supplier = supplierOwing(500);
        store().insertMedicine(_medicine);
        store().insertSupplier(_supplier);
    }
    // Runs after a failed test as well, so the store is released either way.
    void cleanup() { _store.reset(); }

    void lineAmounts_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("free");
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("gstAmount");
        QTest::addColumn<double>("total");
        // Only paid packs are charged: 10 x 50 = 500, 12 % of that is 60, total 560. The 2 free
        // packs add nothing. Each value must have its column's exact type, hence 50.0 and not 50.
        QTest::newRow("10 packs at 50.00, 12 %, 2 free") << 50.0 << 10 << 2 << 12.0 << 60.0 << 560.0;
        QTest::newRow("free packs only") << 50.0 << 0 << 3 << 12.0 << 0.0 << 0.0;
        QTest::newRow("no GST") << 12.5 << 4 << 0 << 0.0 << 0.0 << 50.0;
        // 3 x 33.33 = 99.99 and 5 % of it is 4.9995. The expected values keep all the decimals, so
        // rounding to paise inside the line amounts would fail this row.
        QTest::newRow("unrounded") << 33.33 << 3 << 0 << 5.0 << 99.99 * 0.05 << 99.99 + 99.99 * 0.05;
    }
    void lineAmounts() {
        QFETCH(double, rate);
        QFETCH(int, quantity);
        QFETCH(int, free);
        QFETCH(double, gst);
        QFETCH(double, gstAmount);
        QFETCH(double, total);
        const PurchaseDraftItem item = line(_medicine, "B1", quantity, free, rate, gst);
        QCOMPARE(item.gstAmount(), gstAmount);
        QCOMPARE(item.totalAmount(), total);
    }

    // The subtotals are 500, 100 and 0, and the taxes 60, 5 and 0, each at its own line's GST
    // rate. The third line has only free packs, so its rate of 70 and GST of 18 must not show in
    // the totals.
    void draftTotalsSumTheLines() {
        PurchaseProvider purchases;
        purchases.addDraftItem(line(_medicine, "B1", 10, 2, 50, 12));
        purchases.addDraftItem(line(_medicine, "B2", 4, 0, 25, 5));
        purchases.addDraftItem(line(_medicine, "B3", 0, 6, 70, 18));
        QCOMPARE(purchases.draftSubtotal(), 600.0);
        QCOMPARE(purchases.draftTaxAmount(), 65.0);
        QCOMPARE(purchases.draftTotalAmount(), 665.0);
    }

    void draftEditing() {
        PurchaseProvider purchases;
        QCOMPARE(purchases.paymentStatus(), QStringLiteral("Unpaid"));
        QCOMPARE(purchases.invoiceDate(), pinnedNow());
        QSignalSpy changed(&purchases, &PurchaseProvider::changed);

        purchases.addDraftItem(line(_medicine, "A", 1));
        purchases.addDraftItem(line(_medicine, "B", 2));
        purchases.addDraftItem(line(_medicine, "C", 3));
        const QList<PurchaseDraftItem> handedOut = purchases.draftItems();
        purchases.updateDraftItem(1, line(_medicine, "B2", 5));
        // Three additions and one update, with one signal each.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(handedOut.at(1).batchNumber, QStringLiteral("B")); // a copy handed out stays as it was

        // Index 3 is one past the last of the three lines. Bad indexes are ignored without an
        // exception or a signal, so the count stays at 4.
        for (int bad : {-1, 3, 99}) {
            purchases.updateDraftItem(bad, line(_medicine, "X", 9));
            purchases.removeDraftItem(bad);
        }
        QCOMPARE(changed.count(), 4);
        QCOMPARE(purchases.draftItems().size(), 3);

        purchases.removeDraftItem(0);
        QCOMPARE(changed.count(), 5);
        QCOMPARE(purchases.draftItems().size(), 2);
        QCOMPARE(purchases.draftItems().at(0).batchNumber, QStringLiteral("B2"));
        QCOMPARE(purchases.draftItems().at(0).quantity, 5);
        QCOMPARE(purchases.draftItems().at(1).batchNumber, QStringLiteral("C"));

        purchases.setSupplier(_supplier);
        const QDateTime invoiceDay(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
        purchases.setInvoiceInfo(" K-17 ", invoiceDay, "Paid", " cold chain ");
        // The draft keeps the text as typed, spaces included. Trimming shows up only in the
        // submitted purchase, as submitWorkedExample() checks.
        QCOMPARE(purchases.invoiceNumber(), QStringLiteral(" K-17 "));
        QCOMPARE(purchases.notes(), QStringLiteral(" cold chain "));
        QCOMPARE(purchases.invoiceDate(), invoiceDay);
        // setSupplier() and setInvoiceInfo() add one signal each to the 5 before, however many
        // fields the latter changes.
        QCOMPARE(changed.count(), 7);

        // Moving the clock an hour on shows that clearDraft() reads the time afresh and doesn't
        // restore the date the draft was created with.
        Clock::setNowForTesting(pinnedNow().addSecs(3600));
        purchases.clearDraft();
        QCOMPARE(changed.count(), 8);
        QVERIFY(!purchases.selectedSupplier());
        QCOMPARE(purchases.invoiceNumber(), QString());
        QCOMPARE(purchases.invoiceDate(), pinnedNow().addSecs(3600));
        QCOMPARE(purchases.paymentStatus(), QStringLiteral("Unpaid"));
        QCOMPARE(purchases.notes(), QString());
        QVERIFY(purchases.draftItems().isEmpty());
    }

    void validationStoresNothing_data() {
        QTest::addColumn<bool>("withSupplier");
        QTest::addColumn<QString>("invoiceNumber");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << false << "K-1" << true << "Please select a supplier";
        // Everything is missing in this row, so it fixes the order of the checks: the supplier is
        // reported first.
        QTest::newRow("no supplier comes first") << false << "" << false << "Please select a supplier";
        QTest::newRow("empty invoice number") << true << "" << true << "Please enter supplier invoice number";
        QTest::newRow("blank invoice number")
            << true << " \t " << true << "Please enter supplier invoice number";
        QTest::newRow("no lines") << true << "K-1" << false << "Please add at least one medicine item";
    }
    void validationStoresNothing() {
        QFETCH(bool, withSupplier);
        QFETCH(QString, invoiceNumber);
        QFETCH(bool, withLine);
        QFETCH(QString, message);
        PurchaseProvider purchases;
        if (withSupplier)
            purchases.setSupplier(_supplier);
        purchases.setInvoiceInfo(invoiceNumber, pinnedNow(), "Unpaid", "");
        if (withLine)
            purchases.addDraftItem(line(_medicine, "B1", 10));
        const Footprint before = footprint();
        // Attached after the draft is filled, so that only signals from submitPurchase() are
        // counted.
        QSignalSpy changed(&purchases, &PurchaseProvider::changed);

        try {
            purchases.submitPurchase();
            // QFAIL records the failure and returns from the slot, so a purchase that is wrongly
            // accepted never reaches the checks below.
            QFAIL("the purchase was accepted");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY(footprint() == before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(purchases.draftItems().size(), withLine ? 1 : 0);
        // For the blank row this expects " \t " back: the refusal leaves even the untrimmed text
        // in place.
        QCOMPARE(purchases.invoiceNumber(), invoiceNumber);
    }

    // Follows one purchase of 10 paid and 2 free packs at 50 with 12 % GST into the returned
    // model, the stored row, the batch and the supplier's balance.
    void submitWorkedExample() {
        PurchaseProvider purchases;
        purchases.setSupplier(_supplier);
        const QDateTime invoiceDay(QDate(2025, 3, 10), QTime(0, 0), Qt::LocalTime);
        purchases.setInvoiceInfo("  K-17  ", invoiceDay, "Unpaid", "");
        purchases.addDraftItem(line(_medicine, "AMX-01", 10, 2));
        QSignalSpy changed(&purchases, &PurchaseProvider::changed);

        const PurchaseModel purchase = purchases.submitPurchase();
        QCOMPARE(changed.count(), 1); // the cleared draft
        QVERIFY(purchases.draftItems().isEmpty());
        QVERIFY(!purchases.selectedSupplier());

        QCOMPARE(purchase.invoiceNumber, QStringLiteral("K-17"));
        QCOMPARE(purchase.subtotal, 500.0);
        QCOMPARE(purchase.taxAmount, 60.0);
        QCOMPARE(purchase.totalAmount, 560.0);
        QCOMPARE(purchase.items.size(), 1);

        SQLite::Statement stored(store().database(), "SELECT * FROM purchases");
        QVERIFY(stored.executeStep());
        const PurchaseModel read = PurchaseModel::fromMap(SqlRow::read(stored));
        QCOMPARE(read.id, purchase.id);
        QCOMPARE(read.supplierId, _supplier.id);
        QCOMPARE(read.supplierName, _supplier.name);
        QCOMPARE(read.invoiceNumber, QStringLiteral("K-17"));
        QCOMPARE(read.invoiceDate, invoiceDay);
        QCOMPARE(read.subtotal, 500.0);
        QCOMPARE(read.taxAmount, 60.0);
        QCOMPARE(read.discount, 0.0);
        QCOMPARE(read.totalAmount, 560.0);
        QCOMPARE(read.paymentStatus, QStringLiteral("Unpaid"));
        // The empty note given to the draft is read back as no value, not as an empty string.
        QVERIFY(!read.notes);
        QCOMPARE(read.createdAt, pinnedNow());

        const QList<BatchModel> batches = store().getBatchesForMedicine(_medicine.id);
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches[0].batchNumber, QStringLiteral("AMX-01"));
        // Free packs are not charged but do enter stock: 10 + 2 = 12.
        QCOMPARE(batches[0].stockQuantity, 12);
        QCOMPARE(batches[0].expiryDate, QStringLiteral("11/27"));
        QCOMPARE(batches[0].purchaseRate, 50.0);
        QCOMPARE(batches[0].mrp, 90.0);
        QCOMPARE(batches[0].saleRate, 80.0);
        QCOMPARE(batches[0].gstPercent, 12.0);
        QCOMPARE(batches[0].supplierId, std::optional<QString>(_supplier.id));
        // The unpaid total is added to what the supplier was already owed: 500 + 560 = 1060.
        QCOMPARE(store().getSuppliers().at(0).outstandingBalance, 1060.0);
    }

    // The third line's insert fails inside the transaction: nothing of the purchase remains and the
    // draft is still there to be corrected and saved again.
    void failurePartWayLeavesNoTrace() {
        // Shares its number with the first draft line, so the purchase meets a batch that already
        // exists as well as new ones.
        const BatchModel existing{.medicineId = _medicine.id,
                                  .batchNumber = "OLD",
                                  .expiryDate = "01/26",
                                  .purchaseRate = 40,
                                  .mrp = 60,
                                  .saleRate = 55,
                                  .stockQuantity = 5,
                                  .supplierId = std::nullopt,
                                  .medicineName = std::nullopt};
        store().insertBatch(existing);
        // The trigger counts the rows already stored for the same purchase, so the first two
        // inserts see 0 and 1 and pass, while the third sees 2 and aborts. RAISE(ABORT) undoes
        // just the failing statement, so the two earlier lines vanish only if the whole
        // transaction is rolled back.
        store().database().exec(
            "CREATE TRIGGER third_line BEFORE INSERT ON purchase_items WHEN (SELECT COUNT(*) FROM "
            "purchase_items "
            "WHERE purchase_id = NEW.purchase_id) >= 2 BEGIN SELECT RAISE(ABORT, 'disk says no'); END");

        PurchaseProvider purchases;
        purchases.setSupplier(_supplier);
        purchases.setInvoiceInfo("K-18", pinnedNow(), "Unpaid", "note");
        purchases.addDraftItem(line(_medicine, "OLD", 10, 1));
        purchases.addDraftItem(line(_medicine, "NEW", 5));
        purchases.addDraftItem(line(_medicine, "THIRD", 1));
        // Taken after the OLD batch is inserted, so its 5 packs belong to the baseline.
        const Footprint before = footprint();
        QSignalSpy changed(&purchases, &PurchaseProvider::changed);

        try {
            purchases.submitPurchase();
            QFAIL("the purchase was recorded");
        } catch (const StorageError& error) {
            QVERIFY(error.message().contains("disk says no"));
        }
        QVERIFY(footprint() == before);
        QCOMPARE(store().getBatchesForMedicine(_medicine.id).at(0).stockQuantity, 5);
        QCOMPARE(store().getSuppliers().at(0).outstandingBalance, 500.0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(purchases.draftItems().size(), 3);
        QCOMPARE(purchases.selectedSupplier()->id, _supplier.id);
        QCOMPARE(purchases.invoiceNumber(), QStringLiteral("K-18"));
        QCOMPARE(purchases.notes(), QStringLiteral("note"));

        // Once the fault is gone the same draft saves.
        store().database().exec("DROP TRIGGER third_line");
        purchases.submitPurchase();
        // Exactly 3 rows also shows that the failed attempt left none of its lines behind.
        QCOMPARE(countOf("SELECT COUNT(*) FROM purchase_items"), 3);
        // OLD, NEW and THIRD make three: the OLD line went into the existing batch and did not
        // create a second one with that number.
        QCOMPARE(store().getBatchesForMedicine(_medicine.id).size(), 3);
    }

private:
    // Empty until init() fills it, and replaced for each test so that rows from one don't reach
    // the next.
    std::unique_ptr<TempStore> _store;
    MedicineModel _medicine;
    SupplierModel _supplier;
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPurchase)
#include "tst_purchase.moc"
