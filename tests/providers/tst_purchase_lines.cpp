// How typed line texts become purchase lines (and which are refused), what a draft line marked as
// filled in by the program does to saving, medicines new to the catalogue stored with the purchase,
// the rate watch against the last purchase, and the picker's bounded suggestions.
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/MedicineSearch.h"
#include "providers/PurchaseLineRules.h"
#include "providers/PurchaseProvider.h"
#include "support/PinnedNow.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QTest>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <nlohmann/json.hpp>

using Rules = PurchaseLineRules::Form;
// Lets QTest::addColumn and QFETCH carry a typed form as a table column. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(PurchaseLineRules::Form)

namespace {

// The defaults make a valid line, so a table row spoils just the part it is about. The batch is in
// small letters, and acceptedLines() expects it back as B12. No sale rate is set, which lets that
// test see it follow the MRP of 100. GST, HSN code and tabs per strip stay as a new form has them.
Rules form(const QString& rate, const QString& quantity, const QString& free, const QString& expiry = "11/27",
           const QString& batch = "b12") {
    Rules f;
    f.batchNumber = batch;
    f.expiry = expiry;
    f.purchaseRate = rate;
    f.mrp = QStringLiteral("100");
    f.quantity = quantity;
    f.freeQuantity = free;
    return f;
}

// Stores a medicine and returns the model, whose id the tests use to find the row again. The
// generic name is the name plus " IP", which suggestionsAreBounded() searches for. No HSN code is
// set here; the tests count on 3004 being the stored one.
MedicineModel stored(const QString& name) {
    MedicineModel m;
    m.name = name;
    m.genericName = name + QStringLiteral(" IP");
    m.unit = QStringLiteral("Strip");
    store().insertMedicine(m);
    return m;
}

// Each call builds and inserts another supplier, so a test that calls it twice has two with the
// same name and phone.
SupplierModel supplier() {
    SupplierModel s;
    s.name = QStringLiteral("Apex Pharma");
    s.phone = QStringLiteral("9800000001");
    store().insertSupplier(s);
    return s;
}

// Quantity 10 and the fixed batch number B1: two lines of one medicine made here fall into one
// batch of 20 unless the caller changes the number. Tests that need newMedicine or unconfirmed set
// them on the returned item.
PurchaseDraftItem line(const MedicineModel& medicine, double rate, double mrp, double gst,
                       const QString& expiry) {
    PurchaseDraftItem item;
    item.medicine = medicine;
    item.batchNumber = QStringLiteral("B1");
    item.expiryDate = expiry;
    item.purchaseRate = rate;
    item.mrp = mrp;
    item.saleRate = mrp;
    item.gstPercent = gst;
    item.quantity = 10;
    return item;
}

} // namespace

class TestPurchaseLines : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a table, so rows never
    // see one another's medicines or drafts. The _data functions run earlier, with no store open,
    // and must therefore build plain values. The pinned time keeps the expiry and timestamp checks
    // independent of the day they run.
    void init() {
        _temp = std::make_unique<TempStore>();
        Clock::setNowForTesting(pinnedNow());
    }
    // The clock is released so that the pinned time does not outlast the test, then this test's
    // store is dropped.
    void cleanup() {
        Clock::setNowForTesting(std::nullopt);
        _temp.reset();
    }

    // A row names the one field that must carry the message. The forms are valid apart from the
    // fault in the row's name, so the message cannot come from another rule.
    void refusedNewLines_data() {
        QTest::addColumn<Rules>("typed");
        QTest::addColumn<bool>("freeLine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative quantity") << form("50", "-10", "0") << false << "quantity"
                                           << "Cannot be below 0";
        QTest::newRow("negative rate") << form("-5", "10", "0") << false << "purchaseRate"
                                       << "Cannot be below 0";
        QTest::newRow("negative free") << form("50", "10", "-2") << false << "freeQuantity"
                                       << "Cannot be below 0";
        // A quantity of 0 is refused here because the free quantity is 0 too; "only free packs" in
        // acceptedLines_data() has 0 with 4 free and passes. The message belongs to the quantity
        // field, not to both.
        QTest::newRow("zero with zero free") << form("50", "0", "0") << false << "quantity"
                                             << "Quantity and free quantity cannot both be 0";
        QTest::newRow("empty quantity") << form("50", "", "0") << false << "quantity"
                                        << "Required";
        QTest::newRow("empty rate") << form("", "10", "0") << false << "purchaseRate"
                                    << "Required";
        QTest::newRow("words for a quantity") << form("50", "ten", "0") << false << "quantity"
                                              << "Enter a whole number";
        // Day, month and year with slashes fits neither of the two forms the message names, so it
        // is refused rather than read as some month.
        QTest::newRow("unreadable expiry") << form("50", "10", "0", "15/03/26") << false << "expiry"
                                           << "Enter the expiry as MM/YY or YYYY-MM-DD";
        QTest::newRow("month 13") << form("50", "10", "0", "13/2027") << false << "expiry"
                                  << "Enter the expiry as MM/YY or YYYY-MM-DD";
        // The shape is right but the day does not exist, so matching the pattern alone would not
        // be enough.
        QTest::newRow("30 February") << form("50", "10", "0", "2027-02-30") << false << "expiry"
                                     << "Enter the expiry as MM/YY or YYYY-MM-DD";
        // Blanks count as nothing typed: the user is asked for the expiry instead of being told
        // that its form is wrong. The batch number of one space below is treated the same way.
        QTest::newRow("empty expiry") << form("50", "10", "0", "  ") << false << "expiry"
                                      << "Please enter expiry date (MM/YY)";
        QTest::newRow("empty batch") << form("50", "10", "0", "11/27", " ") << false << "batchNumber"
                                     << "Please enter batch number";
        // A free line needs no rate, so the empty rate raises nothing and the negative free
        // quantity is the first message.
        QTest::newRow("negative free on a free line") << form("", "10", "-3") << true << "freeQuantity"
                                                      << "Cannot be below 0";
        // form() has no parameter for the pack size or the HSN code, so these two rows change the
        // finished form.
        Rules noTabs = form("50", "10", "0");
        noTabs.tabsPerStrip = QStringLiteral("0");
        QTest::newRow("no tabs per strip") << noTabs << false << "tabsPerStrip"
                                           << "Please enter a valid tabs per strip (pack size > 0)";
        Rules shortCode = form("50", "10", "0");
        shortCode.hsnCode = QStringLiteral("300");
        QTest::newRow("HSN code of three digits") << shortCode << false << "hsnCode"
                                                  << "Enter the HSN code: 4 to 8 digits";
    }

    void refusedNewLines() {
        QFETCH(Rules, typed);
        QFETCH(bool, freeLine);
        QFETCH(QString, field);
        QFETCH(QString, message);
        const PurchaseLineRules::Reading reading = PurchaseLineRules::readNewLine(typed, freeLine);
        QVERIFY(!reading.ok());
        const PurchaseLineRules::Errors& e = reading.errors;
        // Maps the field names used in the table to the messages. A name missing from this map
        // yields an empty string, which fails the comparison because no expected message is empty.
        const QHash<QString, QString> byField{
            {"quantity", e.quantity}, {"purchaseRate", e.purchaseRate}, {"freeQuantity", e.freeQuantity},
            {"expiry", e.expiry},     {"batchNumber", e.batchNumber},   {"tabsPerStrip", e.tabsPerStrip},
            {"hsnCode", e.hsnCode}};
        QCOMPARE(byField.value(field), message);
        // first() is compared as well, so no other field may complain ahead of the one the row
        // names.
        QCOMPARE(e.first(), message);
    }

    // The typed form is followed by what the draft line must hold. On a free line the packs count
    // as free quantity, and rate and GST come out as 0 whatever was typed.
    void acceptedLines_data() {
        QTest::addColumn<Rules>("typed");
        QTest::addColumn<bool>("freeLine");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("free");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("gst");
        // The form starts at the 5 % slab.
        QTest::newRow("normal with free") << form("50", "10", "2") << false << 10 << 2 << 50.0 << 5.0;
        QTest::newRow("only free packs") << form("50", "0", "4") << false << 0 << 4 << 50.0 << 5.0;
        // With 10 and 3 typed, the 3 in the free field wins and the 10 is dropped; the two are not
        // added up.
        QTest::newRow("free line") << form("50", "10", "3") << true << 0 << 3 << 0.0 << 0.0;
        // An empty free field makes the typed quantity count as the free one, so 6 becomes 0
        // bought and 6 free.
        QTest::newRow("free line, free field empty takes quantity")
            << form("", "6", "") << true << 0 << 6 << 0.0 << 0.0;
        // A typed 0 is not an empty field, so the 10 is not taken over and the line ends with 0
        // and 0. The rule that both cannot be 0 holds for normal lines and does not stop this one.
        QTest::newRow("free line with 0 free") << form("", "10", "0") << true << 0 << 0 << 0.0 << 0.0;
    }

    void acceptedLines() {
        QFETCH(Rules, typed);
        QFETCH(bool, freeLine);
        QFETCH(int, quantity);
        QFETCH(int, free);
        QFETCH(double, rate);
        QFETCH(double, gst);
        const PurchaseLineRules::Reading reading = PurchaseLineRules::readNewLine(typed, freeLine);
        // Prints the first message when a line is refused, so a failing row shows which rule
        // stopped it.
        QVERIFY2(reading.ok(), qPrintable(reading.errors.first()));
        QCOMPARE(reading.item.quantity, quantity);
        QCOMPARE(reading.item.freeQuantity, free);
        QCOMPARE(reading.item.purchaseRate, rate);
        QCOMPARE(reading.item.gstPercent, gst);
        // form() typed b12, so this also checks that reading a line turns the batch number into
        // capitals.
        QCOMPARE(reading.item.batchNumber, QStringLiteral("B12"));
        QCOMPARE(reading.item.saleRate, 100.0); // follows the MRP
    }

    // The edit dialog's rules: an empty batch or expiry is refused; an empty number keeps the
    // line's value unless the program had filled it in.
    void editedLines_data() {
        // An empty firstMessage means the edit is accepted. The quantity column is looked at just
        // for those rows; the 0 in the refused ones is not compared.
        QTest::addColumn<Rules>("typed");
        QTest::addColumn<unsigned>("filledIn");
        QTest::addColumn<QString>("firstMessage");
        QTest::addColumn<int>("quantity");
        QTest::newRow("empty batch") << form("50", "10", "0", "11/27", "") << 0u
                                     << "Please enter batch number" << 0;
        QTest::newRow("empty expiry")
            << form("50", "10", "0", "") << 0u << "Please enter expiry date (MM/YY)" << 0;
        QTest::newRow("unreadable expiry")
            << form("50", "10", "0", "soon") << 0u << "Enter the expiry as MM/YY or YYYY-MM-DD" << 0;
        QTest::newRow("negative quantity") << form("50", "-1", "0") << 0u << "Cannot be below 0" << 0;
        QTest::newRow("empty quantity keeps the line's") << form("50", "", "0") << 0u << "" << 7;
        // The same empty field as in the row above, but the line's 7 was filled in by the program,
        // so keeping it would pass off a made-up number as the user's. It must be typed.
        QTest::newRow("empty quantity the program filled in")
            << form("50", "", "0") << unsigned(PurchaseDraftItem::Quantity) << "Required" << 0;
        QTest::newRow("typed quantity")
            << form("50", "12", "0") << unsigned(PurchaseDraftItem::Quantity) << "" << 12;
    }

    void editedLines() {
        QFETCH(Rules, typed);
        QFETCH(unsigned, filledIn);
        QFETCH(QString, firstMessage);
        QFETCH(int, quantity);
        // The old quantity is 7 while line() gives 10 and the forms type 10, 12, -1 or nothing, so
        // a 7 in the result can have come from the old line alone.
        PurchaseDraftItem old = line(MedicineModel{}, 40, 60, 12, QStringLiteral("11/27"));
        old.quantity = 7;
        // The schedule mark is added in every row, whatever filledIn holds. An accepted edit has
        // to drop the quantity mark and keep this one, so Quantity | Schedule goes in and Schedule
        // comes out.
        old.unconfirmed = filledIn | PurchaseDraftItem::Schedule;
        const PurchaseLineRules::Reading reading = PurchaseLineRules::readEditedLine(typed, old);
        QCOMPARE(reading.errors.first(), firstMessage);
        if (firstMessage.isEmpty()) {
            QCOMPARE(reading.item.quantity, quantity);
            // Seen in the dialog now, except the schedule, which the dialog asks for itself.
            QCOMPARE(reading.item.unconfirmed, unsigned(PurchaseDraftItem::Schedule));
        }
    }

    // A line holding a value the program made up cannot be saved until the user fills it in; once
    // filled, the purchase stores the medicine new to the catalogue in the same transaction.
    void filledInValuesBlockSavingAndNewMedicinesComeWithThePurchase() {
        PurchaseProvider purchases;
        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-9"), Clock::now(), QStringLiteral("Unpaid"), {});
        MedicineModel fresh;
        fresh.name = QStringLiteral("Zincovit Syrup");
        fresh.unit = QStringLiteral("Syrup");
        fresh.packSize = 1;
        // The expiry is left empty and marked together with the schedule, so the refusal has two
        // things to list.
        PurchaseDraftItem item = line(fresh, 80, 110, 12, QString());
        item.newMedicine = true;
        item.unconfirmed = PurchaseDraftItem::Expiry | PurchaseDraftItem::Schedule;
        purchases.addDraftItem(item);
        purchases.addDraftItem(item); // a second line of the same new medicine

        // The macro checks the exception's type and not its text, so the purchase is submitted
        // again below to read the message. That the second attempt is refused in the same way
        // shows that the first left the draft in place.
        QVERIFY_THROWS_EXCEPTION(AppError, purchases.submitPurchase());
        try {
            purchases.submitPurchase();
        } catch (const AppError& error) {
            // Lines are counted from 1 for the user. The second line has the same gaps, yet the
            // message speaks of the first one and lists both of its marked values.
            QCOMPARE(error.message(), QStringLiteral("Line 1 (Zincovit Syrup): check and fill in the expiry, "
                                                     "schedule, not read from the invoice"));
        }
        QCOMPARE(rows("SELECT id FROM medicines").size(), 0);
        QCOMPARE(rows("SELECT id FROM purchases").size(), 0);

        // The expiry is now given and its mark taken off, as an edit would do. The schedule mark
        // stays on, because updateNewMedicine() below is what has to remove it.
        item.expiryDate = QStringLiteral("08/27");
        item.unconfirmed = PurchaseDraftItem::Schedule;
        purchases.updateDraftItem(0, item);
        purchases.updateDraftItem(1, item);
        // The draft lines hold their own copies of the medicine, so changing fresh has no effect
        // on them until updateNewMedicine() is called.
        fresh.scheduleType = QStringLiteral("Schedule H1");
        purchases.updateNewMedicine(fresh); // clears the schedule mark on both lines
        // Looks at the second line, since an update that reached just the first would still leave
        // the purchase refused.
        QVERIFY(!purchases.draftItems().at(1).needsReview());
        purchases.submitPurchase();

        // Two lines brought the same new medicine, and it must be stored once, with the schedule
        // given last.
        const QList<Json> medicines = rows("SELECT id, name, schedule_type, unit FROM medicines");
        QCOMPARE(medicines.size(), 1);
        QCOMPARE(medicines[0]["schedule_type"].get<std::string>(), "Schedule H1");
        // Both lines carry batch B1 with 10 packs, so they meet in a single batch of 20. Looking
        // it up by fresh.id also shows that the medicine keeps the id it had before it was stored.
        QCOMPARE(
            rows("SELECT id FROM batches WHERE medicine_id = ? AND stock_quantity = 20", {fresh.id}).size(),
            1);
        QCOMPARE(
            rows("SELECT id FROM sync_queue WHERE entity_type = 'medicine' AND entity_id = ?", {fresh.id})
                .size(),
            1);
    }

    // A purchase that fails leaves no new medicine behind.
    void failedPurchaseStoresNoNewMedicine() {
        PurchaseProvider purchases;
        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-9"), Clock::now(), QStringLiteral("Unpaid"), {});
        MedicineModel fresh;
        fresh.name = QStringLiteral("Zincovit Syrup");
        // A full expiry and no marks let the line through the purchase's own checks, so the
        // failure comes from the store.
        PurchaseDraftItem item = line(fresh, 80, 110, 12, QStringLiteral("08/27"));
        item.newMedicine = true;
        purchases.addDraftItem(item);
        // The trigger makes the ledger entry fail. The purchase has to be Unpaid for this, as a
        // paid one writes no ledger entry. RAISE(ABORT) undoes just the failing statement and
        // leaves the transaction open, so rows written before it vanish only if the whole
        // transaction is rolled back.
        store().database().exec("CREATE TRIGGER refuse BEFORE INSERT ON ledger_entries "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(StorageError, purchases.submitPurchase());
        QCOMPARE(rows("SELECT id FROM medicines").size(), 0);
        // The line is still in the draft, so the user can submit again without typing it anew.
        QCOMPARE(purchases.draftItems().size(), 1);
    }

    // A line whose medicine carries another HSN code than the catalogue's changes it with the purchase
    // (the last such line of a medicine standing), queued for the cloud copy; a line keeping the
    // stored code changes nothing, and a new medicine is stored with its own. A second purchase
    // changes it again.
    void hsnCodesReachTheCatalogueWithThePurchase() {
        const MedicineModel dolo = stored(QStringLiteral("Dolo 650"));
        const MedicineModel crocin = stored(QStringLiteral("Crocin 650"));
        // Gives an empty string when the medicine has no row, so a medicine that was never stored
        // fails the comparison instead of reading past the list.
        const auto hsnOf = [](const QString& id) {
            const QList<Json> found = rows("SELECT hsn_code FROM medicines WHERE id = ?", {id});
            return found.isEmpty() ? QString()
                                   : QString::fromStdString(found[0]["hsn_code"].get<std::string>());
        };
        // Lists the HSN codes queued for one medicine, oldest first. The first entry comes from
        // storing the medicine, and later ones from purchases that changed it.
        const auto queued = [](const QString& id) {
            QStringList codes;
            for (const Json& row :
                 rows("SELECT payload_json FROM sync_queue WHERE entity_type = 'medicine' AND entity_id = ? "
                      "ORDER BY rowid",
                      {id}))
                codes << QString::fromStdString(
                    Json::parse(row["payload_json"].get<std::string>())["hsn_code"].get<std::string>());
            return codes;
        };
        PurchaseProvider purchases;
        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-1"), Clock::now(), QStringLiteral("Paid"), {});
        // Two lines of one medicine with different new codes: 30042011, then 30049099. The second
        // must win, and the first must not show up in the queue.
        PurchaseDraftItem first = line(dolo, 50, 75, 5, QStringLiteral("12/26"));
        first.medicine.hsnCode = QStringLiteral("30042011");
        PurchaseDraftItem second = first;
        second.batchNumber = QStringLiteral("B2");
        second.medicine.hsnCode = QStringLiteral("30049099");
        purchases.addDraftItem(first);
        purchases.addDraftItem(second);
        // This line comes after the two changed ones but carries the stored 3004. It does not
        // count as a change, so it must not undo 30049099.
        purchases.addDraftItem(line(dolo, 50, 75, 5, QStringLiteral("12/26"))); // as stored
        purchases.addDraftItem(line(crocin, 40, 60, 5, QStringLiteral("12/26")));
        MedicineModel fresh;
        fresh.name = QStringLiteral("Zincovit Syrup");
        fresh.hsnCode = QStringLiteral("21069099");
        PurchaseDraftItem added = line(fresh, 80, 110, 18, QStringLiteral("08/27"));
        added.newMedicine = true;
        purchases.addDraftItem(added);
        // Adding lines to the draft leaves the catalogue alone; the code changes when the purchase
        // is submitted.
        QCOMPARE(hsnOf(dolo.id), QStringLiteral("3004"));

        purchases.submitPurchase();
        QCOMPARE(hsnOf(dolo.id), QStringLiteral("30049099"));
        QCOMPARE(hsnOf(crocin.id), QStringLiteral("3004"));
        QCOMPARE(hsnOf(fresh.id), QStringLiteral("21069099"));
        // One queue row for the change, though two lines asked for one. Crocin kept its code and
        // has just the row from being stored.
        QCOMPARE(queued(dolo.id), QStringList({"3004", "30049099"}));
        QCOMPARE(queued(crocin.id), QStringList{"3004"});
        // The change is stamped with the time of the purchase. Row 0 is the right purchase because
        // the second one has not been submitted yet.
        QCOMPARE(rows("SELECT updated_at FROM medicines WHERE id = ?", {dolo.id})[0]["updated_at"],
                 rows("SELECT created_at FROM purchases")[0]["created_at"]);

        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-2"), Clock::now(), QStringLiteral("Paid"), {});
        // The local dolo still holds 3004, while the catalogue now has 30049099. The same call
        // that changed nothing in the first purchase is therefore a change in this one.
        purchases.addDraftItem(line(dolo, 50, 75, 5, QStringLiteral("12/26"))); // 3004 again
        purchases.submitPurchase();
        QCOMPARE(hsnOf(dolo.id), QStringLiteral("3004"));
        QCOMPARE(queued(dolo.id), QStringList({"3004", "30049099", "3004"}));
    }

    void refusedPurchaseChangesNoHsnCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("storeRefuses");
        QTest::addColumn<QString>("message"); // the AppError's, when the purchase itself refuses
        QTest::newRow("three digits")
            << "300" << false << "Line 1 (Dolo 650): Enter the HSN code: 4 to 8 digits";
        QTest::newRow("a letter") << "3004A" << false
                                  << "Line 1 (Dolo 650): Enter the HSN code: 4 to 8 digits";
        // The code is valid here, so the purchase passes its own check and the trigger stops it.
        // The message column is not used for this row.
        QTest::newRow("store refuses the purchase") << "30049099" << true << "";
    }

    // A purchase refused, by its own check or by the store, leaves the catalogue's code as it was and
    // the draft as it was.
    void refusedPurchaseChangesNoHsnCode() {
        QFETCH(QString, code);
        QFETCH(bool, storeRefuses);
        QFETCH(QString, message);
        const MedicineModel dolo = stored(QStringLiteral("Dolo 650"));
        PurchaseProvider purchases;
        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-9"), Clock::now(), QStringLiteral("Unpaid"), {});
        PurchaseDraftItem item = line(dolo, 50, 75, 5, QStringLiteral("12/26"));
        // The code is changed on the draft line's copy; the stored medicine keeps 3004, which is
        // what must still be there at the end.
        item.medicine.hsnCode = code;
        purchases.addDraftItem(item);
        if (storeRefuses) {
            store().database().exec("CREATE TRIGGER refuse BEFORE INSERT ON ledger_entries "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
            QVERIFY_THROWS_EXCEPTION(StorageError, purchases.submitPurchase());
        } else {
            try {
                purchases.submitPurchase();
                // Ends the test as failed when nothing is thrown; otherwise a recorded purchase
                // would slip past the message check.
                QFAIL("the purchase was recorded");
            } catch (const AppError& error) {
                QCOMPARE(error.message(), message);
            }
        }
        QCOMPARE(rows("SELECT hsn_code FROM medicines")[0]["hsn_code"].get<std::string>(), "3004");
        QCOMPARE(rows("SELECT id FROM purchases").size(), 0);
        QCOMPARE(rows("SELECT id FROM sync_queue WHERE entity_type = 'medicine'").size(), 1); // its insert
        QCOMPARE(purchases.draftItems().size(), 1);
    }

    // The second purchase of a medicine shows what changed against the first; short and past
    // expiries show whatever the history.
    void rateWatch_data() {
        // The history is one purchase at rate 50, MRP 75 and GST 12, so a letter is expected where
        // a row differs from these.
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("mrp");
        QTest::addColumn<double>("gst");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("expected"); // rate, mrp, gst, short, expired as r m g s x
        QTest::newRow("same as last time") << 50.0 << 75.0 << 12.0 << "12/26"
                                           << "";
        QTest::newRow("new rate") << 55.0 << 75.0 << 12.0 << "12/26"
                                  << "r";
        QTest::newRow("new rate, MRP and GST") << 52.0 << 80.0 << 18.0 << "12/26"
                                               << "rmg";
        // This row and the next mark the edge: 89 days left is short, 90 is not. With the pinned
        // date at 14 March 2025, 89 days lead to 11 June.
        QTest::newRow("89 days left") << 50.0 << 75.0 << 12.0 << "2025-06-11"
                                      << "s";
        QTest::newRow("90 days left") << 50.0 << 75.0 << 12.0 << "2025-06-12"
                                      << "";
        // A month expiry of 02/25 has passed by the middle of March. An expired line shows as
        // expired and not as short-dated as well.
        QTest::newRow("already expired") << 50.0 << 75.0 << 12.0 << "02/25"
                                         << "x";
    }

    void rateWatch() {
        QFETCH(double, rate);
        QFETCH(double, mrp);
        QFETCH(double, gst);
        QFETCH(QString, expiry);
        QFETCH(QString, expected);
        const MedicineModel dolo = stored(QStringLiteral("Dolo 650"));
        PurchaseProvider purchases;
        // With no earlier purchase of the medicine there is nothing to compare with, so last is
        // empty. This has to be checked before the first purchase is submitted below.
        QVERIFY(!purchases.rateWatch(line(dolo, 55, 75, 12, QStringLiteral("12/26"))).last);

        purchases.setSupplier(supplier());
        purchases.setInvoiceInfo(QStringLiteral("INV-1"), Clock::now().addDays(-3), QStringLiteral("Paid"),
                                 {});
        purchases.addDraftItem(line(dolo, 50, 75, 12, QStringLiteral("12/26")));
        purchases.submitPurchase();

        // The line asked about is never added to the draft; it is compared with the stored
        // purchase as it stands.
        const PurchaseProvider::RateWatch watch = purchases.rateWatch(line(dolo, rate, mrp, gst, expiry));
        QVERIFY(watch.last);
        QCOMPARE(watch.last->purchaseRate, 50.0);
        // The letters are added in the order the table uses, r m g s x, since the whole string is
        // compared. A flag that is wrongly set shows up as an extra letter.
        QString seen;
        seen += watch.rateChanged ? "r" : "";
        seen += watch.mrpChanged ? "m" : "";
        seen += watch.gstChanged ? "g" : "";
        seen += watch.shortDated ? "s" : "";
        seen += watch.expired ? "x" : "";
        QCOMPARE(seen, expected);
    }

    // The picker never gets more than asked for, however much matches, and matches generic names.
    void suggestionsAreBounded() {
        InventoryProvider inventory;
        // Makes Para 000 to Para 119, the number padded to three digits. The padding is what makes
        // the count for "para 11" below come out exact.
        for (int i = 0; i < 120; ++i)
            stored(QStringLiteral("Para %1").arg(i, 3, 10, QLatin1Char('0')));
        stored(QStringLiteral("Crocin"));
        // The medicines went straight into the store, so the provider has to load them before
        // medicines() can return them.
        inventory.loadInventory();
        const QList<MedicineModel> all = inventory.medicines();
        // An empty search matches everything, and the limit still cuts the 121 medicines to 50.
        QCOMPARE(MedicineSearch::suggest(all, QString(), 50).size(), 50);
        QCOMPARE(MedicineSearch::suggest(all, QStringLiteral("PARA"), 50).size(), 50);
        // Matches Para 110 to Para 119, ten in all. Para 011 is not among them, as its name has a
        // 0 before the 11. The result is below the limit, so nothing is cut off.
        QCOMPARE(MedicineSearch::suggest(all, QStringLiteral("para 11"), 50).size(), 10);
        // No name contains "crocin ip"; the one match comes from the generic name that stored()
        // builds.
        const QList<MedicineModel> generic = MedicineSearch::suggest(all, QStringLiteral("crocin ip"), 50);
        QCOMPARE(generic.size(), 1);
        QCOMPARE(generic[0].name, QStringLiteral("Crocin"));
        // named() wants the whole name, ignoring case. Part of a name, such as "croc", finds
        // nothing, whereas suggest() accepts parts.
        QCOMPARE(MedicineSearch::named(all, QStringLiteral("crocin"))->name, QStringLiteral("Crocin"));
        QVERIFY(!MedicineSearch::named(all, QStringLiteral("croc")));
    }

private:
    std::unique_ptr<TempStore> _temp;
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPurchaseLines)
#include "tst_purchase_lines.moc"
