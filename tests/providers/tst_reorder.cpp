// The reorder list on a small shop with a hand-worked sales history: which medicines need ordering
// and how much, at two covers, and again after a purchase.
#include "data/database/DatabaseHelper.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/PurchaseItemModel.h"
#include "providers/ReorderList.h"
#include "support/PinnedNow.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QTest>

namespace {

// Builds a small shop in a temporary store and checks the rows ReorderList::build returns for it.
// The helpers write medicines, batches, past sales and past purchases straight into the store;
// seedShop combines them so that each medicine exercises a different reason to be on or off the
// list. The tests pin the clock, seed, build the list and compare it as text or by name. The
// expected figures depend on the pinned date and the seeded numbers together, so changing one
// means reworking the others.
void medicine(const char* id, const char* name, int minStock, int packSize = 10) {
    MedicineModel m;
    m.id = QString::fromLatin1(id);
    m.name = QString::fromLatin1(name);
    m.minStockAlert = minStock;
    m.packSize = packSize;
    store().insertMedicine(m);
}

void batch(const char* medicineId, const char* number, const char* expiry, int stock) {
    BatchModel b;
    b.medicineId = QString::fromLatin1(medicineId);
    b.batchNumber = QString::fromLatin1(number);
    b.expiryDate = QString::fromLatin1(expiry);
    // This rate doesn't reach the list's last purchase rate: medicines with a batch but no
    // recorded purchase are expected to show "-".
    b.purchaseRate = 10;
    b.mrp = 20;
    b.saleRate = 20;
    b.stockQuantity = stock;
    store().insertBatch(b);
}

// A sale of one line recorded at `when` (the store's rows as checkout writes them).
void sale(const char* when, const char* medicineId, int quantity, const char* unit = "Strip") {
    // Static, so numbers run on across data rows and tests instead of restarting with each new
    // store: INV-2025-0001, INV-2025-0002 and so on.
    static int number = 0;
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-%1").arg(++number, 4, 10, QLatin1Char('0'));
    invoice.createdAt = at(when);
    invoice.updatedAt = invoice.createdAt;
    invoice.subtotal = invoice.totalAmount = invoice.paidAmount = 20.0 * quantity;
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
    InvoiceItemModel item;
    item.invoiceId = invoice.id;
    item.medicineId = QString::fromLatin1(medicineId);
    // The id stands in for the name here, while the expected rows show names such as "Paracetamol
    // 500", so the list must take them from the medicine.
    item.medicineName = item.medicineId;
    item.batchId = QStringLiteral("any");
    item.batchNumber = QStringLiteral("B1");
    item.expiryDate = QStringLiteral("06/2027");
    item.quantity = quantity;
    item.unit = QString::fromLatin1(unit);
    item.unitPrice = item.mrp = 20;
    item.totalAmount = 20.0 * quantity;
    store().insertRow(QStringLiteral("invoice_items"), item.toMap());
}

// Purchase history alone: two of these for Paracetamol leave its expected stock at 8.
void bought(const char* supplierId, const char* supplierName, const char* invoiceDate, const char* medicineId,
            double rate) {
    addPastPurchase(QString::fromLatin1(supplierId), QString::fromLatin1(supplierName), at(invoiceDate),
                    QString::fromLatin1(medicineId), rate);
}

// Now is 14 March 2025, 10:00: the 30 days of sales run from 12 February, 10:00.
void seedShop() {
    medicine("med-para", "Paracetamol 500", 10);
    batch("med-para", "P-1", "06/2027", 8);
    batch("med-para", "P-0", "12/2024", 50);         // expired: not saleable
    sale("2025-02-01T11:00:00.000", "med-para", 50); // before the window
    sale("2025-03-01T11:00:00.000", "med-para", 28);
    sale("2025-03-10T11:00:00.000", "med-para", 20, "Tablet"); // 20 tablets of 10 a pack: 2 packs
    bought("sup-old", "Old Supplier", "2025-01-05T10:00:00.000", "med-para", 17);
    // The later of the two purchases, so this supplier and rate are expected. It lies before the
    // sales window, which shows that the window doesn't limit the last purchase.
    bought("sup-mehta", "Mehta Distributors", "2025-02-01T10:00:00.000", "med-para", 18.5);

    medicine("med-cetz", "Cetirizine 10", 5);
    batch("med-cetz", "C-1", "08/2026", 20);
    // 45 sold is 1.5 a day, so 20 in stock gives 20 / 1.5 = 13.33 days: listed at a cover of 15,
    // off the list at 7.
    for (const char* when : {"2025-02-20T10:00:00.000", "2025-03-01T10:00:00.000", "2025-03-13T18:00:00.000"})
        sale(when, "med-cetz", 15);

    medicine("med-amox", "Amoxicillin 250", 10);
    batch("med-amox", "A-1", "01/2025", 40); // only expired stock
    sale("2025-02-15T10:00:00.000", "med-amox", 3);
    sale("2025-03-05T10:00:00.000", "med-amox", 3);

    medicine("med-vitd", "Vitamin D3", 12);
    batch("med-vitd", "V-1", "12/2026", 5); // no sales at all

    medicine("med-dolo", "Dolo 650", 5);
    batch("med-dolo", "D-1", "12/2026", 100);
    sale("2025-03-01T10:00:00.000", "med-dolo", 30); // 100 days of cover

    // Must stay off the list: zero stock alone is no reason to order when the minimum is also 0
    // and nothing sells.
    medicine("med-zero", "Discontinued Syrup", 0, 1); // no minimum, no stock, no sales

    medicine("med-pan", "Pantoprazole 40", 0);
    batch("med-pan", "N-1", "12/2026", 15);
    sale("2025-03-02T10:00:00.000", "med-pan", 30); // exactly 15 days of cover
}

// One line of text per row, so a mismatch shows every field at once. Each arg fills the lowest
// marker left, so the calls must keep the marker order. A cover of "-" means no sales to average,
// unlike 0.00, which means sales but no stock.
QString describe(const ReorderRow& row) {
    return QStringLiteral("%1 stock %2 sold %3 cover %4 order %5 last %6 %7 %8")
        .arg(row.medicineName)
        .arg(row.stock)
        .arg(row.soldLast30Days)
        .arg(row.coverDays ? QString::number(*row.coverDays, 'f', 2) : QStringLiteral("-"))
        .arg(row.suggestedQuantity)
        .arg(row.lastSupplierName.value_or(QStringLiteral("-")))
        .arg(row.lastPurchaseRate ? QString::number(*row.lastPurchaseRate) : QStringLiteral("-"))
        .arg(row.lastPurchaseAt ? row.lastPurchaseAt->toString(Qt::ISODate) : QStringLiteral("-"));
}

} // namespace

class TestReorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void listMatchesTheHandWorkedRows_data();
    void listMatchesTheHandWorkedRows();
    void aPurchaseTakesAMedicineOffTheList();
};

void TestReorder::listMatchesTheHandWorkedRows_data() {
    QTest::addColumn<int>("cover");
    QTest::addColumn<QStringList>("expected");
    // avg = sold / 30; cover = stock / avg; order = ceil(avg x cover days + minimum - stock), at least 1.
    QTest::newRow("15 days")
        << 15
        << QStringList{
               "Amoxicillin 250 stock 0 sold 6 cover 0.00 order 13 last - - -",
               "Paracetamol 500 stock 8 sold 30 cover 8.00 order 17 last Mehta Distributors "
               "18.5 2025-02-01T10:00:00",
               "Cetirizine 10 stock 20 sold 45 cover 13.33 order 8 last - - -",
               "Pantoprazole 40 stock 15 sold 30 cover 15.00 order 1 last - - -",
               "Vitamin D3 stock 5 sold 0 cover - order 7 last - - -",
           };
    // Paracetamol's 8 days exceed 7, yet it stays because 8 in stock is under its minimum of 10;
    // it orders 7 + 10 - 8 = 9. Amoxicillin: 0.2 x 7 + 10 = 11.4, rounded up to 12.
    QTest::newRow("7 days")
        << 7
        << QStringList{
               "Amoxicillin 250 stock 0 sold 6 cover 0.00 order 12 last - - -",
               "Paracetamol 500 stock 8 sold 30 cover 8.00 order 9 last Mehta Distributors "
               "18.5 2025-02-01T10:00:00",
               "Vitamin D3 stock 5 sold 0 cover - order 7 last - - -",
           };
}

void TestReorder::listMatchesTheHandWorkedRows() {
    QFETCH(int, cover);
    QFETCH(QStringList, expected);
    TempStore temp;
    // Pinned before the list is built, since the sales window counts back from now; with the real
    // date the seeded sales would fall outside it.
    Clock::setNowForTesting(pinnedNow());
    seedShop();
    QStringList got;
    for (const ReorderRow& row : ReorderList::build(cover))
        got << describe(row);
    // Comparing whole lists also checks the order and that Dolo and the discontinued syrup are
    // absent.
    QCOMPARE(got, expected);
}

void TestReorder::aPurchaseTakesAMedicineOffTheList() {
    TempStore temp;
    Clock::setNowForTesting(pinnedNow());
    seedShop();
    // Fixes the starting point, so the missing row below can be put down to the purchase.
    QCOMPARE(ReorderList::build(15).size(), 5);
    // Ten packs of Vitamin D3 arrive: 15 in stock, above its minimum of 12, and nothing sells.
    PurchaseModel purchase;
    purchase.supplierId = QStringLiteral("sup-mehta");
    purchase.supplierName = QStringLiteral("Mehta Distributors");
    purchase.invoiceNumber = QStringLiteral("M-77");
    purchase.paymentStatus = QStringLiteral("Paid");
    PurchaseItemModel line;
    line.purchaseId = purchase.id;
    line.medicineId = QStringLiteral("med-vitd");
    line.medicineName = QStringLiteral("Vitamin D3");
    // A new batch number beside V-1, so the 15 in stock is the sum of two batches, 5 + 10.
    line.batchNumber = QStringLiteral("V-2");
    line.expiryDate = QStringLiteral("12/2027");
    line.purchaseRate = 40;
    line.mrp = line.saleRate = 60;
    line.quantity = 10;
    store().createPurchaseTransaction({line}, purchase);
    QStringList names;
    for (const ReorderRow& row : ReorderList::build(15))
        names << row.medicineName;
    // With no sales there is no cover to fall short of, so being above the minimum is enough to
    // drop Vitamin D3; the other four keep their order.
    QCOMPARE(names, (QStringList{"Amoxicillin 250", "Paracetamol 500", "Cetirizine 10", "Pantoprazole 40"}));
}

QTEST_GUILESS_MAIN(TestReorder)
#include "tst_reorder.moc"
