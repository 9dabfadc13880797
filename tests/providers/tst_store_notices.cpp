// Every state object follows the store's change notices: after a sale, a purchase, a payment or an
// edit, the lists show the new stock and balances without a whole reload, and a rolled-back write
// announces nothing.
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "providers/SupplierProvider.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace {

const QString kCredit = QStringLiteral("Credit (Khata)");

MedicineModel medicine(const QString& id, const QString& name, int packSize = 10) {
    MedicineModel m;
    m.id = id;
    m.name = name;
    m.genericName = name + QStringLiteral(" generic");
    m.packSize = packSize;
    m.unit = QStringLiteral("Strip");
    return m;
}

BatchModel batch(const QString& id, const QString& medicineId, const QString& expiry, int stock) {
    BatchModel b;
    b.id = id;
    b.medicineId = medicineId;
    b.batchNumber = id.toUpper();
    b.expiryDate = expiry;
    b.purchaseRate = 40;
    b.mrp = 100;
    b.saleRate = 80;
    b.gstPercent = 0;
    b.stockQuantity = stock;
    return b;
}

CustomerModel customer(const QString& id, const QString& name, double balance, double limit) {
    CustomerModel c;
    c.id = id;
    c.name = name;
    c.phone = QStringLiteral("98000") + id.right(5);
    c.outstandingBalance = balance;
    c.creditLimit = limit;
    return c;
}

template <typename Record> const Record* byId(const QList<Record>& list, const QString& id) {
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [&](const Record& record) { return record.id == id; });
    return found == list.cend() ? nullptr : &*found;
}

QStringList idsOf(const QList<MedicineModel>& list) {
    QStringList ids;
    for (const MedicineModel& m : list)
        ids << m.id;
    return ids;
}

} // namespace

class TestStoreNotices : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStore> _temp;

    // Two medicines with one batch each, and a customer near her limit, loaded once.
    void seed(InventoryProvider& inventory, CustomerProvider& customers) {
        store().insertRow(QStringLiteral("medicines"),
                          medicine(QStringLiteral("m-para"), QStringLiteral("Paracetamol")).toMap());
        store().insertRow(QStringLiteral("medicines"),
                          medicine(QStringLiteral("m-zinc"), QStringLiteral("Zincovit")).toMap());
        store().insertRow(QStringLiteral("batches"), batch(QStringLiteral("b-para"), QStringLiteral("m-para"),
                                                           QStringLiteral("2030-01-31"), 2)
                                                         .toMap());
        store().insertRow(QStringLiteral("batches"), batch(QStringLiteral("b-zinc"), QStringLiteral("m-zinc"),
                                                           QStringLiteral("2029-06-30"), 5)
                                                         .toMap());
        store().insertRow(QStringLiteral("customers"),
                          customer(QStringLiteral("c-00001"), QStringLiteral("Meera"), 4900, 5000).toMap());
        inventory.loadInventory();
        customers.loadCustomers();
    }

private slots:
    void init() { _temp = std::make_unique<TempStore>(); }
    void cleanup() { _temp.reset(); }

    // One notice per commit, naming each changed row once with its kind.
    void aCommitIsAnnouncedOnce() {
        QSignalSpy spy(&store().notifier(), &StoreNotifier::committed);
        store().insertMedicine(medicine(QStringLiteral("m-1"), QStringLiteral("One")));
        QCOMPARE(spy.size(), 1);
        const auto changes = spy.at(0).at(0).value<StoreChanges>();
        QCOMPARE(changes.ids(QStringLiteral("medicines"), StoreChanges::Kind::Inserted), QStringList{"m-1"});
        QCOMPARE(changes.ids(QStringLiteral("sync_queue")).size(), 1);

        MedicineModel renamed = medicine(QStringLiteral("m-1"), QStringLiteral("Uno"));
        store().updateMedicine(renamed);
        store().deleteMedicine(QStringLiteral("m-1"));
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(1).at(0).value<StoreChanges>().ids(QStringLiteral("medicines"),
                                                           StoreChanges::Kind::Updated),
                 QStringList{"m-1"});
        QCOMPARE(spy.at(2).at(0).value<StoreChanges>().ids(QStringLiteral("medicines"),
                                                           StoreChanges::Kind::Deleted),
                 QStringList{"m-1"});
    }

    // A transaction that rolls back announces nothing, and its rows never reach a later notice.
    void aRollbackIsNeverAnnounced() {
        QSignalSpy spy(&store().notifier(), &StoreNotifier::committed);
        {
            SQLite::Transaction abandoned(store().database());
            store().insertRow(QStringLiteral("medicines"),
                              medicine(QStringLiteral("m-gone"), QStringLiteral("Gone")).toMap());
        }
        QCOMPARE(spy.size(), 0);
        // A checkout that fails part-way (an unknown medicine's tablets) rolls back too.
        InvoiceModel sale;
        sale.invoiceNumber = QStringLiteral("INV-2026-0001");
        InvoiceItemModel line;
        line.invoiceId = sale.id;
        line.medicineId = QStringLiteral("nobody");
        line.medicineName = QStringLiteral("Nobody");
        line.batchId = QStringLiteral("b-orphan");
        line.batchNumber = QStringLiteral("X");
        line.expiryDate = QStringLiteral("2030-01-01");
        line.quantity = 2;
        line.unit = QStringLiteral("Tablet");
        store().insertRow(
            QStringLiteral("batches"),
            batch(QStringLiteral("b-orphan"), QStringLiteral("nobody"), QStringLiteral("2030-01-01"), 3)
                .toMap());
        spy.clear();
        QVERIFY_THROWS_EXCEPTION(StorageError,
                                 store().createInvoiceTransaction(sale, {line}, QList<NrxRecordModel>{}));
        QCOMPARE(spy.size(), 0);

        store().insertMedicine(medicine(QStringLiteral("m-kept"), QStringLiteral("Kept")));
        QCOMPARE(spy.size(), 1);
        const auto changes = spy.at(0).at(0).value<StoreChanges>();
        QCOMPARE(changes.ids(QStringLiteral("medicines")), QStringList{"m-kept"});
        QVERIFY(!changes.touches(QStringLiteral("invoices")));
    }

    // A wipe is followed by whole reloads, so it sends no notice of every row.
    void aWipeSendsNoRowNotices() {
        store().insertMedicine(medicine(QStringLiteral("m-1"), QStringLiteral("One")));
        QSignalSpy spy(&store().notifier(), &StoreNotifier::committed);
        store().clearAllData();
        QCOMPARE(spy.size(), 0);
        store().insertMedicine(medicine(QStringLiteral("m-2"), QStringLiteral("Two")));
        QCOMPARE(spy.size(), 1);
    }

    // Two credit sales in a row: the second sees the balance the first left, so the limit is asked
    // against ₹4,980, and the stock and the batch leave the lists as they sell out.
    void salesReachEveryList() {
        InventoryProvider inventory;
        CustomerProvider customers;
        seed(inventory, customers);
        PosProvider pos;
        QSignalSpy inventoryChanged(&inventory, &InventoryProvider::changed);

        for (int sale = 1; sale <= 2; ++sale) {
            const CustomerModel* meera = byId(customers.customers(), QStringLiteral("c-00001"));
            QVERIFY(meera);
            QCOMPARE(meera->outstandingBalance, 4900.0 + 80 * (sale - 1));
            pos.selectCustomer(*meera);
            const MedicineModel* para = byId(inventory.medicines(), QStringLiteral("m-para"));
            const BatchModel* paraBatch = byId(inventory.batches(), QStringLiteral("b-para"));
            QVERIFY(para && paraBatch);
            pos.addItem(*para, *paraBatch, QStringLiteral("Strip"));
            pos.setPaymentMode(kCredit);
            pos.checkout();
            QCOMPARE(byId(customers.customers(), QStringLiteral("c-00001"))->outstandingBalance,
                     4900.0 + 80 * sale);
        }
        QVERIFY(inventoryChanged.size() >= 2);
        // Both strips sold: the batch is gone from the stock lists, the medicine stays at 0.
        QVERIFY(!byId(inventory.batches(), QStringLiteral("b-para")));
        QCOMPARE(byId(inventory.medicines(), QStringLiteral("m-para"))->currentStock, 0);
        QCOMPARE(byId(inventory.medicines(), QStringLiteral("m-zinc"))->currentStock, 5);
    }

    // The sales search index's triggers write its own tables on every sale and every change of an
    // invoice's number, name or phone; the notices still name only the store's tables.
    void noticesNameOnlyTheStoresTables() {
        InventoryProvider inventory;
        CustomerProvider customers;
        seed(inventory, customers);
        PosProvider pos;
        QSignalSpy spy(&store().notifier(), &StoreNotifier::committed);
        for (int sale = 1; sale <= 2; ++sale) {
            pos.selectCustomer(*byId(customers.customers(), QStringLiteral("c-00001")));
            pos.addItem(*byId(inventory.medicines(), QStringLiteral("m-zinc")),
                        *byId(inventory.batches(), QStringLiteral("b-zinc")), QStringLiteral("Strip"));
            pos.checkout();
        }
        const QList<InvoiceModel> sales = store().getInvoices(10);
        QCOMPARE(sales.size(), 2);
        Json row = store().rowById(QStringLiteral("invoices"), sales.first().id);
        row["customer_name"] = "Meera Nair";
        store().updateRow(QStringLiteral("invoices"), row);
        store().database().exec("INSERT INTO invoices_search(invoices_search) VALUES ('integrity-check')");

        QVERIFY(spy.size() >= 3);
        QStringList invoicesNoticed;
        for (const QList<QVariant>& notice : std::as_const(spy)) {
            const auto changes = notice.at(0).value<StoreChanges>();
            for (const QString& table : changes.tables())
                QVERIFY2(Schema::table(table), qPrintable(table));
            invoicesNoticed << changes.ids(QStringLiteral("invoices"));
        }
        QCOMPARE(invoicesNoticed.size(), 3); // two sales and the rename
        QCOMPARE(invoicesNoticed.last(), sales.first().id);
    }

    // A loose tablet shows as an opened pack in the held lists, and the cart's other lines follow.
    void looseStockShowsInTheLists() {
        InventoryProvider inventory;
        CustomerProvider customers;
        seed(inventory, customers);
        PosProvider pos;
        const MedicineModel para = *byId(inventory.medicines(), QStringLiteral("m-para"));
        const BatchModel paraBatch = *byId(inventory.batches(), QStringLiteral("b-para"));
        pos.addItem(para, paraBatch, QStringLiteral("Tablet"));
        pos.holdCurrentCart(QStringLiteral("later"));
        pos.addItem(para, paraBatch, QStringLiteral("Tablet"));
        pos.updateQuantity(0, 3);
        pos.checkout();
        const BatchModel* held = byId(inventory.batches(), QStringLiteral("b-para"));
        QVERIFY(held);
        QCOMPARE(held->stockQuantity, 1);
        QCOMPARE(held->looseTablets, 7);
        QCOMPARE(byId(inventory.medicines(), QStringLiteral("m-para"))->looseTablets, 7);
        // The parked cart's line knows the stock that is left.
        QCOMPARE(pos.heldCarts().first().items.first().batch.looseTablets, 7);
    }

    // Medicine add, rename and delete reach the catalogue, its order and its search at once.
    void catalogueEditsArePutInPlace() {
        InventoryProvider inventory;
        CustomerProvider customers;
        seed(inventory, customers);
        inventory.addMedicine(
            medicine(QStringLiteral("m-amox"), QStringLiteral("Amoxicillin")),
            batch(QStringLiteral("b-amox"), QStringLiteral("m-amox"), QStringLiteral("2027-03-31"), 4));
        QCOMPARE(idsOf(inventory.medicines()), (QStringList{"m-amox", "m-para", "m-zinc"}));
        QCOMPARE(inventory.batches().first().id, QStringLiteral("b-amox")); // soonest expiry first
        QCOMPARE(inventory.batches().first().medicineName, QStringLiteral("Amoxicillin"));
        inventory.setSearchQuery(QStringLiteral("amox"));
        QCOMPARE(idsOf(inventory.filteredMedicines()), QStringList{"m-amox"});

        MedicineModel renamed = *byId(inventory.medicines(), QStringLiteral("m-amox"));
        renamed.name = QStringLiteral("Zyrtec");
        renamed.genericName = QStringLiteral("Cetirizine");
        inventory.updateMedicine(renamed);
        QCOMPARE(idsOf(inventory.medicines()), (QStringList{"m-para", "m-zinc", "m-amox"}));
        QCOMPARE(byId(inventory.medicines(), QStringLiteral("m-amox"))->currentStock, 4);
        QCOMPARE(inventory.batches().first().medicineName, QStringLiteral("Zyrtec"));
        QVERIFY(inventory.filteredMedicines().isEmpty());
        inventory.setSearchQuery(QStringLiteral("zyr"));
        QCOMPARE(idsOf(inventory.filteredMedicines()), QStringList{"m-amox"});

        inventory.deleteMedicine(QStringLiteral("m-amox"));
        QCOMPARE(idsOf(inventory.medicines()), (QStringList{"m-para", "m-zinc"}));
        QVERIFY(!byId(inventory.batches(), QStringLiteral("b-amox")));
        QVERIFY(inventory.filteredMedicines().isEmpty());
    }

    // However often the lists are patched, they hold what a fresh load gives, in the same order:
    // many batches share an expiry, stock changes inside that run, a batch sells out, another moves
    // to a new expiry, a medicine is renamed past the others and one is added.
    void patchedListsMatchAFreshLoad() {
        InventoryProvider patched;
        CustomerProvider customers;
        seed(patched, customers);
        for (int i = 0; i < 12; ++i) {
            const QString n = QString::number(i);
            patched.addMedicine(
                medicine(QStringLiteral("m-") + n, QStringLiteral("Med %1").arg(i, 2, 10, QLatin1Char('0'))),
                batch(QStringLiteral("b-") + n, QStringLiteral("m-") + n,
                      i % 3 ? QStringLiteral("2029-06-30") : QStringLiteral("2028-01-31"), 5 + i));
        }
        const auto setBatch = [](const char* id, const char* column, const Json& value) {
            Json row = store().rowById(QStringLiteral("batches"), QString::fromLatin1(id));
            row[column] = value;
            store().updateRow(QStringLiteral("batches"), row);
        };
        setBatch("b-4", "stock_quantity", 2);         // inside the run of 2029-06-30
        setBatch("b-7", "stock_quantity", 0);         // sold out: leaves the list
        setBatch("b-5", "expiry_date", "2027-12-31"); // to the front
        setBatch("b-0", "expiry_date", "2029-06-30"); // into the long run
        setBatch("b-7", "stock_quantity", 9);         // back in stock
        MedicineModel renamed = *byId(patched.medicines(), QStringLiteral("m-3"));
        renamed.name = QStringLiteral("Zz Last");
        patched.updateMedicine(renamed);
        patched.addMedicine(
            medicine(QStringLiteral("m-new"), QStringLiteral("Med 05")),
            batch(QStringLiteral("b-new"), QStringLiteral("m-new"), QStringLiteral("2029-06-30"), 1));

        InventoryProvider fresh;
        fresh.loadInventory();
        QCOMPARE(idsOf(patched.medicines()), idsOf(fresh.medicines()));
        for (const MedicineModel& m : fresh.medicines())
            QCOMPARE(byId(patched.medicines(), m.id)->currentStock, m.currentStock);
        // Batches of one expiry may stand in any order among themselves; the rest is the load's.
        const auto ordered = [](QList<BatchModel> list) {
            QStringList keys;
            for (int i = 1; i < list.size(); ++i)
                if (list[i].expiryDate < list[i - 1].expiryDate)
                    keys << QStringLiteral("out of order at ") + list[i].id;
            std::stable_sort(list.begin(), list.end(), [](const BatchModel& a, const BatchModel& b) {
                return a.expiryDate != b.expiryDate ? a.expiryDate < b.expiryDate : a.id < b.id;
            });
            for (const BatchModel& b : list)
                keys << QStringLiteral("%1 %2 %3 %4")
                            .arg(b.id, b.expiryDate)
                            .arg(b.stockQuantity)
                            .arg(*b.medicineName);
            return keys;
        };
        QCOMPARE(ordered(patched.batches()), ordered(fresh.batches()));
        QCOMPARE(patched.batches().first().id, QStringLiteral("b-5"));
        patched.setSearchQuery(QStringLiteral("zz"));
        QCOMPARE(idsOf(patched.filteredMedicines()), QStringList{"m-3"});
    }

    // Payments and profile edits reach the customer and supplier lists, seen from a second provider.
    void accountsFollowEveryWrite() {
        CustomerProvider counter;
        CustomerProvider office;
        SupplierProvider suppliers;
        store().insertRow(QStringLiteral("customers"),
                          customer(QStringLiteral("c-00001"), QStringLiteral("Meera"), 1200, 5000).toMap());
        SupplierModel cipla;
        cipla.id = QStringLiteral("s-1");
        cipla.name = QStringLiteral("Cipla");
        cipla.phone = QStringLiteral("9000000000");
        cipla.outstandingBalance = 2000;
        store().insertRow(QStringLiteral("suppliers"), cipla.toMap());
        counter.loadCustomers();
        office.loadCustomers();
        suppliers.loadSuppliers();

        office.collectCustomerPayment(office.customers().first(), 500, QStringLiteral("Cash"), QString());
        QCOMPARE(counter.customers().first().outstandingBalance, 700.0);
        suppliers.makeSupplierPayment(suppliers.suppliers().first(), 700, QStringLiteral("Cash"), QString());
        QCOMPARE(suppliers.suppliers().first().outstandingBalance, 1300.0);

        counter.addCustomer(customer(QStringLiteral("c-00002"), QStringLiteral("Anil"), 0, 1000));
        QCOMPARE(office.customers().size(), 2);
        QCOMPARE(office.customers().first().name, QStringLiteral("Anil"));
    }
};

QTEST_GUILESS_MAIN(TestStoreNotices)
#include "tst_store_notices.moc"
