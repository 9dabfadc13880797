/*
 * Checks what the store's reading calls return: lists, filters, searches, pages and totals. Small
 * fixtures write rows whose order, letter case and punctuation are chosen so that a wrong sort,
 * wildcard or boundary changes the result. Most tests compare ids or short labels with a fixed
 * list, while others compare one read with another or with plain SQL on the same tables. Several
 * tests change the tables with direct SQL, so that search indexes and kept totals have to follow
 * without help from the store's own writing calls. Each test and data row gets a new temporary
 * store.
 */
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "data/models/PurchaseModel.h"
#include "support/TempStore.h"

#include <QTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

// Qt Test keeps column values as QVariant, so the optional types have to be registered before
// addColumn and QFETCH can use them. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// The helper is a single shared instance, so the lambdas and fixtures below can reach it without
// having it passed in.
DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// The text must be one that DateTimeText::read accepts, since the result is dereferenced directly.
QDateTime at(const char* text) {
    return *DateTimeText::read(QString::fromLatin1(text));
}

// An empty text stands for no date. The pointer itself must not be null, unlike in maybe.
std::optional<QDateTime> maybeAt(const char* text) {
    return *text ? std::optional<QDateTime>(at(text)) : std::nullopt;
}

// Only a null pointer means no value; an empty text stays a present but empty string. The filter
// tests need both, as "empty query" and "no filter" are separate rows.
std::optional<QString> maybe(const char* text) {
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Sales with awkward texts: wildcards, a backslash, letter case, a day's last second.
void addInvoices() {
    // Kept as plain C strings so that the table below reads like the rows it creates.
    struct Sale {
        const char* createdAt;
        const char* number;
        const char* name;
        const char* phone;
        const char* mode;
        double total;
    };
    // The rows work in pairs. An unescaped % in "50%" would also find "500 Club", and an unescaped
    // _ in "a_b" would also find "AxB Medical". Sales 3 and 4 are one second apart across
    // midnight, which tests the date limits. The name of sale 7 holds a single backslash. The
    // totals add up to 555.5, the figure the dashboard test expects.
    const Sale sales[] = {
        {"2025-03-01T09:00:00.000", "INV-2025-0001", "Walk-in Customer", "", "Cash", 100},
        {"2025-03-02T18:30:00.000", "INV-2025-0002", "Ramesh Sharma", "9876543210", "UPI / QR", 250.5},
        {"2025-03-02T23:59:59.000", "INV-2025-0003", "50% Club", "080-2211-1100", "Credit (Khata)", 75},
        {"2025-03-03T00:00:00.000", "INV-2025-0004", "500 Club", "", "Card / POS", 40},
        {"2025-03-04T11:15:00.000", "INV-2025-0005", "A_B Stores", "", "Cash", 60},
        {"2025-03-05T08:00:00.000", "INV-2025-0006", "AxB Medical", "", "UPI / QR", 20},
        {"2025-03-05T09:00:00.000", "INV-2025-0007", "R\\K Pharma", "", "Cash", 10},
    };
    for (const Sale& sale : sales) {
        InvoiceModel invoice;
        // The id takes the last digit of the number, so INV-2025-0003 becomes inv-3. Tests that
        // change a row by id depend on this.
        invoice.id = QStringLiteral("inv-") + QLatin1String(sale.number).right(1);
        invoice.invoiceNumber = sale.number;
        invoice.customerName = sale.name;
        invoice.customerPhone = sale.phone;
        invoice.totalAmount = sale.total;
        invoice.paymentMode = sale.mode;
        invoice.paidAmount = sale.total;
        invoice.createdAt = at(sale.createdAt);
        invoice.updatedAt = invoice.createdAt;
        // Goes in as a plain row, so the chosen createdAt is what gets stored, and the sale needs
        // no medicines, batches or customers to exist.
        store().insertRow(QStringLiteral("invoices"), invoice.toMap());
    }
}

// The medicine and batch ids name no rows in the tests that use this. The total follows from the
// quantity: 3 units at 12.5 make 37.5.
InvoiceItemModel line(const char* id, const char* invoiceId, const char* name, int quantity) {
    InvoiceItemModel item;
    item.id = id;
    item.invoiceId = invoiceId;
    item.medicineId = "med";
    item.medicineName = name;
    item.batchId = "bat";
    item.batchNumber = "B1";
    item.expiryDate = "10/26";
    item.quantity = quantity;
    item.unitPrice = 12.5;
    item.totalAmount = 12.5 * quantity;
    return item;
}

// Keeps the order of the list and takes the last digit only, which is enough while the fixture
// numbers end in 1 to 7.
QStringList numbersOf(const QList<InvoiceModel>& invoices) {
    QStringList numbers;
    for (const InvoiceModel& invoice : invoices)
        numbers << invoice.invoiceNumber.right(1);
    return numbers;
}

// Prescription, dispensing and creation all get the same moment, so a test cannot tell by which of
// them a list was sorted. Patient, doctor, batch and schedule are parameters because searches and
// filters look at them.
void addRegisterRow(const QString& id, const char* dispensed, const QString& medicine, const QString& patient,
                    const QString& doctor, const QString& batch, const QString& schedule, int quantity = 1) {
    NrxRecordModel record;
    record.id = id;
    record.invoiceId = QStringLiteral("inv");
    record.invoiceNumber = QStringLiteral("INV-2025-0001");
    record.medicineId = QStringLiteral("med");
    record.medicineName = medicine;
    record.scheduleType = schedule;
    record.batchNumber = batch;
    record.quantity = quantity;
    record.patientName = patient;
    record.doctorName = doctor;
    record.doctorRegNo = QStringLiteral("REG-1");
    record.prescriptionDate = at(dispensed);
    record.dispensingDate = at(dispensed);
    record.createdAt = at(dispensed);
    store().insertRow(QStringLiteral("nrx_register"), record.toMap());
}

// Four register rows with one unit each, shared by the search, period and summary tests.
void addRegister() {
    struct Entry {
        const char* id;
        const char* dispensed;
        const char* medicine;
        const char* patient;
        const char* doctor;
        const char* batch;
        const char* schedule;
    };
    // n3 is dated before n2 although it is written after it, so the order by date, latest first,
    // is n4, n2, n3, n1 and differs from plain reverse insertion. Kumar stands in two patient
    // names, once first and once last. The batches TRM_7 and CDX%9 hold the two LIKE wildcards as
    // ordinary characters.
    const Entry entries[] = {
        {"n1", "2025-02-01T10:00:00.000", "Alprazolam 0.5", "Ramesh Kumar", "Dr. Anil Rao", "ALP-01",
         "Schedule H1"},
        {"n2", "2025-02-03T10:00:00.000", "Tramadol 50", "Sita Devi", "Dr. Meera Nair", "TRM_7",
         "Narcotic / NRX"},
        {"n3", "2025-02-02T10:00:00.000", "Codeine Syrup", "Kumar Swamy", "Dr. Anil Rao", "CDX%9",
         "Narcotic / NRX"},
        {"n4", "2025-02-04T10:00:00.000", "Zolpidem 10", "Priya", "Dr. Iqbal", "ZLP1", "Schedule H1"},
    };
    for (const Entry& e : entries)
        addRegisterRow(e.id, e.dispensed, e.medicine, e.patient, e.doctor, e.batch, e.schedule);
}

// Rows for two customers and two suppliers, with c1 appearing twice so that a party filter has
// more than one hit.
void addLedger() {
    struct Entry {
        const char* id;
        const char* type;
        const char* party;
        const char* createdAt;
    };
    // Written out of date order. By date they run L1, L3, L5, L2, L4, so the newest-first list
    // cannot come from insertion order.
    const Entry entries[] = {
        {"L1", "customer", "c1", "2025-03-01T10:00:00.000"},
        {"L2", "supplier", "s1", "2025-03-04T10:00:00.000"},
        {"L3", "customer", "c2", "2025-03-02T10:00:00.000"},
        {"L4", "customer", "c1", "2025-03-05T10:00:00.000"},
        {"L5", "supplier", "s2", "2025-03-03T10:00:00.000"},
    };
    for (const Entry& e : entries) {
        LedgerEntryModel entry;
        entry.id = e.id;
        entry.partyType = e.type;
        entry.partyId = e.party;
        entry.partyName = e.party;
        entry.transactionType = "debit";
        entry.amount = 10;
        entry.referenceType = "sale";
        entry.createdAt = at(e.createdAt);
        store().insertRow(QStringLiteral("ledger_entries"), entry.toMap());
    }
}

} // namespace

// The store is rebuilt around each run, so a fixture can use fixed ids without meeting its own
// rows from an earlier one.
class TestReads : public QObject {
    Q_OBJECT

private slots:
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    // Stock counts every batch, expired or empty; the batch lists show only batches with stock,
    // by expiry text.
    void catalogueAndBatches() {
        // Returns the model because its generated id is needed to attach batches to it.
        const auto medicine = [](const char* name) {
            MedicineModel m;
            m.name = name;
            store().insertMedicine(m);
            return m;
        };
        const MedicineModel zinc = medicine("Zincovit");         // no batches
        const MedicineModel amlo = medicine("amlodipine 5");     // mixed batches
        const MedicineModel benadryl = medicine("Benadryl");     // only empty batches
        const MedicineModel crocin = medicine("Crocin Advance"); // one batch
        // Takes the medicine id as text and not a model, so that a batch can also be given an id
        // no medicine has.
        const auto batch = [](const QString& medicineId, const char* number, const char* expiry, int stock) {
            BatchModel b;
            b.medicineId = medicineId;
            b.batchNumber = number;
            b.expiryDate = expiry;
            b.stockQuantity = stock;
            store().insertBatch(b);
        };
        // These four batches add up to 5 + 0 + 7 - 2 = 10: a negative stock lowers the sum,
        // although that batch is in no list.
        batch(amlo.id, "A-live", "12/25", 5);
        batch(amlo.id, "A-empty", "01/24", 0);
        batch(amlo.id, "A-expired", "01/20", 7);
        batch(amlo.id, "A-short", "06/26", -2);
        batch(benadryl.id, "B-empty", "03/27", 0);
        batch(crocin.id, "C-live", "02/26", 4);
        // It has stock and the earliest expiry text, so it would lead the list of all batches if
        // batches without a medicine were shown.
        batch(QStringLiteral("no-such-medicine"), "X-orphan", "01/19", 9);

        QStringList catalogue;
        for (const MedicineModel& m : store().getMedicines())
            catalogue << QStringLiteral("%1=%2").arg(m.name).arg(m.currentStock);
        // Names sort by byte value, so the lower-case amlodipine comes after Zincovit. Zero
        // appears both for a medicine without batches and for one whose batches are all empty.
        QCOMPARE(catalogue, (QStringList{"Benadryl=0", "Crocin Advance=4", "Zincovit=0", "amlodipine 5=10"}));

        QStringList all;
        for (const BatchModel& b : store().getAllBatches())
            all << b.batchNumber + '/' + b.medicineName.value_or("?");
        // Expiry is compared as text: 02/26 comes before 12/25 although it is the later month. The
        // empty, the negative and the orphan batch are all absent.
        QCOMPARE(all,
                 (QStringList{"A-expired/amlodipine 5", "C-live/Crocin Advance", "A-live/amlodipine 5"}));

        QStringList ofAmlo;
        for (const BatchModel& b : store().getBatchesForMedicine(amlo.id)) {
            ofAmlo << b.batchNumber;
            // The list for one medicine leaves the name unset, whereas the list of all batches
            // fills it in.
            QVERIFY(!b.medicineName);
        }
        QCOMPARE(ofAmlo, (QStringList{"A-expired", "A-live"}));
        QVERIFY(store().getBatchesForMedicine(benadryl.id).isEmpty());
        QVERIFY(store().getBatchesForMedicine(zinc.id).isEmpty());

        // Besides its batches, the medicine itself must be gone, leaving three of the four.
        store().deleteMedicine(amlo.id);
        QVERIFY(store().getBatchesForMedicine(amlo.id).isEmpty());
        QCOMPARE(store().getMedicines().size(), 3);
    }

    // The lists come from a pass over each table put into the indexes' order: names and expiry
    // texts compare byte by byte, ties keep id order (medicines) and insertion order (batches),
    // whatever gaps the rowids have, and texts shared between rows keep their values.
    void catalogueOrderHoldsForTiesAndGaps() {
        // Zinc and Crocin each occur twice to make ties. Capitals sort before small letters, and
        // É, whose first byte in UTF-8 is above all ASCII letters, sorts last.
        const QStringList names{"Zinc", "crocin", "Crocin", "Émoxil", "Zinc", "Crocin", "Zinc 2"};
        QStringList ids;
        for (int i = 0; i < names.size(); ++i) {
            MedicineModel m;
            // Ids run backwards, from m7 for the first name to m1 for the last. In a tie the later
            // medicine therefore comes first: m3 before m7 for Zinc, m2 before m5 for Crocin. A
            // list that fell back on insertion order would fail.
            m.id = QStringLiteral("m%1").arg(names.size() - i);
            m.name = names[i];
            // The categories alternate, so each text is shared by several rows and a value handed
            // to the wrong row shows up in the loop below.
            m.category = i % 2 ? "Tablet" : "Syrup";
            store().insertMedicine(m);
            ids << m.id;
        }
        // Repeats of 12/26 and 01/27 make the ties; the ISO date and the Greek letter show that
        // the texts are compared as they stand and not read as dates.
        const QStringList expiries{"12/26", "2026-01-31", "12/26", "01/27", "12/26", "Ω", "01/27", "12/26"};
        for (int i = 0; i < expiries.size(); ++i) {
            BatchModel b;
            // There are eight batches and seven medicines, so B7 wraps round to the medicine of
            // B0.
            b.medicineId = ids[i % ids.size()];
            b.batchNumber = QStringLiteral("B%1").arg(i);
            b.expiryDate = expiries[i];
            // Only B4 has no stock, which is why seven of the eight batches are expected at the
            // end.
            b.stockQuantity = i == 4 ? 0 : 1 + i;
            // B0, B3 and B6 have no supplier, so null and set values alternate through the rows.
            b.supplierId = i % 3 ? std::optional<QString>("s1") : std::nullopt;
            store().insertBatch(b);
        }
        // Far-apart rowids: the order can no longer be kept in a table indexed by rowid.
        store().database().exec(
            "UPDATE batches SET rowid = rowid * 1000000007 WHERE batch_number IN ('B2', 'B6')");
        // This moves the second Zinc far behind all others by rowid. Its id still puts it ahead of
        // the first Zinc, so a tie settled by rowid would be noticed.
        store().database().exec("UPDATE medicines SET rowid = rowid + 5000000000 WHERE id = 'm3'");

        // Reads the first column of a query as texts. SQLite's own ORDER BY serves as the
        // yardstick for the order of the store's lists.
        const auto column = [](const char* sql) {
            QStringList values;
            SQLite::Statement query(store().database(), sql);
            while (query.executeStep())
                values << QString::fromStdString(query.getColumn(0).getString());
            return values;
        };
        QStringList medicineOrder;
        for (const MedicineModel& m : store().getMedicines()) {
            medicineOrder << m.id;
            // The condition names the medicines at odd positions: crocin, Émoxil and m2, the
            // second Crocin. The three comparisons together form the test of the conditional.
            QCOMPARE(m.category,
                     m.name == "crocin" || m.name == "Émoxil" || m.id == "m2" ? "Tablet" : "Syrup");
        }
        QCOMPARE(medicineOrder, column("SELECT id FROM medicines ORDER BY name, id"));

        QStringList batchOrder;
        for (const BatchModel& b : store().getAllBatches()) {
            batchOrder << b.batchNumber;
            // The batch number carries the position at which the batch was written, so B5 leads
            // back to the values it was given whatever place it now has.
            const int i = b.batchNumber.mid(1).toInt();
            QCOMPARE(b.expiryDate, expiries[i]);
            QCOMPARE(b.medicineId, ids[i % ids.size()]);
            QCOMPARE(b.supplierId, i % 3 ? std::optional<QString>("s1") : std::nullopt);
        }
        // With the rowids changed above, B2 now comes after B7 among the 12/26 batches, although
        // it was inserted earlier. The expected list is therefore sorted by rowid and not by batch
        // number.
        QCOMPARE(batchOrder, column("SELECT batch_number FROM batches WHERE stock_quantity > 0 "
                                    "ORDER BY expiry_date, rowid"));
        QCOMPARE(batchOrder.size(), 7);
    }

    // Rows are read straight from the statement: a stored value of the wrong kind still fails with
    // the table and the column named, and a whole number stored as a real is truncated.
    void storedValuesAreChecked() {
        MedicineModel medicine;
        medicine.name = "Dolo 650";
        store().insertMedicine(medicine);
        BatchModel batch;
        batch.medicineId = medicine.id;
        batch.batchNumber = "D-1";
        batch.expiryDate = "12/27";
        batch.stockQuantity = 3;
        store().insertBatch(batch);

        // A column for integers still keeps 7.9 as a real, because turning it into an integer
        // would lose the fraction. Both the batch list and the summed stock must then read 7, not
        // 8.
        store().database().exec("UPDATE batches SET stock_quantity = 7.9");
        QCOMPARE(store().getAllBatches().value(0).stockQuantity, 7);
        QCOMPARE(store().getMedicines().value(0).currentStock, 7);

        // A row that cannot be read is left out of its list and counted; the other rows still load.
        BatchModel second = batch;
        // The copy still has the id of the first batch and needs its own before it can be
        // inserted.
        second.id = QStringLiteral("batch-second");
        second.batchNumber = "D-2";
        store().insertBatch(second);
        // Text that is no number stays text in the column, which makes this row unreadable while
        // its neighbour is left alone.
        store().database().exec("UPDATE batches SET mrp = 'twelve' WHERE batch_number = 'D-1'");
        const QList<BatchModel> readable = store().getAllBatches();
        QCOMPARE(readable.size(), 1);
        QCOMPARE(readable.first().batchNumber, QStringLiteral("D-2"));
        // The count is looked up by table name after the list has been read, as it is the read
        // that finds the bad row.
        QCOMPARE(DatabaseHelper::unreadableRows().value(QStringLiteral("batches")), 1);
        store().database().exec("UPDATE batches SET mrp = 12");
        QCOMPARE(store().getAllBatches().size(), 2);
        // Reading the list again without a bad row takes the table out of the counts altogether,
        // not just down to zero.
        QVERIFY(!DatabaseHelper::unreadableRows().contains(QStringLiteral("batches")));
    }

    // Customers and suppliers sort by name with capitals first, expenses by date with the newest
    // first. All three groups are inserted in another order than the expected one.
    void listsAreOrdered() {
        for (const char* name : {"bala", "Zara", "Arun"}) {
            CustomerModel customer;
            customer.name = name;
            store().insertCustomer(customer);
        }
        for (const char* name : {"medplus", "Apollo", "Zydus"}) {
            SupplierModel supplier;
            supplier.name = name;
            store().insertSupplier(supplier);
        }
        for (const char* date :
             {"2025-03-02T00:00:00.000", "2025-03-09T00:00:00.000", "2025-02-28T00:00:00.000"}) {
            ExpenseModel expense;
            expense.category = "Misc";
            // The title repeats the date text, so its first ten characters show which expense
            // stands where.
            expense.title = date;
            expense.date = at(date);
            store().insertExpense(expense);
        }

        QStringList customers, suppliers, expenses;
        for (const auto& c : store().getCustomers())
            customers << c.name;
        for (const auto& s : store().getSuppliers())
            suppliers << s.name;
        for (const auto& e : store().getExpenses())
            expenses << e.title.left(10);
        QCOMPARE(customers, (QStringList{"Arun", "Zara", "bala"}));
        QCOMPARE(suppliers, (QStringList{"Apollo", "Zydus", "medplus"}));
        QCOMPARE(expenses, (QStringList{"2025-03-09", "2025-03-02", "2025-02-28"}));
    }

    // Each row gives one filter or one combination of them. The fixture is the same throughout, so
    // every expected list is a selection from 7 down to 1.
    void invoiceFilters_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<QString>>("query");
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<QDateTime>>("start");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QStringList>("expected"); // last digit of the invoice number, newest first

        // A null query or mode means that the filter is not set, and for the dates an empty text
        // does the same. Empty parts are dropped when splitting, since otherwise an expected ""
        // would become a list with one empty entry and never equal an empty result.
        const auto row = [](const char* tag, int limit, const char* query, const char* mode,
                            const char* start, const char* end, const char* expected) {
            QTest::newRow(tag) << limit << maybe(query) << maybe(mode) << maybeAt(start) << maybeAt(end)
                               << QString::fromLatin1(expected).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        row("no filter", 200, nullptr, nullptr, "", "", "7 6 5 4 3 2 1");
        row("limit", 3, nullptr, nullptr, "", "", "7 6 5");
        // Zero is a real limit and gives no rows; it does not mean unlimited.
        row("limit 0", 0, nullptr, nullptr, "", "", "");
        // Blanks alone count as no query. Searched for literally, three spaces would match
        // nothing.
        row("blank query", 200, "   ", nullptr, "", "", "7 6 5 4 3 2 1");
        row("empty query", 200, "", nullptr, "", "", "7 6 5 4 3 2 1");
        // The text All switches the mode filter off, though no invoice has such a mode.
        row("mode All", 200, nullptr, "All", "", "", "7 6 5 4 3 2 1");
        row("mode", 200, nullptr, "UPI / QR", "", "", "6 2");
        // The mode must be equal as a whole, so the beginning of "UPI / QR" finds nothing.
        row("mode is exact", 200, nullptr, "UPI", "", "", "");
        row("number in any case", 200, "iNv-2025-0004", nullptr, "", "", "4");
        row("name in any case", 200, "sHaRmA", nullptr, "", "", "2");
        row("phone", 200, "98765", nullptr, "", "", "2");
        row("inside a phone", 200, "2211", nullptr, "", "", "3");
        row("trimmed", 200, "  sharma  ", nullptr, "", "", "2");
        // As a wildcard the % would also let "500 Club" through and give 4 as well.
        row("percent is literal", 200, "50%", nullptr, "", "", "3");
        // Here the near miss is "AxB Medical", sale 6. The hit itself also differs in letter case.
        row("underscore is literal", 200, "a_b", nullptr, "", "", "5");
        // The C++ literal is a single backslash. It is shorter than three characters, and it must
        // not act as an escape sign.
        row("backslash is literal", 200, "\\", nullptr, "", "", "7");
        row("no match", 200, "zzz", nullptr, "", "", "");
        row("start is inclusive", 200, nullptr, nullptr, "2025-03-02T23:59:59.000", "", "7 6 5 4 3");
        // Sale 3 falls on the very limit and is kept; sale 4, one second later, is not.
        row("end at a day's last second", 200, nullptr, nullptr, "", "2025-03-02T23:59:59.000", "3 2 1");
        row("one day", 200, nullptr, nullptr, "2025-03-02T00:00:00.000", "2025-03-02T23:59:59.000", "3 2");
        // The text alone finds sales 3 and 4, and the mode then leaves only 3.
        row("all together", 200, "club", "Credit (Khata)", "2025-03-01T00:00:00.000",
            "2025-03-31T23:59:59.000", "3");
        // Cash has sales 7, 5 and 1. The limit cuts the filtered list, so the newest of them
        // remains.
        row("mode and limit", 1, nullptr, "Cash", "", "", "7");
        row("query and dates", 200, "club", nullptr, "2025-03-03T00:00:00.000", "", "4");
    }
    // The fixture is written anew for each row because init has just made an empty store.
    void invoiceFilters() {
        QFETCH(int, limit);
        QFETCH(std::optional<QString>, query);
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<QDateTime>, start);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QStringList, expected);
        addInvoices();
        QCOMPARE(numbersOf(store().getInvoices(
                     limit, {.query = query, .paymentMode = mode, .startDate = start, .endDate = end})),
                 expected);
    }

    // The search index follows every change of the invoices: insert, update, replace (the restore),
    // delete and wipe, and a file that had no index gets one filled from its invoices. After each
    // step the index agrees with the table (SQLite's own check) and the search finds what it should.
    void searchIndexKeptInStep() {
        // Goes through the ordinary invoice filter and not the index itself, so the whole way from
        // the typed text to the rows is tested.
        const auto search = [](const char* text) {
            DatabaseHelper::InvoiceFilter filter;
            filter.query = QString::fromUtf8(text);
            return numbersOf(store().getInvoices(200, filter));
        };
        // Inserting this word into the column named like the table is a command to the full-text
        // index and adds no row. A damaged index makes the statement fail, and the exception from
        // exec then ends the test.
        const auto agrees = [] {
            store().database().exec(
                "INSERT INTO invoices_search(invoices_search) VALUES ('integrity-check')");
        };
        addInvoices();
        agrees();
        QCOMPARE(search("sharma"), QStringList{QStringLiteral("2")});

        // Fetches the complete stored row, so the update and the replace below change only the
        // name and leave the other columns as they were.
        Json row = store().rowById(QStringLiteral("invoices"), QStringLiteral("inv-2"));
        row["customer_name"] = "Ravi Kumar";
        store().updateRow(QStringLiteral("invoices"), row);
        agrees();
        // The old text must be gone from the index as well as the new one found; an index that
        // only added entries would still return sale 2.
        QCOMPARE(search("sharma"), QStringList{});
        QCOMPARE(search("ravi k"), QStringList{QStringLiteral("2")});

        row["customer_name"] = "Sharma \"Raju\" Stores";
        // Replacing is tested apart from updating because SQLite removes the old row without
        // running delete triggers unless recursive triggers are switched on. The next search shows
        // whether the old name was left in the index.
        store().insertOrReplaceRow(QStringLiteral("invoices"), row);
        agrees();
        QCOMPARE(search("ravi k"), QStringList{});
        QCOMPARE(search("sharma"), QStringList{QStringLiteral("2")});
        // Quotes have a meaning in full-text queries, so a typed quote must be passed on as plain
        // text.
        QCOMPARE(search("\"raju\""), QStringList{QStringLiteral("2")});

        // Both club sales matched before; with sale 3 gone, only 4 is left.
        store().database().exec("DELETE FROM invoices WHERE id = 'inv-3'");
        agrees();
        QCOMPARE(search("club"), QStringList{QStringLiteral("4")});

        store().clearAllData();
        agrees();
        QCOMPARE(search("inv-2025"), QStringList{});
        // The same ids and numbers come back after the wipe. Entries left over from the first
        // filling would show as a failed check or as extra hits.
        addInvoices();
        agrees();
        QCOMPARE(search("inv-2025"), (QStringList{"7", "6", "5", "4", "3", "2", "1"}));

        // A file from before the index (at the step before it, so without the later steps' tables
        // and triggers either): opened again, it gets the index with its invoices in it.
        const auto& steps = Schema::upgradeSteps();
        // The step is found by what its first statement mentions and not by a fixed version
        // number, so steps added later do not break the test.
        const auto indexStep =
            std::find_if(steps.cbegin(), steps.cend(), [](const Schema::UpgradeStep& step) {
                return !step.statements.empty() &&
                       QString::fromUtf8(step.statements.front()).contains(QLatin1String("invoices_search"));
            });
        QVERIFY(indexStep != steps.cend());
        // From here the file is taken back to the state before that step: search and figure
        // tables, triggers, the counter row, then later tables and columns, and last the version
        // number.
        store().database().exec("DROP TABLE invoices_search");
        store().database().exec("DROP TABLE nrx_search");
        store().database().exec("DROP TABLE nrx_figures");
        // SQLite drops a trigger together with the table it is attached to, not with a table it
        // writes to, so these are dropped by name. There is no IF EXISTS: a name that no longer
        // exists fails the test.
        for (const char* trigger :
             {"invoices_search_insert", "invoices_search_delete", "invoices_search_update",
              "nrx_search_insert", "nrx_search_delete", "nrx_search_update", "invoices_total_in",
              "invoices_total_out", "invoices_total_changed", "nrx_figures_insert", "nrx_figures_delete",
              "nrx_figures_update"})
            store().database().exec(std::string("DROP TRIGGER ") + trigger);
        store().database().exec("DELETE FROM store_counters WHERE name = 'invoice_paise'");
        // Columns and tables of later steps go too, so the steps can add them again.
        for (const Schema::Table& table : Schema::tables()) {
            // A table from this step or a later one goes as a whole. The continue is needed
            // because its columns cannot be dropped one by one afterwards.
            if (table.since >= indexStep->version) {
                store().database().exec(std::string("DROP TABLE ") + table.name);
                continue;
            }
            for (const Schema::Column& column : table.columns) {
                // Tables older than the step stay and lose only the columns that came with it or
                // later.
                if (column.since >= indexStep->version)
                    store().database().exec(std::string("ALTER TABLE ") + table.name + " DROP COLUMN " +
                                            column.name);
            }
        }
        // One below the step's version, so that the next opening starts with exactly this step.
        store().database().exec("PRAGMA user_version = " + std::to_string(indexStep->version - 1));
        // Closes the file. The next call that needs the database opens it again and runs the
        // upgrade steps, and that must end at the current version.
        store().resetForTesting();
        QCOMPARE(store().database().execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
        agrees();
        QCOMPARE(search("sharma"), QStringList{QStringLiteral("2")});
        // A near miss: the phone of sale 3 has 080- but no further zero in front of it. The next
        // search, a real part of the same phone, must find it.
        QCOMPARE(search("0080-"), QStringList{});
        QCOMPARE(search("080-2211"), QStringList{QStringLiteral("3")});
    }

    void invoicesCarryTheirLines() {
        addInvoices();
        // The line for inv-3 is written between the two for inv-2, so lines have to be grouped by
        // invoice id and cannot be taken in runs.
        for (const auto& item : {line("i2-a", "inv-2", "Dolo 650", 2), line("i3-a", "inv-3", "Pan 40", 1),
                                 line("i2-b", "inv-2", "Allegra", 3)})
            store().insertRow(QStringLiteral("invoice_items"), item.toMap());

        // All seven invoices must come back, including the five that have no lines.
        const auto invoices = store().getInvoices(200);
        QCOMPARE(invoices.size(), 7);
        for (const InvoiceModel& invoice : invoices) {
            QStringList lines;
            for (const InvoiceItemModel& item : invoice.items) {
                QCOMPARE(item.invoiceId, invoice.id);
                lines << item.id;
            }
            if (invoice.id == QLatin1String("inv-2")) {
                // Within an invoice the lines keep the order in which they were written.
                QCOMPARE(lines, (QStringList{"i2-a", "i2-b"}));
                QCOMPARE(invoice.items[1].quantity, 3);
                QCOMPARE(invoice.items[1].totalAmount, 37.5);
                // The invoice keeps its stored total. Its two lines come to 25 + 37.5 = 62.5, so a
                // total recomputed from the lines would differ from 250.5.
                QCOMPARE(invoice.totalAmount, 250.5);
                QCOMPARE(invoice.paymentMode, QStringLiteral("UPI / QR"));
            } else if (invoice.id == QLatin1String("inv-3")) {
                QCOMPARE(lines, QStringList{"i3-a"});
            } else {
                QVERIFY2(lines.isEmpty(), qPrintable(invoice.id));
            }
        }
    }

    // A row without an id (the column allows NULL) cannot become a record: the read leaves it out and
    // counts it instead of failing somewhere inside the line lookup.
    void invoiceWithoutIdIsReported() {
        addInvoices();
        // Read before the damage, so the test depends on the difference of one row and not on the
        // size of the fixture.
        const qsizetype all = store().getInvoices(200).size();
        store().database().exec("UPDATE invoices SET id = NULL WHERE invoice_number = 'INV-2025-0007'");
        const QList<InvoiceModel> readable = store().getInvoices(200);
        QCOMPARE(readable.size(), all - 1);
        // Shows that the row left out is the damaged one and not some other invoice.
        QVERIFY(std::none_of(readable.cbegin(), readable.cend(), [](const InvoiceModel& invoice) {
            return invoice.invoiceNumber == QStringLiteral("INV-2025-0007");
        }));
        QCOMPARE(DatabaseHelper::unreadableRows().value(QStringLiteral("invoices")), 1);
        // The damaged sale was paid in cash, so a filter on another mode still returns both of its
        // sales, 6 and 2.
        QCOMPARE(store()
                     .getInvoices(200, {.query = std::nullopt,
                                        .paymentMode = "UPI / QR",
                                        .startDate = std::nullopt,
                                        .endDate = std::nullopt})
                     .size(),
                 2);
    }

    // Searches shorter than three characters and longer ones take different ways to the rows, so
    // literal wildcards are tested on both.
    void registerSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("everything, latest first") << ""
                                                  << "All" << QStringList{"n4", "n2", "n3", "n1"};
        QTest::newRow("blank search") << "   "
                                      << "All" << QStringList{"n4", "n2", "n3", "n1"};
        // Kumar is the last name in n1 and the first name in n3; either place counts, and the
        // later date comes first.
        QTest::newRow("patient") << "kumar"
                                 << "All" << QStringList{"n3", "n1"};
        // Outer blanks and letter case do not matter for the text, but the blank between the words
        // does belong to it.
        QTest::newRow("doctor") << " anil RAO "
                                << "All" << QStringList{"n3", "n1"};
        QTest::newRow("medicine") << "TRAMADOL"
                                  << "All" << QStringList{"n2"};
        QTest::newRow("batch") << "alp-01"
                               << "All" << QStringList{"n1"};
        QTest::newRow("schedule") << ""
                                  << "Narcotic / NRX" << QStringList{"n2", "n3"};
        // The text is the beginning of "Schedule H1", so a prefix comparison would wrongly return
        // n1 and n4.
        QTest::newRow("schedule is exact") << ""
                                           << "Schedule H" << QStringList{};
        QTest::newRow("search and schedule") << "kumar"
                                             << "Narcotic / NRX" << QStringList{"n3"};
        // One character only: as a wildcard it would match every row, taken literally it is found
        // just in the batch TRM_7.
        QTest::newRow("underscore is literal") << "_"
                                               << "All" << QStringList{"n2"};
        QTest::newRow("percent is literal") << "%"
                                            << "All" << QStringList{"n3"};
        // Three characters or more go through the search index: the same rows as the plain scan.
        QTest::newRow("indexed: literal percent") << "dx%9"
                                                  << "All" << QStringList{"n3"};
        // The batch TRM_7 differs from this text only where it has the underscore, which must not
        // stand for the x.
        QTest::newRow("indexed: underscore not a wildcard") << "trmx7"
                                                            << "All" << QStringList{};
        // If the quote were simply dropped, this would turn into kumar and find two rows.
        QTest::newRow("indexed: a quote in the text") << "ku\"mar"
                                                      << "All" << QStringList{};
        QTest::newRow("indexed: inside a word") << "olpid"
                                                << "All" << QStringList{"n4"};
        // In n4 the patient Priya is followed by the doctor "Dr. Iqbal". A search over the fields
        // joined together would find the text; a search in each field does not.
        QTest::newRow("indexed: not across columns") << "priya dr"
                                                     << "All" << QStringList{};
    }
    // Runs the list and the summary with the same filter, so the count of rows must agree with the
    // rows listed in each case.
    void registerSearch() {
        QFETCH(QString, search);
        QFETCH(QString, schedule);
        QFETCH(QStringList, expected);
        addRegister();
        QStringList ids;
        const DatabaseHelper::NrxFilter filter{.search = search, .scheduleFilter = schedule};
        for (const NrxRecordModel& record : store().getNrxRecords(filter))
            ids << record.id;
        QCOMPARE(ids, expected);
        QCOMPARE(store().getNrxSummary(filter).rows, qint64(expected.size()));
    }

    // The search index follows edits and deletions of register rows.
    void registerSearchFollowsChanges() {
        addRegister();
        // Both reads: the plain one, and the page read through the narrow copy, which must agree.
        const auto found = [this](const char* text) {
            // Only the text is set here; schedule and period keep the defaults of the filter.
            const DatabaseHelper::NrxFilter filter{.search = QString::fromUtf8(text)};
            QStringList ids;
            for (const NrxRecordModel& record : store().getNrxRecords(filter))
                ids << record.id;
            QStringList paged;
            const DatabaseHelper::NrxPage page = store().getNrxPage(filter, 0, 10);
            for (const NrxRecordModel& record : page.records)
                paged << record.id;
            // The lambda cannot end the test itself, so a difference is returned as a list with
            // one message. No expected list equals it, so the caller's comparison fails and prints
            // the reason.
            if (paged != ids || page.summary.rows != ids.size())
                return QStringList{QStringLiteral("the page read differs: ") + paged.join(QLatin1Char(','))};
            return ids;
        };
        QCOMPARE(found("sita"), QStringList{QStringLiteral("n2")});
        // Direct SQL passes by the store's writing calls, so only the triggers in the database can
        // carry the new name into the index.
        store().database().exec("UPDATE nrx_register SET patient_name = 'Gita Rani' WHERE id = 'n2'");
        QCOMPARE(found("sita"), QStringList{});
        QCOMPARE(found("gita"), QStringList{QStringLiteral("n2")});
        store().database().exec("DELETE FROM nrx_register WHERE id = 'n2'");
        QCOMPARE(found("gita"), QStringList{});
        // The rows that were not touched must still be found after the edit and the deletion.
        QCOMPARE(found("kumar"), (QStringList{QStringLiteral("n3"), QStringLiteral("n1")}));
        store().database().exec("INSERT INTO nrx_search(nrx_search) VALUES ('integrity-check')");
        // The figures table must have one row for each register row, also after a deletion: three
        // in both.
        QCOMPARE(store().database().execAndGet("SELECT COUNT(*) FROM nrx_figures").getInt(),
                 store().database().execAndGet("SELECT COUNT(*) FROM nrx_register").getInt());
        // A changed quantity reaches the figures.
        store().database().exec("UPDATE nrx_register SET quantity = 7 WHERE id = 'n3'");
        // Kumar matches n3, now with 7 units, and n1 with 1, which makes 8. The old quantity would
        // give 2.
        QCOMPARE(store().getNrxPage({.search = QStringLiteral("kumar")}, 0, 10).summary.units, qint64(8));
    }

    // A period takes whole days (the last one to its final millisecond); pages split the same order.
    void registerPeriodsAndPages_data() {
        // The period is given as plain days, while the rows are stored with a time. A limit of -1
        // stands for no limit.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << QDate(2025, 2, 2) << QDate(2025, 2, 2) << -1 << 0 << QStringList{"n3"};
        QTest::newRow("two days, both ends in")
            << QDate(2025, 2, 3) << QDate(2025, 2, 4) << -1 << 0 << QStringList{"n4", "n2"};
        QTest::newRow("a month") << QDate(2025, 2, 1) << QDate(2025, 2, 28) << -1 << 0
                                 << QStringList{"n4", "n2", "n3", "n1"};
        QTest::newRow("an empty month")
            << QDate(2025, 3, 1) << QDate(2025, 3, 31) << -1 << 0 << QStringList{};
        // Four rows in pages of three: the first page ends with n3, and the second starts at
        // offset 3 and has only n1.
        QTest::newRow("first page") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 3 << 0
                                    << QStringList{"n4", "n2", "n3"};
        QTest::newRow("second page") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 3 << 3
                                     << QStringList{"n1"};
    }
    void registerPeriodsAndPages() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, limit);
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        // n4 is then moved to the last millisecond of its day. Rows whose period ends on the 4th
        // would lose it if the end were taken as midnight at the start of that day or as its last
        // whole second.
        addRegister();
        // A row at the last moment of the 4th belongs to the 4th.
        store().database().exec(
            "UPDATE nrx_register SET dispensing_date = '2025-02-04T23:59:59.999' WHERE id = 'n4'");
        QStringList ids;
        for (const NrxRecordModel& record : store().getNrxRecords({.from = from, .to = to}, limit, offset))
            ids << record.id;
        QCOMPARE(ids, expected);
    }

    // The figures cover every row the filter keeps, not one page: names are counted as written.
    void registerSummary() {
        addRegister();
        // An empty filter covers the whole register. Each row has one unit, so rows and units are
        // both 4.
        const DatabaseHelper::NrxSummary all = store().getNrxSummary({});
        QCOMPARE(all.rows, qint64(4));
        QCOMPARE(all.units, qint64(4));
        QCOMPARE(all.patients, 4);
        QCOMPARE(all.doctors, 3); // Dr. Anil Rao twice
        // A search without hits must give zeros; SQL's SUM over no rows is NULL, which has to be
        // read as 0.
        const DatabaseHelper::NrxSummary none = store().getNrxSummary({.search = QStringLiteral("nobody")});
        QCOMPARE(none.rows, qint64(0));
        QCOMPARE(none.units, qint64(0));
        QCOMPARE(none.patients, 0);
        // The earliest dispensing day is n1's, as a date without its time. An empty register has
        // no such day and gives no value instead of an invalid date.
        QCOMPARE(store().getFirstNrxDispensingDay(), std::optional<QDate>(QDate(2025, 2, 1)));
        store().database().exec("DELETE FROM nrx_register");
        QCOMPARE(store().getFirstNrxDispensingDay(), std::nullopt);
    }

    // The page and figures read together equal the figures and the page read apart, for a text
    // (one pass over the matches) and without one; rows of one moment keep their rowid order.
    void registerPageMatchesSeparateReads_data() {
        // The rows are chosen by the way the text is matched: not at all, through the index, or by
        // a scan when it has fewer than three characters.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("schedule");
        QTest::newRow("everything") << ""
                                    << "All";
        QTest::newRow("one schedule") << ""
                                      << "Narcotic / NRX";
        QTest::newRow("indexed text") << "ravi"
                                      << "All";
        QTest::newRow("indexed text and schedule") << "kumar"
                                                   << "Schedule H1";
        QTest::newRow("short text, scanned") << "ra"
                                             << "All";
        QTest::newRow("a batch") << "b-3"
                                 << "All";
        QTest::newRow("no match") << "nobody"
                                  << "All";
        // The index reads the Kelvin sign as k and the long s as s, LIKE does not: LIKE decides.
        QTest::newRow("a Kelvin sign") << "kamal"
                                       << "All";
        QTest::newRow("a long s") << "yasmin"
                                  << "All";
        // Beyond English letters LIKE keeps letter case; it decides every hit.
        QTest::newRow("other letters, other case") << QStringLiteral("\u00E7elik") << "All";
        QTest::newRow("other letters, same case") << QStringLiteral("\u00C7elik") << "All";
    }
    void registerPageMatchesSeparateReads() {
        QFETCH(QString, search);
        QFETCH(QString, schedule);
        // Two names differ only in letter case, which tests that patients are counted as written,
        // and one has ravi in the middle of the full name.
        const char* patients[] = {"Ravi Kumar", "ravi kumar", "Sita Devi", "Meena Ravichandran"};
        // Multiplying by 7 modulo 23 takes each value from 0 to 22 once in mixed order, and
        // dividing by 3 puts neighbours on one day. Row 0 gets day 10, row 1 gets 10 + 7/3 = 12
        // and row 4 gets 10 + 5/3 = 11. The days run from 10 to 17; the last has only two rows.
        for (int i = 0; i < 23; ++i) {
            // Groups of three rows share one moment, out of insertion order.
            const QByteArray moment = QStringLiteral("2025-02-%1T10:00:00.000")
                                          .arg(10 + (i * 7 % 23) / 3, 2, 10, QLatin1Char('0'))
                                          .toUtf8();
            // The other values repeat with periods of 2, 3, 4 and 5, so that schedule, batch,
            // patient and quantity do not always change together.
            addRegisterRow(QStringLiteral("r%1").arg(i), moment.constData(),
                           i % 2 ? QStringLiteral("Tramadol 50") : QStringLiteral("Alprazolam 0.5"),
                           QString::fromUtf8(patients[i % 4]), QStringLiteral("Dr. Rao %1").arg(i % 3),
                           QStringLiteral("B-%1").arg(i % 5),
                           i % 3 ? QStringLiteral("Schedule H1") : QStringLiteral("Narcotic / NRX"),
                           1 + i % 4);
        }
        // Names the index folds into English letters, or holding other letters.
        for (const QString& name : {QStringLiteral("\u212Aamal Nath"), QStringLiteral("Ya\u017Fmin"),
                                    QStringLiteral("\u00C7elik Ravi")})
            addRegisterRow(name, "2025-02-20T09:00:00.000", QStringLiteral("Codeine Syrup"), name,
                           QStringLiteral("Dr. Iyer"), QStringLiteral("C-1"),
                           QStringLiteral("Narcotic / NRX"), 2);
        const DatabaseHelper::NrxFilter filter{.search = search, .scheduleFilter = schedule};
        // The separate summary is the yardstick. It is read once, since the filter and the rows do
        // not change in the loops.
        const DatabaseHelper::NrxSummary expected = store().getNrxSummary(filter);
        const auto idsOf = [](const QList<NrxRecordModel>& records) {
            QStringList ids;
            for (const NrxRecordModel& record : records)
                ids << record.id;
            return ids;
        };
        // Two small sizes that split groups of equal moments across pages, and one larger than the
        // whole register so that everything fits on one page.
        for (const int size : {4, 7, 100}) {
            // The index of the last page, counted from 0. With 18 rows and size 4 it is 17 / 4 =
            // 4, a page with two rows. Without any rows it stays 0, so there is always one page,
            // possibly empty.
            const int last = static_cast<int>(std::max<qint64>(0, (expected.rows - 1) / size));
            // Includes one page before the first and one after the last to test the limits.
            for (const int page : {-1, 0, 1, last, last + 1}) {
                const DatabaseHelper::NrxPage read = store().getNrxPage(filter, page, size);
                // A page outside the range is moved to the nearest valid one, and the result must
                // report the page really shown, not the one asked for.
                const int shown = std::clamp(page, 0, last);
                QCOMPARE(read.page, shown);
                QCOMPARE(read.summary.rows, expected.rows);
                QCOMPARE(read.summary.units, expected.units);
                QCOMPARE(read.summary.patients, expected.patients);
                QCOMPARE(read.summary.doctors, expected.doctors);
                // The same rows in the same order as a plain read with limit and offset. For rows
                // of one moment this holds only if both reads break ties in the same way.
                QCOMPARE(idsOf(read.records), idsOf(store().getNrxRecords(filter, size, shown * size)));
            }
        }
        if (search == QLatin1String("ravi")) {
            // The patients repeat every four rows: Ravi Kumar 6 times, ravi kumar 6 and Meena
            // Ravichandran 5, which makes 17. The added name with Ç and Ravi is the eighteenth row
            // and the fourth patient.
            QCOMPARE(expected.rows, qint64(18)); // "Meena Ravichandran" matches inside the word
            QCOMPARE(expected.patients, 4);      // "Ravi Kumar" and "ravi kumar" count twice
        }
        if (search == QLatin1String("kamal") || search == QLatin1String("yasmin")) {
            // The index does hold the row; the register's own test leaves it out.
            SQLite::Statement hits(store().database(),
                                   "SELECT COUNT(*) FROM nrx_search WHERE nrx_search MATCH ?1");
            // The double quotes make the text one string for the full-text query, so it is not
            // read as query syntax.
            hits.bind(1, ('"' + search + '"').toStdString());
            QVERIFY(hits.executeStep());
            // Proves that the case tests something: the index really offers a row here, and the
            // summary of 0 shows that it was turned down afterwards.
            QCOMPARE(hits.getColumn(0).getInt(), 1);
            QCOMPARE(expected.rows, qint64(0));
        }
        if (search == QStringLiteral("\u00C7elik"))
            QCOMPARE(expected.rows, qint64(1));
    }

    // An optional without a value leaves that part of the filter out, so the four combinations of
    // type and id can be tried.
    void ledgerFilters_data() {
        QTest::addColumn<std::optional<QString>>("partyType");
        QTest::addColumn<std::optional<QString>>("partyId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all, latest first") << std::optional<QString>() << std::optional<QString>()
                                           << QStringList{"L4", "L2", "L5", "L3", "L1"};
        QTest::newRow("every supplier")
            << maybe("supplier") << std::optional<QString>() << QStringList{"L2", "L5"};
        QTest::newRow("one customer") << maybe("customer") << maybe("c1") << QStringList{"L4", "L1"};
        // The id works on its own, without a party type next to it.
        QTest::newRow("party id alone") << std::optional<QString>() << maybe("s2") << QStringList{"L5"};
        // c1 has entries, but as a customer. Joining the two conditions with or would return them
        // together with all the suppliers.
        QTest::newRow("type and id must both hold") << maybe("supplier") << maybe("c1") << QStringList{};
    }
    void ledgerFilters() {
        QFETCH(std::optional<QString>, partyType);
        QFETCH(std::optional<QString>, partyId);
        QFETCH(QStringList, expected);
        addLedger();
        QStringList ids;
        // Collects the ids in the order they are returned, so the comparison tests the sorting
        // along with the filter.
        for (const LedgerEntryModel& entry : store().getLedgerEntries(partyType, partyId))
            ids << entry.id;
        QCOMPARE(ids, expected);
    }

    void dashboardFigures() {
        // An empty store must give zeros in each figure and not fail for want of rows.
        auto figures = store().getDashboardFigures();
        QCOMPARE(figures.invoiceCount, 0);
        QCOMPARE(figures.salesTotal, 0.0);
        QCOMPARE(figures.purchaseCount, 0);

        addInvoices();
        // Two purchases from one supplier, told apart by number, so the count is of purchases and
        // not of suppliers.
        for (const char* number : {"K-1", "K-2"}) {
            PurchaseModel purchase;
            purchase.supplierId = "s1";
            purchase.supplierName = "Kumar";
            purchase.invoiceNumber = number;
            store().insertRow(QStringLiteral("purchases"), purchase.toMap());
        }
        figures = store().getDashboardFigures();
        QCOMPARE(figures.invoiceCount, 7);
        // The sum of the seven fixture totals: 100 + 250.5 + 75 + 40 + 60 + 20 + 10.
        QCOMPARE(figures.salesTotal, 555.5);
        QCOMPARE(figures.purchaseCount, 2);

        // The kept total follows a changed amount, a replaced row and a deleted one, to the paisa.
        const auto summed = [this] {
            return store().database().execAndGet("SELECT SUM(total_amount) FROM invoices").getDouble();
        };
        // Only sale 1 changes, from 100 to 100.35, so the kept total must move by the difference
        // and not by the new amount: 555.5 becomes 555.85.
        store().database().exec("UPDATE invoices SET total_amount = total_amount + 0.35 "
                                "WHERE invoice_number = 'INV-2025-0001'");
        QCOMPARE(store().getDashboardFigures().salesTotal, 555.85);
        // Replaces sale 2 under its own id, so its 250.5 must leave the total when 10.1 comes in.
        // An insert that merely added would count the sale twice.
        store().database().exec(
            "INSERT OR REPLACE INTO invoices (id, invoice_number, subtotal, total_amount, "
            "paid_amount) SELECT id, invoice_number, subtotal, 10.1, 10.1 FROM invoices "
            "WHERE invoice_number = 'INV-2025-0002'");
        store().database().exec("DELETE FROM invoices WHERE invoice_number = 'INV-2025-0003'");
        // After the deletion of sale 3 with its 75, six invoices remain: 100.35 + 10.1 + 40 + 60 +
        // 20 + 10 = 240.45.
        figures = store().getDashboardFigures();
        QCOMPARE(figures.invoiceCount, 6);
        // Half a paisa of room, because the sum of doubles can be off in its last digits while a
        // wrong paisa would still be caught.
        QVERIFY(qAbs(figures.salesTotal - summed()) < 0.005);
    }

private:
    // Set by init and released by cleanup; the tests reach the data through store() and do not use
    // this pointer.
    std::unique_ptr<TempStore> _store;
};

// Needs no display, as the tests only read and write the database. The moc include has to follow
// the class with Q_OBJECT, which lives in this source file.
QTEST_GUILESS_MAIN(TestReads)
#include "tst_reads.moc"
