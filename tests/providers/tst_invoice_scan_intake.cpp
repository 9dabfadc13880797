// What a photographed invoice puts into the purchase draft: the supplier matched or created, every
// line's medicine matched by its whole name, every value the model left out or gave out of range
// marked for the user, names cleaned, and medicines new to the catalogue stored only with the
// purchase, all in one change notice.
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/InvoiceScanIntake.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "support/PinnedNow.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Inserts straight into the store, past the inventory provider, and hands back the local copy,
// whose id the tests later compare with the ids on draft lines. The name doubles as the generic
// name. Nothing is loaded here, so the caller loads the provider after storing.
MedicineModel stored(const QString& name, const QString& unit, int packSize) {
    MedicineModel m;
    m.name = name;
    m.genericName = name;
    m.unit = unit;
    m.packSize = packSize;
    store().insertMedicine(m);
    return m;
}

// A key left out of the text is still absent when fromJson sees it, so a row can test a value that
// was not given apart from one given as 0 or below 0. Text that is not valid JSON throws in the
// parse, before any intake code runs.
OcrPurchaseItem read(const char* json) {
    return OcrPurchaseItem::fromJson(Json::parse(json));
}

// One fully read line for the medicine of that name.
OcrPurchaseItem fullLine(const QString& name) {
    // These values are all in range, so a line for a catalogue medicine comes out with nothing
    // marked. A new medicine still gets its schedule marked, as medicinesMatchedByWholeName
    // checks.
    Json line =
        Json::parse(R"({"batch_number": "B7", "expiry_date": "11/27", "quantity": 10, "free_quantity": 0,
                                "purchase_rate": 20, "mrp": 30, "gst_percent": 12})");
    // The name is set on the parsed object rather than pasted into the text, so quotes in it would
    // need no escaping.
    line["medicine_name"] = name.toStdString();
    return OcrPurchaseItem::fromJson(line);
}

// The table name is joined into the SQL because SQLite binds values, not names; the tests pass
// fixed names. COUNT gives one row even for an empty table, so index 0 can be read.
int count(const char* table) {
    return rows(std::string("SELECT COUNT(*) AS n FROM ") + table)[0]["n"].get<int>();
}

} // namespace

// Hand-built scan results go through apply() into the purchase draft, and the tests then read the
// draft and the tables. The moment of writing matters: the scan itself may already save a
// supplier, while new medicines stay in the draft until submitPurchase(). Row counts are taken
// before or after that call on purpose, so moving a submit or a count changes what a test proves.
class TestInvoiceScanIntake : public QObject {
    Q_OBJECT

private:
    // The store has to outlive the providers working on it. Being declared first, it is also the
    // last of these members to be destroyed, which matches the order in cleanup().
    std::unique_ptr<TempStore> _temp;
    std::unique_ptr<InventoryProvider> _inventory;
    std::unique_ptr<SupplierProvider> _suppliers;
    std::unique_ptr<PurchaseProvider> _purchases;
    // Copies as they were at the insert. The tests use their ids and read the database again when
    // they need the present values.
    MedicineModel _dolo;
    MedicineModel _benadryl;

    // The outcome counts what this one call did, not the whole draft: a second scan of the same
    // result reports 0 new medicines although the draft still holds one.
    InvoiceScanIntake::Outcome apply(const OcrInvoiceResult& result) {
        return InvoiceScanIntake::apply(result, *_suppliers, *_inventory, *_purchases);
    }

private slots:
    // Qt Test runs this before each test function and each data row, so rows share no draft,
    // supplier or medicine. The store comes first because the inserts and the providers after it
    // work on it.
    void init() {
        _temp = std::make_unique<TempStore>();
        // Tests date their invoices with Clock::now(), so a pinned moment gives the same dates in
        // every run.
        Clock::setNowForTesting(pinnedNow());
        _dolo = stored(QStringLiteral("Dolo 650"), QStringLiteral("Tablet"), 10);
        _benadryl = stored(QStringLiteral("Benadryl"), QStringLiteral("Syrup"), 1);
        _inventory = std::make_unique<InventoryProvider>();
        _suppliers = std::make_unique<SupplierProvider>();
        _purchases = std::make_unique<PurchaseProvider>();
        // Loaded after both inserts, so the catalogue a scan is matched against holds both
        // medicines. Suppliers are not loaded here; supplierMatching does that after storing its
        // own.
        _inventory->loadInventory();
    }

    // Providers go in the reverse of the order they were made, while the store is still open. Qt
    // Test calls this after a failed test as well.
    void cleanup() {
        _purchases.reset();
        _suppliers.reset();
        _inventory.reset();
        _temp.reset();
    }

    // The search runs one way only: the stored name has to contain the read one. "Sharma Dist"
    // lies inside "Sharma Distributors Pvt Ltd" and matches, but "Sharma Distributors Pvt Ltd"
    // does not lie inside "Sharma Distributors", so the last row expects a second supplier.
    void supplierMatching_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<bool>("matches");
        QTest::newRow("part of the stored name") << "Sharma Distributors Pvt Ltd"
                                                 << "Sharma Dist" << true;
        QTest::newRow("any letter case") << "Sharma Distributors Pvt Ltd"
                                         << "SHARMA dist" << true;
        QTest::newRow("longer than the stored name") << "Sharma Distributors"
                                                     << "Sharma Distributors Pvt Ltd" << false;
    }

    // The first supplier whose name holds the read name is chosen; otherwise one is created with
    // phone "N/A", and the next scan of that name finds it instead of creating another.
    void supplierMatching() {
        QFETCH(QString, existing);
        QFETCH(QString, readName);
        QFETCH(bool, matches);
        SupplierModel stored;
        stored.name = existing;
        stored.phone = QStringLiteral("9800000000");
        store().insertSupplier(stored);
        // The insert went past the provider, so loading now makes sure the existing supplier is
        // known before the scan.
        _suppliers->loadSuppliers();
        OcrInvoiceResult result;
        result.supplierName = readName;
        result.items = {fullLine(QStringLiteral("Dolo 650"))};

        // The count must be the same after both passes: 1 when the stored supplier matches, 2 when
        // one was created beside it. Creating again on the second pass would make it 3.
        for (int scan = 1; scan <= 2; ++scan) {
            apply(result);
            QCOMPARE(count("suppliers"), matches ? 1 : 2);
            const SupplierModel chosen = *_purchases->selectedSupplier();
            if (matches) {
                // Comparing ids rather than names shows that the stored supplier itself was
                // chosen, not a new one made in its likeness.
                QCOMPARE(chosen.id, stored.id);
            } else {
                QCOMPARE(chosen.name, readName);
                QCOMPARE(chosen.phone, QStringLiteral("N/A"));
                // Looks the created supplier up in the table by its id, so one held only in the
                // provider's memory would fail.
                QCOMPARE(rows("SELECT name FROM suppliers WHERE id = ?", {chosen.id}).size(), 1);
            }
        }
        QCOMPARE(_purchases->draftItems().size(), 2); // scanning twice appends the lines twice
    }

    // Each row gives the fields that differ and what the draft line must then hold. A batch number
    // is trimmed but keeps its letter case. An expiry that cannot be used, such as "13/2027",
    // stays as read and is marked. A missing or negative number arrives as 0 and is marked.
    void valuesLeftForTheUser_data() {
        QTest::addColumn<QString>("line");
        // The exact text of unconfirmedText(): the labels joined by ", ", or empty when nothing
        // waits for the user.
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("rate");
        // With no sale rate read, the MRP is used: 30 gives 30. A sale rate of 45 stands by
        // itself, and an MRP of 0 is then not marked. With neither, both are marked and the rate
        // is 0.
        QTest::addColumn<double>("saleRate");
        const QString base =
            QStringLiteral(R"("medicine_name": "Dolo 650", "free_quantity": 0, "gst_percent": 12)");
        // newRow returns a reference to a QTestData, which cannot be copied, and a lambda with a
        // deduced return type would try to copy it. Returning its address avoids that, and each
        // use dereferences it to stream the columns in.
        const auto row = [&](const char* name, const QString& fields) {
            return &(QTest::newRow(name) << QStringLiteral("{%1, %2}").arg(base, fields));
        };
        *row("all read",
             R"("batch_number": " dl9 ", "expiry_date": "11/27", "quantity": 10, "purchase_rate": 20,
                            "mrp": 30)")
            << ""
            << "dl9"
            << "11/27" << 10 << 20.0 << 30.0;
        *row("no batch", R"("expiry_date": "11/27", "quantity": 10, "purchase_rate": 20, "mrp": 30)")
            << "batch number"
            << ""
            << "11/27" << 10 << 20.0 << 30.0;
        *row("no expiry", R"("batch_number": "D1", "quantity": 10, "purchase_rate": 20, "mrp": 30)")
            << "expiry"
            << "D1"
            << "" << 10 << 20.0 << 30.0;
        *row("unreadable expiry",
             R"("batch_number": "D1", "expiry_date": "soon", "quantity": 10, "purchase_rate": 20, "mrp": 30)")
            << "expiry"
            << "D1"
            << "soon" << 10 << 20.0 << 30.0;
        *row("month 13",
             R"("batch_number": "D1", "expiry_date": "13/2027", "quantity": 10, "purchase_rate": 20,
                            "mrp": 30)")
            << "expiry"
            << "D1"
            << "13/2027" << 10 << 20.0 << 30.0;
        *row("month 00", R"("batch_number": "D1", "expiry_date": "00/27", "quantity": 10, "purchase_rate": 20,
                            "mrp": 30)")
            << "expiry"
            << "D1"
            << "00/27" << 10 << 20.0 << 30.0;
        *row("no quantity", R"("batch_number": "D1", "expiry_date": "11/27", "purchase_rate": 20, "mrp": 30)")
            << "quantity"
            << "D1"
            << "11/27" << 0 << 20.0 << 30.0;
        *row(
            "negative quantity",
            R"("batch_number": "D1", "expiry_date": "11/27", "quantity": -5, "purchase_rate": 20, "mrp": 30)")
            << "quantity"
            << "D1"
            << "11/27" << 0 << 20.0 << 30.0;
        *row(
            "negative rate",
            R"("batch_number": "D1", "expiry_date": "11/27", "quantity": 10, "purchase_rate": -20, "mrp": 30)")
            << "purchase rate"
            << "D1"
            << "11/27" << 10 << 0.0 << 30.0;
        *row("no MRP, a sale rate",
             R"("batch_number": "D1", "expiry_date": "11/27", "quantity": 10, "purchase_rate": 20, "mrp": 0,
                "sale_rate": 45)")
            << ""
            << "D1"
            << "11/27" << 10 << 20.0 << 45.0;
        *row("no rates at all", R"("batch_number": "D1", "expiry_date": "11/27", "quantity": 10)")
            << "purchase rate, MRP, sale rate"
            << "D1"
            << "11/27" << 10 << 0.0 << 0.0;
    }

    // A value the model did not give, or gave below 0, is left empty and marked rather than guessed
    // ("BAT-nnnn", "2026-12-31"), and the line cannot be saved until the user fills it in.
    void valuesLeftForTheUser() {
        QFETCH(QString, line);
        QFETCH(QString, marked);
        QFETCH(QString, batch);
        QFETCH(QString, expiry);
        QFETCH(int, quantity);
        QFETCH(double, rate);
        QFETCH(double, saleRate);
        OcrInvoiceResult result;
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid while read() parses it.
        result.items = {read(line.toUtf8().constData())};
        const InvoiceScanIntake::Outcome outcome = apply(result);
        QCOMPARE(outcome.linesAdded, 1);
        // Lines are counted here, not marks: the row without any rates has three labels but is
        // still one line to review.
        QCOMPARE(outcome.linesToReview, marked.isEmpty() ? 0 : 1);
        const PurchaseDraftItem item = _purchases->draftItems().at(0);
        QCOMPARE(item.unconfirmedText(), marked);
        QCOMPARE(item.medicine.id, _dolo.id);
        QCOMPARE(item.batchNumber, batch);
        QCOMPARE(item.expiryDate, expiry);
        QCOMPARE(item.quantity, quantity);
        QCOMPARE(item.purchaseRate, rate);
        QCOMPARE(item.saleRate, saleRate);

        // The scan result names no supplier, so one is set by hand together with the invoice
        // details. After that, the marked values are what is left to stop the purchase from being
        // saved.
        SupplierModel apex;
        apex.name = QStringLiteral("Apex");
        apex.phone = QStringLiteral("1");
        store().insertSupplier(apex);
        _purchases->setSupplier(apex);
        _purchases->setInvoiceInfo(QStringLiteral("A-1"), Clock::now(), QStringLiteral("Unpaid"), {});
        if (marked.isEmpty()) {
            _purchases->submitPurchase();
            QCOMPARE(count("purchases"), 1);
        } else {
            // A refused purchase writes no row and keeps the line in the draft, so the user can
            // fill in the value and submit again.
            QVERIFY_THROWS_EXCEPTION(AppError, _purchases->submitPurchase());
            QCOMPARE(count("purchases"), 0);
            QCOMPARE(_purchases->draftItems().size(), 1);
        }
    }

    // Expected results show a control or format character acting as a space, runs of spaces
    // becoming one, and the ends trimmed: the bell before " 650" adds no second space, and the
    // trailing U+202E leaves nothing behind.
    void cleanText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces around") << "  Dolo 650 \n" << 120 << "Dolo 650";
        // QStringLiteral keeps the text after U+0000; a plain C string converted to QString would
        // end there and "Tab" would not be tested.
        QTest::newRow("control characters")
            << QStringLiteral("Dolo\u0007 650\u0000Tab") << 120 << "Dolo 650 Tab";
        QTest::newRow("format characters") << QStringLiteral("Dolo\u200B650\u202E") << 120 << "Dolo 650";
        QTest::newRow("capped") << QString(300, QLatin1Char('A')) << 120 << QString(120, QLatin1Char('A'));
        // The limit counts UTF-16 units. The pill character takes two, so the text is 4 units long
        // and a cut at 3 would leave half a surrogate pair; the whole character is dropped
        // instead.
        QTest::newRow("never half a character") << QStringLiteral("AB\U0001F48A") << 3 << "AB";
    }

    void cleanText() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(InvoiceScanIntake::cleanText(text, limit), expected);
    }

    // Medicines match on their whole name in any letter case. A catalogue tablet read as a syrup is
    // only proposed; a syrup read as a tablet stays as it is. A name not in the catalogue makes one
    // new medicine, however many lines name it, and the catalogue is not touched.
    void medicinesMatchedByWholeName() {
        OcrInvoiceResult result;
        result.items = {
            read(
                R"({"medicine_name": "dolo 650", "dosage_form": "Syrup", "pack_size": 1, "batch_number": "D1",
                     "expiry_date": "11/27", "quantity": 10, "purchase_rate": 20, "mrp": 30, "gst_percent": 12})"),
            read(
                R"({"medicine_name": "Benadryl", "dosage_form": "Tablet", "pack_size": 15, "batch_number": "BN1",
                     "expiry_date": "11/27", "quantity": 10, "purchase_rate": 20, "mrp": 30, "gst_percent": 12})"),
            fullLine(QStringLiteral("Dolo 650 Tab")),
            fullLine(QStringLiteral("DOLO 650 TAB")),
        };
        const InvoiceScanIntake::Outcome outcome = apply(result);
        QCOMPARE(outcome.linesAdded, 4);
        // Four lines but one new medicine: two match the catalogue and the other two differ only
        // in letter case. "Dolo 650 Tab" contains the stored name "Dolo 650" and still must not
        // match it.
        QCOMPARE(outcome.newMedicines, 1);
        const QList<PurchaseDraftItem> lines = _purchases->draftItems();
        QCOMPARE(lines[0].medicine.id, _dolo.id);
        QCOMPARE(lines[0].proposedUnit->unit, QStringLiteral("Syrup"));
        QCOMPARE(lines[0].proposedUnit->packSize, 1);
        QCOMPARE(lines[1].medicine.id, _benadryl.id);
        QVERIFY(!lines[1].proposedUnit);
        QVERIFY(lines[2].newMedicine);
        QCOMPARE(lines[2].medicine.name, QStringLiteral("Dolo 650 Tab"));
        // The manufacturer a new medicine gets when the line names none.
        // newMedicinesComeInOneNotice picks out its new medicines by this text.
        QCOMPARE(lines[2].medicine.manufacturer, QStringLiteral("Standard Pharma"));
        // fullLine gives every other value, so this mark comes from the medicine being new, not
        // from the line.
        QCOMPARE(lines[2].unconfirmedText(), QStringLiteral("schedule"));
        QCOMPARE(lines[3].medicine.id, lines[2].medicine.id);
        QCOMPARE(count("medicines"), 2);
        QCOMPARE(rows("SELECT unit FROM medicines WHERE id = ?", {_dolo.id})[0]["unit"].get<std::string>(),
                 "Tablet");

        // A second scan of the same invoice still finds the medicine the draft will create.
        QCOMPARE(apply(result).newMedicines, 0);
        // Each scan appends four lines, so index 6 is the third line of the second scan, the one
        // that reads "Dolo 650 Tab" again.
        QCOMPARE(_purchases->draftItems().at(6).medicine.id, lines[2].medicine.id);
    }

    // Many new medicines from one photo reach the catalogue with the purchase: one transaction, one
    // change notice, no reload of the catalogue.
    void newMedicinesComeInOneNotice() {
        OcrInvoiceResult result;
        result.supplierName = QStringLiteral("New Traders");
        for (const char* name : {"Zincovit Syrup", "Becosules Capsule", "Volini Gel"})
            result.items.append(fullLine(QString::fromLatin1(name)));
        QCOMPARE(apply(result).newMedicines, 3);
        QCOMPARE(count("medicines"), 2);
        // A marked line cannot be submitted, and each new medicine has its schedule marked.
        // Setting it on a copy, which keeps the medicine's id, and passing that back is what lets
        // the submit below go through.
        for (const PurchaseDraftItem& line : _purchases->draftItems()) {
            MedicineModel checked = line.medicine;
            checked.scheduleType = QStringLiteral("Schedule H");
            _purchases->updateNewMedicine(checked);
        }
        _purchases->setInvoiceInfo(QStringLiteral("NT-1"), Clock::now(), QStringLiteral("Unpaid"), {});

        // Counting starts after the scan and the schedule edits, so the one notice expected is
        // that of the submit alone. A notice sent while the provider is loading would show up in
        // wholeLoads.
        int notices = 0;
        int wholeLoads = 0;
        connect(_inventory.get(), &InventoryProvider::changed, this, [&] {
            ++notices;
            wholeLoads += _inventory->isLoading() ? 1 : 0;
        });
        _purchases->submitPurchase();
        QCOMPARE(notices, 1);
        QCOMPARE(wholeLoads, 0);
        QCOMPARE(count("medicines"), 5);
        int found = 0;
        // Reads the provider's own list without loading it again, so the three medicines must have
        // arrived through the notice. Each has stock 10, from a quantity of 10 and no free units.
        for (const MedicineModel& medicine : _inventory->medicines()) {
            if (medicine.manufacturer == QLatin1String("Standard Pharma")) {
                ++found;
                QCOMPARE(medicine.scheduleType, QStringLiteral("Schedule H"));
                QCOMPARE(medicine.currentStock, 10);
            }
        }
        // Without this count the loop would pass even if it met none of the new medicines.
        QCOMPARE(found, 3);
    }

    // The rows sit at the edges of the accepted length: 4 and 8 digits are taken, 3 and 9 are not.
    // Spaces are trimmed before counting, and a JSON number is read like a string of digits.
    void hsnCodeFromThePhoto_data() {
        QTest::addColumn<QByteArray>("hsn"); // the line's "hsn" as JSON; empty: none given
        QTest::addColumn<QString>("known");  // then the catalogue medicine's code on the line
        QTest::addColumn<QString>("fresh");  // and the new medicine's
        QTest::newRow("eight digits") << QByteArray(R"("30049099")") << "30049099"
                                      << "30049099";
        QTest::newRow("spaces around") << QByteArray(R"(" 3004 ")") << "3004"
                                       << "3004";
        QTest::newRow("a number") << QByteArray("30042011") << "30042011"
                                  << "30042011";
        QTest::newRow("three digits") << QByteArray(R"("300")") << "30042019"
                                      << "3004";
        QTest::newRow("nine digits") << QByteArray(R"("300490991")") << "30042019"
                                     << "3004";
        QTest::newRow("not a code") << QByteArray(R"("N/A")") << "30042019"
                                    << "3004";
        QTest::newRow("none") << QByteArray() << "30042019"
                              << "3004";
    }

    // A code of 4 to 8 digits read from the line goes to the line's medicine, the catalogue's own
    // only when the purchase is saved; anything else leaves the medicine's code (a new one's 3004).
    // A second line of the same new medicine keeps the first line's code, whatever it reads.
    void hsnCodeFromThePhoto() {
        QFETCH(QByteArray, hsn);
        QFETCH(QString, known);
        QFETCH(QString, fresh);
        MedicineModel azithral;
        azithral.name = QStringLiteral("Azithral 500");
        // Differs from every code the rows read, so the check on the line tells a code taken from
        // the photo from the medicine's own.
        azithral.hsnCode = QStringLiteral("30042019");
        store().insertMedicine(azithral);
        // init() loaded the catalogue before this medicine existed, so it is loaded again.
        _inventory->loadInventory();
        // The code is parsed as JSON by itself, which lets a row pass either a quoted string or a
        // bare number. With no code the "hsn" key is left out of the line altogether.
        const auto lineOf = [&](const QString& name, const QByteArray& code) {
            Json line = Json::parse(R"({"batch_number": "B7", "expiry_date": "11/27", "quantity": 10,
                                        "purchase_rate": 20, "mrp": 30, "gst_percent": 5})");
            line["medicine_name"] = name.toStdString();
            if (!code.isEmpty())
                line["hsn"] = Json::parse(code.toStdString());
            return OcrPurchaseItem::fromJson(line);
        };
        OcrInvoiceResult result;
        result.items = {lineOf(QStringLiteral("Azithral 500"), hsn),
                        lineOf(QStringLiteral("Zincovit Syrup"), hsn),
                        lineOf(QStringLiteral("Zincovit Syrup"), QByteArray(R"("21069099")"))};
        apply(result);
        const QList<PurchaseDraftItem> lines = _purchases->draftItems();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].medicine.id, azithral.id);
        QCOMPARE(lines[0].medicine.hsnCode, known);
        QVERIFY(lines[1].newMedicine);
        QCOMPARE(lines[1].medicine.hsnCode, fresh);
        QCOMPARE(lines[2].medicine.id, lines[1].medicine.id);
        QCOMPARE(lines[2].medicine.hsnCode, fresh);
        // Nothing is submitted in this test, so the table must still hold the old code even where
        // the draft line already shows the one read.
        QCOMPARE(rows("SELECT hsn_code FROM medicines WHERE id = ?", {azithral.id})[0]["hsn_code"]
                     .get<std::string>(),
                 "30042019");
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestInvoiceScanIntake)
#include "tst_invoice_scan_intake.moc"
