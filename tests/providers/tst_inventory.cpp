/*
 * Runs InventoryProvider against a temporary store and checks its catalogue, search, categories,
 * expiry lists and writes. A test puts medicines and batches into the store, then builds a
 * provider and loads it; from then on the provider's lists follow the store's change notices,
 * whoever made the write. Medicines and batches are tied by the medicine's id, which the batch
 * helper copies. Tests of expiry pin the clock first, because the lists are worked out from the
 * current day. Counting the changed signals shows how often a screen would be told to redraw.
 */
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "support/PinnedNow.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>

namespace {

// The same instance whose notices reach the provider, so a write made through it stands for one
// made by another screen.
DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// The id is not set here: the model has its own from construction, and batch() and the later
// updates rely on it. A missing barcode is nullopt, not an empty text.
MedicineModel medicine(const QString& name, const QString& genericName = QString(),
                       const QString& category = QStringLiteral("Tablet"),
                       const std::optional<QString>& barcode = std::nullopt) {
    MedicineModel m;
    m.name = name;
    m.genericName = genericName;
    m.category = category;
    m.barcode = barcode;
    return m;
}

// The expiry is passed on exactly as written, so tests can store month-only, full-date and
// unreadable texts. The default stock of 10 matters too, since a batch with 0 is left out of the
// expiry lists.
BatchModel batch(const MedicineModel& of, const QString& number, const QString& expiry, int stock = 10) {
    BatchModel b;
    b.medicineId = of.id;
    b.batchNumber = number;
    b.expiryDate = expiry;
    b.purchaseRate = 40;
    b.mrp = 60;
    b.saleRate = 55;
    b.stockQuantity = stock;
    return b;
}

QStringList namesOf(const QList<MedicineModel>& medicines) {
    QStringList names;
    for (const MedicineModel& m : medicines)
        names << m.name;
    return names;
}

// Keeps the order of the list, which the expiry tests depend on.
QStringList numbersOf(const QList<BatchModel>& batches) {
    QStringList numbers;
    for (const BatchModel& b : batches)
        numbers << b.batchNumber;
    return numbers;
}

// Runs SQL straight on the database, past the store's own write methods, to cause damage they
// would not.
void exec(const char* sql) {
    store().database().exec(sql);
}

} // namespace

// Each test, and each data row, gets a new store from init and loses it in cleanup, so the ids,
// stock and broken tables of one are gone for the next. Providers are locals of the tests and so
// are destroyed before the store is.
class TestInventory : public QObject {
    Q_OBJECT

private slots:
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");

        // Name order by character code, so the name beginning with Ö comes after the ASCII ones.
        const QStringList everyone{"Calpol", "Paracetamol 500", "Zincovit", "ÖLMESARTAN 20"};
        // Calpol is found through its generic name. It comes first because results keep the
        // catalogue's name order and are not ranked by which field matched.
        QTest::newRow("by name or generic name") << "para"
                                                 << "All" << QStringList{"Calpol", "Paracetamol 500"};
        QTest::newRow("capitals find small letters") << "PARACETAMOL"
                                                     << "All" << QStringList{"Calpol", "Paracetamol 500"};
        QTest::newRow("surrounding spaces are dropped") << "  para  "
                                                        << "All" << QStringList{"Calpol", "Paracetamol 500"};
        QTest::newRow("barcode as typed") << "AB12"
                                          << "All" << QStringList{"Zincovit"};
        // The stored barcode is AB1234. Names are matched without regard to case, barcodes are
        // not.
        QTest::newRow("barcode keeps its case") << "ab12"
                                                << "All" << QStringList{};
        // Small ö has to find capital Ö, which case folding limited to ASCII would miss.
        QTest::newRow("beyond ASCII letters") << "ölm"
                                              << "All" << QStringList{"ÖLMESARTAN 20"};
        QTest::newRow("spaces only match everything") << "   "
                                                      << "All" << everyone;
        QTest::newRow("empty matches everything") << ""
                                                  << "All" << everyone;
        QTest::newRow("category alone") << ""
                                        << "Syrup" << QStringList{"Calpol"};
        QTest::newRow("category and text") << "para"
                                           << "Tablet" << QStringList{"Paracetamol 500"};
        QTest::newRow("category keeps its case") << ""
                                                 << "syrup" << QStringList{};
        QTest::newRow("nothing matches") << "zzz"
                                         << "All" << QStringList{};
        // Name and generic name are two texts: a query never matches across them, nor across two
        // medicines.
        QTest::newRow("not across name and generic name")
            << QStringLiteral("500") + QChar(0) + QStringLiteral("acet") << "All" << QStringList{};
        // In list order Calpol's generic name stands right before the name Paracetamol 500. If the
        // search texts were joined into one with a null character between them, this query would
        // be found across the join.
        QTest::newRow("not across two medicines")
            << QStringLiteral("paracetamol") + QChar(0) + QStringLiteral("paracetamol 5") << "All"
            << QStringList{};
    }
    // The medicines are inserted out of name order, so the expected lists also check the sorting.
    void search() {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);

        store().insertMedicine(medicine("Paracetamol 500", "Acetaminophen"));
        store().insertMedicine(medicine("Calpol", "PARACETAMOL", "Syrup"));
        store().insertMedicine(medicine("Zincovit", "Zinc sulphate", "Tablet", QStringLiteral("AB1234")));
        store().insertMedicine(medicine("ÖLMESARTAN 20", "Olmesartan"));
        InventoryProvider inventory;
        inventory.loadInventory();

        QSignalSpy changed(&inventory, &InventoryProvider::changed);
        inventory.setSearchQuery(query);
        inventory.setCategory(category);
        // Each setter announces once, including for an empty query.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(inventory.searchQuery(), query.trimmed());
        QCOMPARE(namesOf(inventory.filteredMedicines()), expected);
        QCOMPARE(changed.count(), 2); // reading announces nothing
        QCOMPARE(inventory.medicines().size(), 4);
    }

    void categories_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no medicines") << QStringList{} << QStringList{"All"};
        QTest::newRow("duplicates once")
            << QStringList{"Tablet", "syrup", "Tablet"} << QStringList{"All", "Tablet", "syrup"};
        // Capitals have lower character codes than small letters, so Zinc precedes capsule. "All"
        // stays in front whatever the others are.
        QTest::newRow("capitals before small letters")
            << QStringList{"capsule", "Zinc", "Ayurvedic", "capsule"}
            << QStringList{"All", "Ayurvedic", "Zinc", "capsule"};
        // Both the empty category and the one made of spaces are left out, yet their medicines are
        // stored like the rest.
        QTest::newRow("no category is no entry")
            << QStringList{"", "Tablet", "  "} << QStringList{"All", "Tablet"};
        QTest::newRow("letter case makes two")
            << QStringList{"Syrup", "syrup"} << QStringList{"All", "Syrup", "syrup"};
    }
    void categories() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        int n = 0;
        // Numbers the medicines from 1 in the order of the row, so the first category belongs to
        // "Medicine 1", which the end of the test builds on.
        for (const QString& category : stored)
            store().insertMedicine(medicine(QStringLiteral("Medicine %1").arg(++n), QString(), category));
        InventoryProvider inventory;
        inventory.loadInventory();
        QCOMPARE(inventory.categories(), expected);

        // Without medicines there is no first one to move, and first() must not be called on an
        // empty list.
        if (stored.isEmpty())
            return;
        // A medicine moved to a new category by another screen: the list follows the notice.
        MedicineModel moved = inventory.medicines().first();
        moved.category = QStringLiteral("Wound Care");
        // Written through the store and not the provider, with no new load, so only the change
        // notice can bring the new category in.
        store().updateMedicine(moved);
        QVERIFY(inventory.categories().contains(QStringLiteral("Wound Care")));
        // "Medicine 1" sorts first; its old category stays only while another medicine has it.
        QCOMPARE(moved.name, QStringLiteral("Medicine 1"));
        // With Tablet, syrup, Tablet the first category occurs twice, so it stays after the move.
        // With Syrup, syrup it occurs once and must go.
        QCOMPARE(inventory.categories().contains(stored.first()), stored.count(stored.first()) > 1);
    }

    // Each row is one in-stock batch; the lists are read with "now" pinned to 14 March 2025, 10:00.
    void expiryLists_data() {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("list");
        // Taken from the pinned time, not the real date, so the day offsets agree with the clock
        // that the test sets.
        const QDate today = pinnedNow().date();
        const auto inDays = [&](int days) {
            return today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
        };
        QTest::newRow("yesterday") << inDays(-1) << "expired";
        // A month-only expiry lasts to the end of its month: 28 February is past on 14 March.
        QTest::newRow("last month, month only") << "02/25"
                                                << "expired";
        QTest::newRow("today, still saleable") << inDays(0) << "urgent";
        // Good until 31 March, 17 days away. Read as the first of the month it would already be
        // expired.
        QTest::newRow("this month, month only") << "03/25"
                                                << "urgent";
        // Both limits belong to the nearer list: day 30 (13 April) is still urgent and day 90 (12
        // June) still near, while the day after each falls into the next group.
        QTest::newRow("in 30 days") << inDays(30) << "urgent";
        QTest::newRow("in 31 days") << inDays(31) << "near";
        QTest::newRow("in 90 days") << inDays(90) << "near";
        QTest::newRow("in 91 days") << inDays(91) << "none";
        QTest::newRow("empty text") << ""
                                    << "none";
        QTest::newRow("unreadable text") << "soon"
                                         << "none";
        // Without the slash the digits are not taken as month and year, so the batch is in no
        // list.
        QTest::newRow("lone number") << "0325"
                                     << "none";
    }
    void expiryLists() {
        QFETCH(QString, expiry);
        QFETCH(QString, list);
        Clock::setNowForTesting(pinnedNow());
        const MedicineModel m = medicine("Amoxicillin 500");
        store().insertMedicine(m);
        store().insertBatch(batch(m, "B1", expiry));
        InventoryProvider inventory;
        inventory.loadInventory();
        QCOMPARE(inventory.batches().size(), 1);

        const QStringList expected{"B1"};
        // All three lists are checked for each row, so a batch that showed up in two of them would
        // fail.
        QCOMPARE(numbersOf(inventory.expiredBatches()), list == "expired" ? expected : QStringList{});
        QCOMPARE(numbersOf(inventory.urgentExpiringBatches()), list == "urgent" ? expected : QStringList{});
        QCOMPARE(numbersOf(inventory.nearExpiringBatches()), list == "near" ? expected : QStringList{});
    }

    // The lists keep the stored text order (which is not date order) and leave out empty batches.
    void expiryListsKeepTextOrderAndSkipEmptyBatches() {
        // "04/25" and "2025-04-30" mean the same last day, but as text "0" sorts before "2", so
        // early comes first although it was stored second. The sold-out batch expires in 18 days
        // and would be urgent if it had stock.
        Clock::setNowForTesting(pinnedNow());
        const MedicineModel m = medicine("Amoxicillin 500");
        store().insertMedicine(m);
        store().insertBatch(batch(m, "late", "2025-04-30"));
        store().insertBatch(batch(m, "early", "04/25"));
        store().insertBatch(batch(m, "sold out", "2025-04-01", 0));
        store().insertBatch(batch(m, "gone", "01/25"));
        InventoryProvider inventory;
        inventory.loadInventory();
        QCOMPARE(numbersOf(inventory.nearExpiringBatches()), (QStringList{"early", "late"}));
        QCOMPARE(numbersOf(inventory.expiredBatches()), QStringList{"gone"});
        QCOMPARE(inventory.urgentExpiringBatches().size(), 0);
        // Expired stock still counts: 10 + 10 + 0 + 10, where the last 10 are from the batch in
        // the expired list.
        QCOMPARE(inventory.medicines().at(0).currentStock, 30);
    }

    // The deleted medicine has one batch near expiry and one expired, so both of those lists have
    // something to lose, while K1 shows that the other medicine's batch stays.
    void deleteRemovesMedicineAndBatches() {
        Clock::setNowForTesting(pinnedNow());
        const MedicineModel kept = medicine("Azithromycin 500");
        const MedicineModel removed = medicine("Cetirizine 10");
        store().insertMedicine(kept);
        store().insertMedicine(removed);
        store().insertBatch(batch(kept, "K1", "04/25"));
        store().insertBatch(batch(removed, "R1", "04/25"));
        store().insertBatch(batch(removed, "R2", "01/25"));
        InventoryProvider inventory;
        inventory.loadInventory();
        QCOMPARE(inventory.batches().size(), 3);

        QSignalSpy changed(&inventory, &InventoryProvider::changed);
        inventory.deleteMedicine(removed.id);
        QCOMPARE(changed.count(), 1); // the store's one notice of the delete, no reload
        QCOMPARE(namesOf(inventory.medicines()), QStringList{"Azithromycin 500"});
        QCOMPARE(numbersOf(inventory.batches()), QStringList{"K1"});
        QCOMPARE(numbersOf(inventory.nearExpiringBatches()), QStringList{"K1"});
        QVERIFY(inventory.expiredBatches().isEmpty());
        // Asking for a deleted medicine's batches gives an empty list, not an error.
        QVERIFY(inventory.getBatchesForMedicine(removed.id).isEmpty());
        QCOMPARE(numbersOf(inventory.getBatchesForMedicine(kept.id)), QStringList{"K1"});
    }

    void addAndUpdateReload() {
        InventoryProvider inventory;
        inventory.loadInventory(); // an empty shop, as the catalogue screen opens on it
        QSignalSpy changed(&inventory, &InventoryProvider::changed);
        MedicineModel m = medicine("Dolo 650", "Paracetamol");
        inventory.addMedicine(m, batch(m, "D1", "12/27", 15));
        QCOMPARE(changed.count(), 1); // medicine and batch in one commit, one notice
        QCOMPARE(inventory.medicines().size(), 1);
        QCOMPARE(inventory.medicines().at(0).currentStock, 15);
        QCOMPARE(numbersOf(inventory.batches()), QStringList{"D1"});

        // The id is unchanged, so the update finds the row stored above and renames it.
        m.name = "Dolo 650 Tablet";
        // Set before the rename, so the new name can appear below only if the filtered view
        // follows the update.
        inventory.setSearchQuery("tablet");
        inventory.updateMedicine(m);
        QCOMPARE(namesOf(inventory.filteredMedicines()), QStringList{"Dolo 650 Tablet"});

        inventory.addMedicine(medicine("Crocin"));
        QCOMPARE(namesOf(inventory.medicines()), (QStringList{"Crocin", "Dolo 650 Tablet"}));
    }

    // A failed write leaves the held lists as they were; a medicine whose first batch fails is not
    // stored either, so trying again does not make two of it.
    void failedAddKeepsListsUntilNextLoad() {
        InventoryProvider inventory;
        inventory.loadInventory();
        const MedicineModel first = medicine("Dolo 650");
        const BatchModel firstBatch = batch(first, "D1", "12/27");
        inventory.addMedicine(first, firstBatch);

        QSignalSpy changed(&inventory, &InventoryProvider::changed);
        const MedicineModel second = medicine("Crocin");
        BatchModel clash = batch(second, "C1", "12/27");
        // Reusing a stored batch id makes the batch insert fail, while the medicine itself is
        // valid.
        clash.id = firstBatch.id;
        QVERIFY_THROWS_EXCEPTION(StorageError, inventory.addMedicine(second, clash));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(namesOf(inventory.medicines()), QStringList{"Dolo 650"});

        // Reads the store afresh. The checks before this show just what the provider held; this
        // one shows that Crocin was not stored.
        inventory.loadInventory();
        QCOMPARE(namesOf(inventory.medicines()), QStringList{"Dolo 650"});
        QCOMPARE(numbersOf(inventory.batches()), QStringList{"D1"});
    }

    // The lambda runs during the load, so it catches the loading flag as it is at each signal.
    void loadAnnouncesTwice() {
        store().insertMedicine(medicine("Dolo 650"));
        InventoryProvider inventory;
        QList<bool> loadingSeen;
        connect(&inventory, &InventoryProvider::changed, &inventory,
                [&] { loadingSeen << inventory.isLoading(); });
        inventory.loadInventory();
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QCOMPARE(inventory.medicines().size(), 1);
    }

    // Step 2 failing keeps both lists; step 3 failing keeps the batches but the catalogue is new.
    void failingLoad_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QStringList>("medicinesAfter");
        // Both rows expect Crocin, as it joins the held list before the damage is done.
        QTest::newRow("catalogue read fails") << "DROP TABLE medicines" << QStringList{"Crocin", "Dolo 650"};
        // (A damaged batch row no longer fails the read: it is left out. A missing table does.)
        QTest::newRow("batch read fails")
            << "ALTER TABLE batches RENAME TO batches_gone" << QStringList{"Crocin", "Dolo 650"};
    }
    void failingLoad() {
        QFETCH(QString, breakage);
        QFETCH(QStringList, medicinesAfter);
        const MedicineModel m = medicine("Dolo 650");
        store().insertMedicine(m);
        store().insertBatch(batch(m, "D1", "12/27"));
        InventoryProvider inventory;
        inventory.loadInventory();

        store().insertMedicine(medicine("Crocin")); // reaches the list through the change notice
        {
            // The damage is done as another program would do it, unseen by the store's notices.
            const DatabaseHelper::BulkChange unseen;
            // The bytes from toUtf8 live until the end of this statement, long enough for the call
            // to use the pointer. The surrounding block then ends the BulkChange, before the load
            // under test.
            exec(breakage.toUtf8().constData());
        }
        QList<bool> loadingSeen;
        // Connected after the setup, so the notice for Crocin is not counted.
        connect(&inventory, &InventoryProvider::changed, &inventory,
                [&] { loadingSeen << inventory.isLoading(); });
        QVERIFY_THROWS_EXCEPTION(KestoraError, inventory.loadInventory());
        // The flag has to be cleared on the failing path as well, or a screen would show loading
        // for good.
        QVERIFY(!inventory.isLoading());
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QCOMPARE(namesOf(inventory.medicines()), medicinesAfter);
        QCOMPARE(numbersOf(inventory.batches()), QStringList{"D1"});
    }

private:
    // Replaced for each test by init and cleanup, which a plain member could not be.
    std::unique_ptr<TempStore> _store;
};

// Gives the tests a QCoreApplication without needing a display.
QTEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"
