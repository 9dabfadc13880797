// The reorder list tab and the purchase orders made from it: picked rows become one order per
// supplier, numbered in their own series, printed as a PDF that reads back with its lines, and
// received into the purchase entry.
#include "components/common/BottomNotice.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/PurchaseProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/PurchaseOrdersDialog.h"
#include "screens/inventory/ReorderTab.h"
#include "screens/inventory/ReorderTableModel.h"
#include "services/SettingsService.h"
#include "support/AppHarness.h"
#include "support/PinnedNow.h"
#include "support/StoreRows.h"

#include <QBuffer>
#include <QComboBox>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Stores a medicine with one batch under an id chosen here, so the batch's stock is the medicine's
// whole stock. With a minimum of 10 and a stock of 4 it is 6 short, and that gap is what the tests
// expect as the suggested quantity.
void medicine(const char* id, const char* name, int minStock, int stock) {
    MedicineModel m;
    m.id = QString::fromLatin1(id);
    m.name = QString::fromLatin1(name);
    m.minStockAlert = minStock;
    BatchModel b;
    b.medicineId = m.id;
    b.batchNumber = QStringLiteral("B-") + m.id;
    b.expiryDate = QStringLiteral("12/2027");
    b.purchaseRate = 10;
    b.mrp = b.saleRate = 20;
    b.stockQuantity = stock;
    store().insertMedicineWithBatch(m, b);
}

void supplier(const char* id, const char* name) {
    SupplierModel s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromLatin1(name);
    s.phone = QStringLiteral("9000000001");
    store().insertSupplier(s);
}

// Records a purchase twenty days before the pinned time. This past purchase is what ties a
// medicine to a supplier: the medicine that gets none is later left out of the orders.
void bought(const char* supplierId, const char* supplierName, const char* medicineId, double rate) {
    addPastPurchase(QString::fromLatin1(supplierId), QString::fromLatin1(supplierName),
                    pinnedNow().addDays(-20), QString::fromLatin1(medicineId), rate);
}

// Reads back the text of all pages. The runs of white space that page layout leaves become single
// spaces, so a name and the quantity in the next column can be looked for as one phrase.
QString pdfText(const QByteArray& pdf) {
    // The document reads from this buffer, so the buffer is declared first and is destroyed after
    // it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // A PDF that does not load gives a marker text, so the later text checks fail and print it.
    if (document.status() != QPdfDocument::Status::Ready)
        return QStringLiteral("<unreadable>");
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + QLatin1Char('\n');
    return text.simplified();
}

} // namespace

// Qt Test runs init before each test and cleanup after it, so each test has its own application,
// store and order series, and can expect numbering to begin at 0001.
class TestReorderOrders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tabListsSortsAndFilters();
    void pickedRowsBecomeOneOrderPerSupplier();
    void receivingFillsThePurchaseEntry();

private:
    // The cast is unchecked: page 3 has to be the inventory screen, the same index that showTab
    // navigates to.
    InventoryScreen* inventory() { return static_cast<InventoryScreen*>(_app->root->shell()->page(3)); }
    ReorderTab* tab() { return inventory()->reorderTab(); }
    void showTab() {
        _app->root->shell()->navigate(3);
        inventory()->tabs()->setCurrentWidget(tab());
        QCoreApplication::processEvents();
    }
    // Gives null while no dialog hangs under the tab, so the tests use it to wait both for the
    // dialog to open and for it to be gone.
    PurchaseOrdersDialog* ordersDialog() { return tab()->findChild<PurchaseOrdersDialog*>(); }
    // Owns the window and all its screens; the pointers the helpers return are good only until it
    // is reset.
    std::unique_ptr<AppHarness> _app;
};

void TestReorderOrders::init() {
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidReorder1"), QStringLiteral("shop@example.com"), QStringLiteral("Shop")));
    // Pinned before the rows are stored and the window is shown, so the order numbers carry the
    // year 2025 whenever the test runs.
    Clock::setNowForTesting(pinnedNow());
    // Waits for the save to finish, because the shop name and licence number must be there when
    // the order's PDF is made.
    QCoro::waitFor(_app->get<SettingsService>().updateShopDetails(
        QStringLiteral("Sharma Medicals"), QStringLiteral("MG Road, Bengaluru"), QStringLiteral("9845012345"),
        {}, QStringLiteral("29ABCDE1234F1Z5"), QStringLiteral("KA-BLR-20B-4411"), {}));
    supplier("sup-mehta", "Mehta Distributors");
    supplier("sup-rk", "RK Pharma");
    // Every one under its minimum, none sold: the order is the minimum less the stock.
    medicine("med-para", "Paracetamol 500", 10, 4); // 6 from Mehta
    medicine("med-cetz", "Cetirizine 10", 10, 7);   // 3 from Mehta
    medicine("med-amox", "Amoxicillin 250", 20, 5); // 15 from RK
    medicine("med-vitd", "Vitamin D3", 5, 1);       // never bought: no supplier
    medicine("med-dolo", "Dolo 650", 5, 50);        // enough
    // The rate paid here comes back in the order: 18.5 is looked for as 18.50 in the PDF.
    bought("sup-mehta", "Mehta Distributors", "med-para", 18.5);
    bought("sup-mehta", "Mehta Distributors", "med-cetz", 9);
    bought("sup-rk", "RK Pharma", "med-amox", 42);
    _app->show();
}

// The application goes first, so whatever asks for the time while it closes still gets the pinned
// one.
void TestReorderOrders::cleanup() {
    _app.reset();
    Clock::setNowForTesting(std::nullopt);
}

void TestReorderOrders::tabListsSortsAndFilters() {
    showTab();
    // Four of the five medicines are listed; Dolo 650 has 50 in stock against a minimum of 5.
    QCOMPARE(inventory()->tabs()->tabText(2), QStringLiteral("Reorder List (4)"));
    QSortFilterProxyModel* view = tab()->view();
    // Reads through the proxy, so the values come in the order and with the filter the user sees.
    const auto column = [&](int c) {
        QStringList values;
        for (int row = 0; row < view->rowCount(); ++row)
            values << view->index(row, c).data().toString();
        return values;
    };
    auto* table = tab()->findChild<QTableView*>(QStringLiteral("reorderTable"));
    // With this off, the Tab key leaves the table instead of stepping through its cells.
    QVERIFY(!table->tabKeyNavigation());
    // The stocks are 1, 4, 5 and 7 in this order, and the suggestions follow their rows: 5 - 1 =
    // 4, 10 - 4 = 6, 20 - 5 = 15 and 10 - 7 = 3.
    table->sortByColumn(ReorderTableModel::Stock, Qt::AscendingOrder);
    QCOMPARE(column(ReorderTableModel::Medicine),
             (QStringList{"Vitamin D3", "Paracetamol 500", "Amoxicillin 250", "Cetirizine 10"}));
    QCOMPARE(column(ReorderTableModel::Suggested), (QStringList{"4", "6", "15", "3"}));

    auto* supplierFilter = tab()->findChild<QComboBox*>(QStringLiteral("reorderSupplierFilter"));
    QCOMPARE(supplierFilter->accessibleName(), QStringLiteral("Supplier"));
    supplierFilter->setCurrentIndex(supplierFilter->findText(QStringLiteral("Mehta Distributors")));
    QCOMPARE(column(ReorderTableModel::Medicine), (QStringList{"Paracetamol 500", "Cetirizine 10"}));
    // The list worked out again keeps the filter.
    tab()->findChild<QPushButton*>(QStringLiteral("reorderRefreshButton"))->click();
    QCOMPARE(supplierFilter->currentText(), QStringLiteral("Mehta Distributors"));
    QCOMPARE(column(ReorderTableModel::Medicine), (QStringList{"Paracetamol 500", "Cetirizine 10"}));
}

void TestReorderOrders::pickedRowsBecomeOneOrderPerSupplier() {
    showTab();
    ReorderTableModel* model = tab()->model();
    // Rows are found by name in the source model, so the edits do not depend on the sorting of the
    // view.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->rows()[row].medicineName;
        if (name == QLatin1String("Cetirizine 10")) // typed over the suggestion
            QVERIFY(model->setData(model->index(row, ReorderTableModel::OrderQty), 12, Qt::EditRole));
        // An order quantity of 0 is refused and the suggested 6 stays, which the PDF text confirms
        // further down.
        if (name == QLatin1String("Paracetamol 500"))
            QVERIFY(!model->setData(model->index(row, ReorderTableModel::OrderQty), 0, Qt::EditRole));
    }
    // No row is picked by hand: the four listed rows go in as they stand, and Vitamin D3 drops out
    // for want of a supplier.
    tab()->findChild<QPushButton*>(QStringLiteral("makePurchaseOrdersButton"))->click();
    QTRY_VERIFY(ordersDialog());
    const QString notice = BottomNotice::current(tab())->text();
    QVERIFY2(notice.contains(QStringLiteral("PO-2025-0001, PO-2025-0002")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("left out (no supplier): Vitamin D3")), qPrintable(notice));

    // The picks in the list's order (shortest cover, then name): RK Pharma's Amoxicillin comes first.
    const QList<PurchaseOrderModel> stored = store().getPurchaseOrders();
    QCOMPARE(stored.size(), 2);
    const PurchaseOrderModel& mehta = stored[0]; // newest first
    QCOMPARE(mehta.orderNumber, QStringLiteral("PO-2025-0002"));
    QCOMPARE(mehta.supplierName, QStringLiteral("Mehta Distributors"));
    QCOMPARE(mehta.items.size(), 2);
    QCOMPARE(stored[1].orderNumber, QStringLiteral("PO-2025-0001"));
    QCOMPARE(stored[1].supplierName, QStringLiteral("RK Pharma"));
    QCOMPARE(stored[1].items.size(), 1);
    QCOMPARE(stored[1].items[0].quantity, 15);

    // The dialog lists the new orders as they were made, so Mehta's is row 1 here although the
    // store gives it at index 0.
    ordersDialog()->list()->setCurrentRow(1);
    const QString text = pdfText(ordersDialog()->currentPdf());
    for (const char* expected : {"Purchase Order", "PO-2025-0002", "Sharma Medicals", "KA-BLR-20B-4411",
                                 "Mehta Distributors", "Paracetamol 500", "Cetirizine 10", "18.50"})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QLatin1String(expected) + QStringLiteral(": ") + text));
    // Name and quantity stand side by side in the text: 6 is the suggestion that survived the
    // refused 0, and 12 is the typed quantity in place of 3.
    QVERIFY2(text.contains(QStringLiteral("Paracetamol 500 6")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Cetirizine 10 12")), qPrintable(text));
    ordersDialog()->close();
    // The old dialog has to be gone before the next click, or the next wait would find it and pass
    // at once.
    QTRY_VERIFY(!ordersDialog());

    // A second order to the same supplier is its own, next in the series.
    tab()
        ->findChild<QComboBox*>(QStringLiteral("reorderSupplierFilter"))
        ->setCurrentText(QStringLiteral("RK Pharma"));
    // The filter limits what is ordered: one order is added for RK Pharma and none for Mehta,
    // which makes three.
    tab()->findChild<QPushButton*>(QStringLiteral("makePurchaseOrdersButton"))->click();
    QTRY_VERIFY(ordersDialog());
    const QList<PurchaseOrderModel> again = store().getPurchaseOrders();
    QCOMPARE(again.size(), 3);
    QCOMPARE(again[0].orderNumber, QStringLiteral("PO-2025-0003"));
    QCOMPARE(again[0].supplierName, QStringLiteral("RK Pharma"));
    QCOMPARE(again[0].items.size(), 1);
}

void TestReorderOrders::receivingFillsThePurchaseEntry() {
    showTab();
    tab()->findChild<QPushButton*>(QStringLiteral("makePurchaseOrdersButton"))->click();
    QTRY_VERIFY(ordersDialog());
    QListWidget* list = ordersDialog()->list();
    list->setCurrentRow(1); // Mehta's, the second made
    ordersDialog()->findChild<QPushButton*>(QStringLiteral("purchaseOrderReceive"))->click();
    // Receiving leads to the purchase entry page, and the wait gives the event loop time to get
    // there.
    QTRY_COMPARE(_app->root->shell()->currentPage(), PurchaseOrdersDialog::kPurchaseEntryPage);

    PurchaseProvider& purchases = _app->get<PurchaseProvider>();
    QCOMPARE(purchases.selectedSupplier()->name, QStringLiteral("Mehta Distributors"));
    const QList<PurchaseDraftItem> lines = purchases.draftItems();
    QCOMPARE(lines.size(), 2);
    // The lines keep the order of the list. Nothing was typed over in this test, so the quantities
    // are the suggestions, 3 and 6.
    QCOMPARE(lines[0].medicine.name, QStringLiteral("Cetirizine 10"));
    QCOMPARE(lines[0].quantity, 3);
    QCOMPARE(lines[1].medicine.name, QStringLiteral("Paracetamol 500"));
    QCOMPARE(lines[1].quantity, 6);
    // Batch and rate start empty even though Cetirizine was last bought at 9; they have to come
    // from the delivery.
    QVERIFY(lines[0].batchNumber.isEmpty());
    QCOMPARE(lines[0].purchaseRate, 0.0);
    // Nothing saves before the batch, expiry and rates are typed.
    purchases.setInvoiceInfo(QStringLiteral("MD-881"), pinnedNow(), QStringLiteral("Paid"), {});
    QVERIFY_THROWS_EXCEPTION(AppError, purchases.submitPurchase());

    // The list is a copy of the draft, so each changed line is written back by its index.
    for (int i = 0; i < lines.size(); ++i) {
        PurchaseDraftItem line = lines[i];
        line.batchNumber = QStringLiteral("NB-%1").arg(i);
        line.expiryDate = QStringLiteral("10/2027");
        line.purchaseRate = 12;
        line.mrp = line.saleRate = 20;
        line.unconfirmed = PurchaseDraftItem::NoField;
        purchases.updateDraftItem(i, line);
    }
    const PurchaseModel purchase = purchases.submitPurchase();
    // Read again from the store, where the newest order comes first, so index 0 is Mehta's; the RK
    // Pharma order was made before it.
    const std::optional<PurchaseOrderModel> received =
        store().getPurchaseOrder(store().getPurchaseOrders()[0].id);
    QCOMPARE(received->supplierName, QStringLiteral("Mehta Distributors"));
    QCOMPARE(received->status, PurchaseOrderModel::kReceived);
    QCOMPARE(received->purchaseId, std::optional<QString>(purchase.id));
    // The stock arrived: Paracetamol has 4 + 6, its minimum is 10, so it is still at its minimum.
    QCOMPARE(store().getBatchesForMedicine(QStringLiteral("med-para")).size(), 2);
}

QTEST_MAIN(TestReorderOrders)
#include "tst_reorder_orders.moc"
