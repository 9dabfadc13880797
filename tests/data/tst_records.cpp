/*
 * Checks that shop records survive the trip between C++ objects and JSON table rows, and that
 * their small rules about expiry, loose sale, dues, copying and equality hold. Small builders make
 * one record of each kind, validRow turns a builder's record into a readable row, and reread sends
 * a row through fromMap and back through toMap, so most cases compare one JSON text with another.
 * Many data slots fill a table of cases for the slot of the same name. The shared state is the
 * pinned clock: default timestamps, fallback dates and day counts come from it, so it must be set
 * before a record is made or read, and the copy tests move it forward.
 */
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/Schema.h"
#include "data/models/BatchModel.h"
#include "data/models/CustomerModel.h"
#include "data/models/ExpenseModel.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/MedicineModel.h"
#include "data/models/NrxRecordModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/SupplierModel.h"
#include "data/models/SyncRecordModel.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <nlohmann/json.hpp>

// QTest stores column values by metatype. These are the types used with addColumn and QFETCH below
// that Qt does not supply itself, and a new column type of that sort needs a line here too.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

// "Now" for every record made or read here, and a second moment for the copies.
static const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 5, 7, 250), Qt::LocalTime);
static const char* const kNowText = "2025-03-14T09:05:07.250";
// Differs from kNow in both date and time, so a value taken from one moment cannot pass for the
// other. Builders use it for dates a record is given, which shows them being kept rather than
// replaced by the pinned now.
static const QDateTime kLater(QDate(2025, 3, 15), QTime(18, 30), Qt::LocalTime);
static const char* const kLaterText = "2025-03-15T18:30:00.000";

// Accepts bare values as well as objects, so null, 3e10 or a quoted word can be parsed and put
// into a column. Malformed text makes Json::parse throw.
static Json parsed(const QString& text) {
    return Json::parse(text.toStdString());
}

// Gives compact text in which key order and number type still show, so comparing two dumps is
// stricter than comparing two Json values, where 10 and 10.0 count as equal.
static QString dumped(const Json& row) {
    return QString::fromStdString(row.dump());
}

// Lists the keys in the order Json iterates them. The column order test depends on Json keeping
// insertion order, because the schema's order (id, name, generic_name and so on) is not
// alphabetical.
static QStringList keysOf(const Json& row) {
    QStringList keys;
    for (const auto& [key, value] : row.items())
        keys << QString::fromStdString(key);
    return keys;
}

// The row form of a record read from `row` by the record of `table`.
static Json reread(const QString& table, const Json& row) {
    // Table names are matched exactly and in turn. A new table needs a branch here and another in
    // validRow before it can appear in readRow or readFailures.
    if (table == QLatin1String("medicines"))
        return MedicineModel::fromMap(row).toMap();
    if (table == QLatin1String("batches"))
        return BatchModel::fromMap(row).toMap();
    if (table == QLatin1String("customers"))
        return CustomerModel::fromMap(row).toMap();
    if (table == QLatin1String("suppliers"))
        return SupplierModel::fromMap(row).toMap();
    if (table == QLatin1String("invoices"))
        return InvoiceModel::fromMap(row).toMap();
    if (table == QLatin1String("invoice_items"))
        return InvoiceItemModel::fromMap(row).toMap();
    if (table == QLatin1String("nrx_register"))
        return NrxRecordModel::fromMap(row).toMap();
    if (table == QLatin1String("purchases"))
        return PurchaseModel::fromMap(row).toMap();
    if (table == QLatin1String("purchase_items"))
        return PurchaseItemModel::fromMap(row).toMap();
    if (table == QLatin1String("ledger_entries"))
        return LedgerEntryModel::fromMap(row).toMap();
    if (table == QLatin1String("expenses"))
        return ExpenseModel::fromMap(row).toMap();
    if (table == QLatin1String("sync_queue")) {
        // The record is dropped because the queue cases going through here ask just whether the
        // read throws. The values of a queue record are checked field by field in syncRecord, so
        // the empty object below carries no meaning.
        SyncRecordModel::fromMap(row);
        return Json::object();
    }
    // qFatal ends the process, so a misspelt table name in a case stops the run at once and cannot
    // be taken for a record that failed to read.
    qFatal("no record for table %s", qPrintable(table));
}

// Records made with only what their constructors need; ids given so rows compare exactly.
static MedicineModel newMedicine() {
    return MedicineModel{.id = "med-1",
                         .name = "Paracetamol 500",
                         .genericName = "",
                         .manufacturer = "",
                         .category = "General",
                         .packSize = 10,
                         .unit = "Strip"};
}
// The medicine name is set on purpose although it is not a column: rows made from this batch must
// come out without it. Whole amounts such as 35 become doubles in the record and are dumped as
// 35.0.
static BatchModel newBatch() {
    return BatchModel{.id = "bat-1",
                      .medicineId = "med-1",
                      .batchNumber = "B12",
                      .expiryDate = "03/26",
                      .purchaseRate = 20.5,
                      .mrp = 35,
                      .saleRate = 32,
                      .gstPercent = 12,
                      .stockQuantity = 100,
                      .medicineName = "Paracetamol 500"};
}
// The credit limit of 2000 differs from the 5000 that a null column gives on reading, so the two
// sources of the value stay distinguishable.
static CustomerModel newCustomer() {
    return CustomerModel{.id = "cus-1",
                         .name = "Asha",
                         .phone = "9845012345",
                         .address = std::nullopt,
                         .doctorName = "Dr Rao",
                         .creditLimit = 2000};
}
static SupplierModel newSupplier() {
    return SupplierModel{.id = "sup-1", .name = "Medico Distributors", .phone = "080-2222"};
}
// The total agrees with the other figures: 2 x 32 = 64, plus 12 percent is 71.68. The tax amount
// is left at its default, and the row form shows 0.0 for it, so the record does not work tax out
// from the total.
static InvoiceItemModel newInvoiceItem() {
    return InvoiceItemModel{.id = "ii-1",
                            .invoiceId = "inv-1",
                            .medicineId = "med-1",
                            .medicineName = "Paracetamol 500",
                            .batchId = "bat-1",
                            .batchNumber = "B12",
                            .expiryDate = "03/26",
                            .quantity = 2,
                            .unitPrice = 32,
                            .mrp = 35,
                            .gstPercent = 12,
                            .totalAmount = 71.68,
                            .hsnCode = "30049099"};
}
// Carries one line in items, so the row form cases can show that lines are left out of the
// invoice's own row. Paid equals total here; the credit case below overrides both paid and due.
static InvoiceModel newInvoice() {
    return InvoiceModel{.id = "inv-1",
                        .invoiceNumber = "INV-2025-0001",
                        .customerPhone = "",
                        .subtotal = 100,
                        .totalAmount = 112,
                        .paidAmount = 112,
                        .isNrxSale = true,
                        .createdAt = kNow,
                        .updatedAt = kNow,
                        .items = {newInvoiceItem()}};
}
// Prescription and dispensing dates are not given, so both come from the clock at construction, as
// does the creation time.
static NrxRecordModel newNrxRecord() {
    return NrxRecordModel{.id = "nrx-1",
                          .invoiceId = "inv-1",
                          .invoiceNumber = "INV-2025-0001",
                          .medicineId = "med-2",
                          .medicineName = "Alprazolam 0.5",
                          .batchNumber = "A1",
                          .quantity = 10,
                          .patientName = "Ravi",
                          .patientAddress = "",
                          .patientPhone = "",
                          .doctorName = "Dr Rao",
                          .doctorRegNo = "KMC-1"};
}
// The total is 50 x 20.5 = 1025, before tax.
static PurchaseItemModel newPurchaseItem() {
    return PurchaseItemModel{.id = "pi-1",
                             .purchaseId = "pur-1",
                             .medicineId = "med-1",
                             .medicineName = "Paracetamol 500",
                             .batchNumber = "B12",
                             .expiryDate = "03/26",
                             .purchaseRate = 20.5,
                             .mrp = 35,
                             .saleRate = 32,
                             .gstPercent = 12,
                             .quantity = 50,
                             .totalAmount = 1025};
}
// The invoice date is kLater while the creation time is left to the clock, so the two end up a day
// apart and a mix-up between the columns would show.
static PurchaseModel newPurchase() {
    return PurchaseModel{.id = "pur-1",
                         .supplierId = "sup-1",
                         .supplierName = "Medico Distributors",
                         .invoiceNumber = "S-77",
                         .invoiceDate = kLater,
                         .subtotal = 1000,
                         .totalAmount = 1120,
                         .items = {newPurchaseItem()}};
}
// Both balances matter here: the one after is given, and the one before is left out so that its
// column must appear as null. The creation time is set to kLater, which proves that a given time
// beats the clock.
static LedgerEntryModel newLedgerEntry() {
    return LedgerEntryModel{.id = "led-1",
                            .partyType = "customer",
                            .partyId = "cus-1",
                            .partyName = "Asha",
                            .transactionType = "debit",
                            .amount = 500,
                            .referenceType = "sale",
                            .balanceAfter = 500,
                            .createdAt = kLater};
}
// The expense's own date is kLater and its creation time comes from the clock, so swapping the two
// columns would fail the row comparison.
static ExpenseModel newExpense() {
    return ExpenseModel{
        .id = "exp-1", .category = "Rent", .title = "March rent", .amount = 15000, .date = kLater};
}

// A readable row of each table, for the failure cases to spoil one column at a time.
static Json validRow(const QString& table) {
    // The queue row is written out by hand, since these tests never ask a queue record for a row
    // form. The other tables take their row from toMap, which includes the columns that hold null.
    if (table == QLatin1String("sync_queue"))
        return parsed(R"j({"id":"sync-1","entity_type":"medicine","entity_id":"med-1","operation":"INSERT",
                          "payload_json":"{}","status":"pending","retry_count":0,"error_message":null,
                          "created_at":"2025-03-14T09:05:07.250","synced_at":null})j");
    if (table == QLatin1String("medicines"))
        return newMedicine().toMap();
    if (table == QLatin1String("batches"))
        return newBatch().toMap();
    if (table == QLatin1String("customers"))
        return newCustomer().toMap();
    if (table == QLatin1String("suppliers"))
        return newSupplier().toMap();
    if (table == QLatin1String("invoices"))
        return newInvoice().toMap();
    if (table == QLatin1String("invoice_items"))
        return newInvoiceItem().toMap();
    if (table == QLatin1String("nrx_register"))
        return newNrxRecord().toMap();
    if (table == QLatin1String("purchases"))
        return newPurchase().toMap();
    if (table == QLatin1String("purchase_items"))
        return newPurchaseItem().toMap();
    if (table == QLatin1String("ledger_entries"))
        return newLedgerEntry().toMap();
    if (table == QLatin1String("expenses"))
        return newExpense().toMap();
    // Ends the process for an unknown name, as reread does, so the two lists of tables must be
    // extended together.
    qFatal("no row for table %s", qPrintable(table));
}

// QtTest runs the private slots in the order they are declared, and calls a slot's _data partner
// first to fill its table. The tests that move the clock stand near the end, after the last slot
// that has a data function, and this matters because init does not run before a data function.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rowFormColumnOrder_data();
    void rowFormColumnOrder();
    void rowFormValues_data();
    void rowFormValues();
    void newIdsAreVersion4Uuids_data();
    void newIdsAreVersion4Uuids();

    void readRow_data();
    void readRow();
    void nrxSaleFlag_data();
    void nrxSaleFlag();
    void notStoredFields();
    void readFailures_data();
    void readFailures();
    void syncRecord_data();
    void syncRecord();

    void batchExpiry_data();
    void batchExpiry();
    void medicineIsNrx_data();
    void medicineIsNrx();
    void stripLikeUnits_data();
    void stripLikeUnits();
    void partyBalances_data();
    void partyBalances();
    void medicineCopyWith();
    void supplierCopyWith();
    void expenseCopyWith();
    void equalityById();
};

// Pins the clock before the first data function runs. Data functions build records whose
// timestamps come from the clock, and they are called ahead of init, so pinning in init alone
// would leave the first table with real times.
void TestRecords::initTestCase() {
    Clock::setNowForTesting(kNow);
}

// Runs before each test call, once per data row, and puts the clock back to kNow after a copy test
// has moved it. A data function placed after such a test would still see the moved clock, because
// init comes later.
void TestRecords::init() {
    Clock::setNowForTesting(kNow);
}

// Passes no moment, so the pinned time does not outlive the tests.
void TestRecords::cleanupTestCase() {
    Clock::setNowForTesting(std::nullopt);
}

// The rows are built here, while the clock is pinned, and the expected names are taken from the
// schema instead of being typed again. Adding a column to the schema therefore fails this test
// until the record writes it in the same position.
void TestRecords::rowFormColumnOrder_data() {
    QTest::addColumn<Json>("row");
    QTest::addColumn<QStringList>("columns");

    // The tables' columns in the order the schema (and its upgrades) creates them.
    const auto schemaColumns = [](const char* name) {
        QStringList columns;
        // The pointer is used straight away, so the name must be one that the schema knows.
        const Schema::Table* table = Schema::table(QString::fromLatin1(name));
        for (const Schema::Column& column : table->columns)
            columns << QString::fromLatin1(column.name);
        return columns;
    };
    // The queue table is not listed, because no row form is taken from its record in these tests.
    QTest::newRow("medicines") << newMedicine().toMap() << schemaColumns("medicines");
    QTest::newRow("batches") << newBatch().toMap() << schemaColumns("batches");
    QTest::newRow("customers") << newCustomer().toMap() << schemaColumns("customers");
    QTest::newRow("suppliers") << newSupplier().toMap() << schemaColumns("suppliers");
    QTest::newRow("invoices") << newInvoice().toMap() << schemaColumns("invoices");
    QTest::newRow("invoice_items") << newInvoiceItem().toMap() << schemaColumns("invoice_items");
    QTest::newRow("nrx_register") << newNrxRecord().toMap() << schemaColumns("nrx_register");
    QTest::newRow("purchases") << newPurchase().toMap() << schemaColumns("purchases");
    QTest::newRow("purchase_items") << newPurchaseItem().toMap() << schemaColumns("purchase_items");
    QTest::newRow("ledger_entries") << newLedgerEntry().toMap() << schemaColumns("ledger_entries");
    QTest::newRow("expenses") << newExpense().toMap() << schemaColumns("expenses");
}

// Compares two ordered lists, so a missing key, an extra key and two swapped keys each fail.
void TestRecords::rowFormColumnOrder() {
    QFETCH(Json, row);
    QFETCH(QStringList, columns);
    // Absent values keep their key (as null), and fields that are not columns stay out.
    QCOMPARE(keysOf(row), columns);
}

// Complements the column order test by fixing the values, above all the defaults a record gets
// when its maker leaves a field out. Expected texts must keep the column order, because the
// comparison is made on dumped text.
void TestRecords::rowFormValues_data() {
    QTest::addColumn<Json>("row");
    QTest::addColumn<QString>("expected");

    // Dumped JSON compares types too: 10 (integer) is not 10.0 (real).
    QTest::newRow("medicine with only what it needs")
        << newMedicine().toMap()
        << R"j({"id":"med-1","name":"Paracetamol 500","generic_name":"","manufacturer":"","category":"General",
               "hsn_code":"3004","schedule_type":"Normal","pack_size":10,"unit":"Strip","min_stock_alert":10,
               "rack_location":"Unassigned","barcode":null,"created_at":"2025-03-14T09:05:07.250",
               "updated_at":"2025-03-14T09:05:07.250"})j";
    // The builder gives the batch a medicine name, and the expected row has no such key. Stock and
    // loose tablets stay integers while rates and percent are reals, so 100 and 35.0 are both
    // deliberate.
    QTest::newRow("batch, joined name left out")
        << newBatch().toMap()
        << R"j({"id":"bat-1","medicine_id":"med-1","batch_number":"B12","expiry_date":"03/26",
               "purchase_rate":20.5,"mrp":35.0,"sale_rate":32.0,"gst_percent":12.0,"stock_quantity":100,
               "supplier_id":null,"created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250",
               "loose_tablets":0})j";
    // The tax number comes last, after the timestamps, as the column order requires; moving it
    // next to the other contact details would break the comparison.
    QTest::newRow("customer")
        << newCustomer().toMap()
        << R"j({"id":"cus-1","name":"Asha","phone":"9845012345","email":null,"address":null,
               "doctor_name":"Dr Rao","credit_limit":2000.0,"outstanding_balance":0.0,"notes":null,
               "created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250","gstin":null})j";
    QTest::newRow("supplier")
        << newSupplier().toMap()
        << R"j({"id":"sup-1","name":"Medico Distributors","phone":"080-2222","email":null,"gstin":null,
               "dl_number":null,"address":null,"outstanding_balance":0.0,
               "created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250"})j";
    // Tax is expected as 0.0 although the total is 112 on a subtotal of 100: the record writes the
    // amounts it was given and does not reconcile them. The sale flag is written as the integer 1,
    // not as true.
    QTest::newRow("nrx invoice, lines left out")
        << newInvoice().toMap() << R"j({"id":"inv-1","invoice_number":"INV-2025-0001","customer_id":null,
               "customer_name":"Walk-in Customer","customer_phone":"","doctor_name":null,"doctor_reg_no":null,
               "subtotal":100.0,"discount_amount":0.0,"tax_amount":0.0,"round_off":0.0,"total_amount":112.0,
               "payment_mode":"Cash","paid_amount":112.0,"due_amount":0.0,"is_nrx_sale":1,
               "prescription_notes":null,"status":"Completed","created_at":"2025-03-14T09:05:07.250",
               "updated_at":"2025-03-14T09:05:07.250","customer_gstin":null,"customer_address":null,
               "place_of_supply":null,"invoice_type":"Tax Invoice","prices_include_tax":0})j";
    // Starts from the schedule sale and flips what a credit sale changes, so the flag is seen as
    // 0, the round-off as a negative amount and the whole 112 as due. The customer name stays
    // Walk-in Customer even with a customer id set, since the record looks nothing up.
    InvoiceModel credit = newInvoice();
    credit.isNrxSale = false;
    credit.customerId = "cus-1";
    credit.roundOff = -0.25;
    credit.paymentMode = "Credit (Khata)";
    credit.dueAmount = 112;
    credit.paidAmount = 0;
    QTest::newRow("credit invoice")
        << credit.toMap() << R"j({"id":"inv-1","invoice_number":"INV-2025-0001","customer_id":"cus-1",
               "customer_name":"Walk-in Customer","customer_phone":"","doctor_name":null,"doctor_reg_no":null,
               "subtotal":100.0,"discount_amount":0.0,"tax_amount":0.0,"round_off":-0.25,"total_amount":112.0,
               "payment_mode":"Credit (Khata)","paid_amount":0.0,"due_amount":112.0,"is_nrx_sale":0,
               "prescription_notes":null,"status":"Completed","created_at":"2025-03-14T09:05:07.250",
               "updated_at":"2025-03-14T09:05:07.250","customer_gstin":null,"customer_address":null,
               "place_of_supply":null,"invoice_type":"Tax Invoice","prices_include_tax":0})j";
    // The unit is not given by the builder, so Strip here is the record's default.
    QTest::newRow("invoice line")
        << newInvoiceItem().toMap()
        << R"j({"id":"ii-1","invoice_id":"inv-1","medicine_id":"med-1","medicine_name":"Paracetamol 500",
               "batch_id":"bat-1","batch_number":"B12","expiry_date":"03/26","quantity":2,"unit":"Strip",
               "unit_price":32.0,"mrp":35.0,"gst_percent":12.0,"tax_amount":0.0,"discount_percent":0.0,
               "total_amount":71.68,"hsn_code":"30049099"})j";
    // An unset age is written as null, but an unset gender becomes M, and the pharmacist and unit
    // become empty texts. The schedule defaults to Schedule H1 here, unlike a medicine, which
    // defaults to Normal.
    QTest::newRow("nrx record")
        << newNrxRecord().toMap()
        << R"j({"id":"nrx-1","invoice_id":"inv-1","invoice_number":"INV-2025-0001","medicine_id":"med-2",
               "medicine_name":"Alprazolam 0.5","schedule_type":"Schedule H1","batch_number":"A1","quantity":10,
               "patient_name":"Ravi","patient_age":null,"patient_gender":"M","patient_address":"",
               "patient_phone":"","doctor_name":"Dr Rao","doctor_reg_no":"KMC-1","doctor_address":null,
               "prescription_date":"2025-03-14T09:05:07.250","prescription_rx_number":null,
               "dispensing_date":"2025-03-14T09:05:07.250","pharmacist_name":"",
               "notes":null,"created_at":"2025-03-14T09:05:07.250","unit":""})j";
    // The invoice date shows the given kLater, and the other two times show the pinned now.
    QTest::newRow("purchase, lines left out")
        << newPurchase().toMap()
        << R"j({"id":"pur-1","supplier_id":"sup-1","supplier_name":"Medico Distributors","invoice_number":"S-77",
               "invoice_date":"2025-03-15T18:30:00.000","subtotal":1000.0,"tax_amount":0.0,"discount":0.0,
               "total_amount":1120.0,"payment_status":"Unpaid","notes":null,
               "created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250"})j";
    // Free quantity is not given and comes out as the integer 0; its key must still be present.
    QTest::newRow("purchase line")
        << newPurchaseItem().toMap()
        << R"j({"id":"pi-1","purchase_id":"pur-1","medicine_id":"med-1","medicine_name":"Paracetamol 500",
               "batch_number":"B12","expiry_date":"03/26","purchase_rate":20.5,"mrp":35.0,"sale_rate":32.0,
               "gst_percent":12.0,"quantity":50,"free_quantity":0,"total_amount":1025.0})j";
    // The balance before the entry is unknown and is written as null, not as 0.0, so it can be
    // told apart from a real zero balance. It is also the last key, after the creation time.
    QTest::newRow("ledger entry")
        << newLedgerEntry().toMap()
        << R"j({"id":"led-1","party_type":"customer","party_id":"cus-1","party_name":"Asha",
               "transaction_type":"debit","amount":500.0,"reference_type":"sale","reference_id":null,
               "payment_mode":"Cash","notes":null,"balance_after":500.0,
               "created_at":"2025-03-15T18:30:00.000","balance_before":null})j";
    // An expense row has a creation time but no update time, which is why editing an expense
    // leaves no timestamp behind.
    QTest::newRow("expense")
        << newExpense().toMap()
        << R"j({"id":"exp-1","category":"Rent","title":"March rent","amount":15000.0,"payment_mode":"Cash",
               "notes":null,"date":"2025-03-15T18:30:00.000","created_at":"2025-03-14T09:05:07.250"})j";
}

// The expected text is parsed and dumped again to drop the line breaks and indentation of the
// literal. What remains to compare is key order, values and number types.
void TestRecords::rowFormValues() {
    QFETCH(Json, row);
    QFETCH(QString, expected);
    QCOMPARE(dumped(row), dumped(parsed(expected)));
}

// Makes two default records of each kind. The id has to be generated for each object: a default
// worked out once and shared would give both the same text and fail.
void TestRecords::newIdsAreVersion4Uuids_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("medicine") << MedicineModel{}.id << MedicineModel{}.id;
    QTest::newRow("batch") << BatchModel{}.id << BatchModel{}.id;
    QTest::newRow("customer") << CustomerModel{}.id << CustomerModel{}.id;
    QTest::newRow("supplier") << SupplierModel{}.id << SupplierModel{}.id;
    QTest::newRow("invoice") << InvoiceModel{}.id << InvoiceModel{}.id;
    QTest::newRow("invoice line") << InvoiceItemModel{}.id << InvoiceItemModel{}.id;
    QTest::newRow("nrx record") << NrxRecordModel{}.id << NrxRecordModel{}.id;
    QTest::newRow("purchase") << PurchaseModel{}.id << PurchaseModel{}.id;
    QTest::newRow("purchase line") << PurchaseItemModel{}.id << PurchaseItemModel{}.id;
    QTest::newRow("ledger entry") << LedgerEntryModel{}.id << LedgerEntryModel{}.id;
    QTest::newRow("expense") << ExpenseModel{}.id << ExpenseModel{}.id;
}

void TestRecords::newIdsAreVersion4Uuids() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The 4 that opens the third group is the UUID version, and 8, 9, a or b opening the fourth
    // marks the standard variant. Capital letters or surrounding braces do not match, so the form
    // of the text is fixed as well as its content. Being static, the pattern is built once for the
    // whole table of cases.
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(canonical.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(canonical.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

// `row` read by the record of `table` gives the row form `expected`.
static void addRead(const char* label, const char* table, const char* row, const char* expected) {
    // Both texts are parsed while the table is being filled, so a typing error in a case's JSON
    // throws here and is not mistaken for a record that could not read its row.
    QTest::newRow(label) << QString::fromLatin1(table) << parsed(QString::fromUtf8(row))
                         << parsed(QString::fromUtf8(expected));
}

// A row that reads back exactly as it was stored.
static void addKept(const char* label, const char* table, const char* row) {
    // Using one text for both sides works just for rows already in the form toMap writes: columns
    // complete and in order, amounts as reals such as 2500.0, and times with three digits of
    // milliseconds.
    addRead(label, table, row, row);
}

// The cases fall into three sorts: rows with nulls or missing keys that must pick up defaults,
// rows whose values are converted on the way in, and complete rows that must come back unchanged.
// The last sort guards against a default replacing a stored value.
void TestRecords::readRow_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<Json>("row");
    QTest::addColumn<Json>("expected");

    // Nulls, as SQLite gives them back, take the listed defaults; dates that cannot be read
    // become the time of reading (the pinned now, 2025-03-14T09:05:07.250).
    addRead("medicine with nulls", "medicines",
            R"j({"id":"med-1","name":"Dolo","generic_name":null,"manufacturer":null,"category":null,
                "hsn_code":null,"schedule_type":null,"pack_size":null,"unit":null,"min_stock_alert":null,
                "rack_location":null,"barcode":null,"created_at":null,"updated_at":"last Tuesday"})j",
            R"j({"id":"med-1","name":"Dolo","generic_name":"","manufacturer":"","category":"General",
                "hsn_code":"3004","schedule_type":"Normal","pack_size":10,"unit":"Strip","min_stock_alert":10,
                "rack_location":"Unassigned","barcode":null,"created_at":"2025-03-14T09:05:07.250",
                "updated_at":"2025-03-14T09:05:07.250"})j");
    // A missing key gives the same record as a null one for these columns. The id and name have no
    // default, and readFailures shows that leaving them out is an error.
    addRead("medicine with columns left out", "medicines", R"j({"id":"med-1","name":"Dolo"})j",
            R"j({"id":"med-1","name":"Dolo","generic_name":"","manufacturer":"","category":"General",
                "hsn_code":"3004","schedule_type":"Normal","pack_size":10,"unit":"Strip","min_stock_alert":10,
                "rack_location":"Unassigned","barcode":null,"created_at":"2025-03-14T09:05:07.250",
                "updated_at":"2025-03-14T09:05:07.250"})j");
    // Reals lose their fraction toward zero, so 15.9 gives 15 and -2.5 gives -2, not -3.
    // Microseconds are cut to .006. The UTC time turns into local time: 22:34:05 plus 5:30 is
    // 04:04:05 on the next day, so this case holds where the local zone is five and a half hours
    // ahead of UTC.
    addRead("medicine: empty texts stay empty, reals truncate, dates convert", "medicines",
            R"j({"id":"med-1","name":"Dolo","generic_name":"","manufacturer":"","category":"",
                "hsn_code":"","schedule_type":"Schedule H","pack_size":15.9,"unit":"Tablet","min_stock_alert":-2.5,
                "rack_location":"","barcode":"8901","created_at":"2025-01-02T03:04:05.006789",
                "updated_at":"2025-01-01T22:34:05Z"})j",
            R"j({"id":"med-1","name":"Dolo","generic_name":"","manufacturer":"","category":"",
                "hsn_code":"","schedule_type":"Schedule H","pack_size":15,"unit":"Tablet","min_stock_alert":-2,
                "rack_location":"","barcode":"8901","created_at":"2025-01-02T03:04:05.006",
                "updated_at":"2025-01-02T04:04:05.000"})j");
    // A date without a time is read as midnight, and the compact form 20250302T101500 is accepted
    // too. The joined medicine name is read but does not come back, and the loose tablet count,
    // which the row lacks, becomes 0. Integer amounts such as 20 return as 20.0.
    addRead("batch with nulls and a real stock", "batches",
            R"j({"id":"bat-1","medicine_id":"med-1","batch_number":"B12","expiry_date":"03/26",
                "purchase_rate":20,"mrp":35,"sale_rate":32.5,"gst_percent":null,"stock_quantity":12.9,
                "supplier_id":null,"created_at":"2025-03-01","updated_at":"20250302T101500",
                "medicine_name":"Dolo"})j",
            R"j({"id":"bat-1","medicine_id":"med-1","batch_number":"B12","expiry_date":"03/26",
                "purchase_rate":20.0,"mrp":35.0,"sale_rate":32.5,"gst_percent":12.0,"stock_quantity":12,
                "supplier_id":null,"created_at":"2025-03-01T00:00:00.000",
                "updated_at":"2025-03-02T10:15:00.000","loose_tablets":0})j");
    // The expiry is kept as the text it was, so an unreadable one is no obstacle to reading the
    // batch; the day count deals with it later. Negative stock is allowed, and -3.7 becomes -3.
    addRead("batch with an unreadable expiry and a negative real stock", "batches",
            R"j({"id":"bat-2","medicine_id":"med-1","batch_number":"B13","expiry_date":"see box",
                "purchase_rate":1.5,"mrp":2,"sale_rate":2,"gst_percent":5,"stock_quantity":-3.7,
                "supplier_id":"sup-1","created_at":"2025-03-01T08:00:00.000","updated_at":"yesterday",
                "loose_tablets":4})j",
            R"j({"id":"bat-2","medicine_id":"med-1","batch_number":"B13","expiry_date":"see box",
                "purchase_rate":1.5,"mrp":2.0,"sale_rate":2.0,"gst_percent":5.0,"stock_quantity":-3,
                "supplier_id":"sup-1","created_at":"2025-03-01T08:00:00.000",
                "updated_at":"2025-03-14T09:05:07.250","loose_tablets":4})j");
    // A null credit limit means 5000.0, not zero and not unlimited. A null balance becomes 0.0,
    // while the contact texts stay null.
    addRead("customer with nulls", "customers",
            R"j({"id":"cus-1","name":"Asha","phone":"98450","email":null,"address":null,"doctor_name":null,
                "credit_limit":null,"outstanding_balance":null,"notes":null,"created_at":null,
                "updated_at":null,"gstin":null})j",
            R"j({"id":"cus-1","name":"Asha","phone":"98450","email":null,"address":null,"doctor_name":null,
                "credit_limit":5000.0,"outstanding_balance":0.0,"notes":null,
                "created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250","gstin":null})j");
    // The balance is negative, which must be kept as it is and not raised to zero.
    addKept("customer with every field", "customers",
            R"j({"id":"cus-1","name":"Asha","phone":"98450","email":"asha@example.com","address":"MG Road",
                "doctor_name":"Dr Rao","credit_limit":2500.0,"outstanding_balance":-120.5,"notes":"pays monthly",
                "created_at":"2025-02-01T10:00:00.000","updated_at":"2025-03-01T11:30:15.999",
                "gstin":"24AAACC1206D1ZM"})j");
    // An empty creation time is treated like an unreadable one and becomes the time of reading. It
    // does not stay empty as an empty name or category would.
    addRead("supplier with nulls", "suppliers",
            R"j({"id":"sup-1","name":"Medico","phone":"080","email":null,"gstin":null,"dl_number":null,
                "address":null,"outstanding_balance":null,"created_at":"","updated_at":null})j",
            R"j({"id":"sup-1","name":"Medico","phone":"080","email":null,"gstin":null,"dl_number":null,
                "address":null,"outstanding_balance":0.0,"created_at":"2025-03-14T09:05:07.250",
                "updated_at":"2025-03-14T09:05:07.250"})j");
    // The two times lie one millisecond apart across a year's end, so rounding or lost
    // milliseconds would show.
    addKept("supplier with every field", "suppliers",
            R"j({"id":"sup-1","name":"Medico","phone":"080","email":"m@example.com","gstin":"29ABCDE1234F1Z5",
                "dl_number":"KA-20B-1","address":"Peenya","outstanding_balance":45000.75,
                "created_at":"2024-12-31T23:59:59.999","updated_at":"2025-01-01T00:00:00.000"})j");
    // Paid and due both become 0.0 even though the total is 112. A null amount is not worked out
    // from the others, so code that relies on due has to store it.
    addRead("invoice with nulls", "invoices",
            R"j({"id":"inv-1","invoice_number":"INV-2025-0001","customer_id":null,"customer_name":null,
                "customer_phone":null,"doctor_name":null,"doctor_reg_no":null,"subtotal":100,
                "discount_amount":null,"tax_amount":null,"round_off":null,"total_amount":112,
                "payment_mode":null,"paid_amount":null,"due_amount":null,"is_nrx_sale":null,
                "prescription_notes":null,"status":null,"created_at":null,"updated_at":null,
                "customer_gstin":null,"customer_address":null,"place_of_supply":null,"invoice_type":null,
                "prices_include_tax":null})j",
            R"j({"id":"inv-1","invoice_number":"INV-2025-0001","customer_id":null,
                "customer_name":"Walk-in Customer","customer_phone":"","doctor_name":null,"doctor_reg_no":null,
                "subtotal":100.0,"discount_amount":0.0,"tax_amount":0.0,"round_off":0.0,"total_amount":112.0,
                "payment_mode":"Cash","paid_amount":0.0,"due_amount":0.0,"is_nrx_sale":0,
                "prescription_notes":null,"status":"Completed","created_at":"2025-03-14T09:05:07.250",
                "updated_at":"2025-03-14T09:05:07.250","customer_gstin":null,"customer_address":null,
                "place_of_supply":null,"invoice_type":"Tax Invoice","prices_include_tax":0})j");
    // The figures agree with each other: 1000.5 - 50 + 114.06 - 0.56 = 1064, and 500 paid plus 564
    // due make the same total. Both flags are stored as 1, so a flag falling back to 0 would be
    // noticed.
    addKept("invoice with every field", "invoices",
            R"j({"id":"inv-1","invoice_number":"INV-2025-0007","customer_id":"cus-1","customer_name":"Asha",
                "customer_phone":"98450","doctor_name":"Dr Rao","doctor_reg_no":"KMC-1","subtotal":1000.5,
                "discount_amount":50.0,"tax_amount":114.06,"round_off":-0.56,"total_amount":1064.0,
                "payment_mode":"Credit (Khata)","paid_amount":500.0,"due_amount":564.0,"is_nrx_sale":1,
                "prescription_notes":"Rx 12","status":"Completed","created_at":"2025-03-14T09:05:07.250",
                "updated_at":"2025-03-14T09:06:00.000","customer_gstin":"24AAACC1206D1ZM",
                "customer_address":"Relief Road, Ahmedabad","place_of_supply":"24","invoice_type":"Bill of Supply",
                "prices_include_tax":1})j");
    // The quantity is cut from 2.9 to 2, but the line total stays 71.68 as stored. A null percent
    // becomes 12.0 and a null tax code 3004.
    addRead(
        "invoice line with nulls", "invoice_items",
        R"j({"id":"ii-1","invoice_id":"inv-1","medicine_id":"med-1","medicine_name":"Dolo","batch_id":"bat-1",
                "batch_number":"B12","expiry_date":"03/26","quantity":2.9,"unit":null,"unit_price":32,
                "mrp":35,"gst_percent":null,"tax_amount":null,"discount_percent":null,"total_amount":71.68,
                "hsn_code":null})j",
        R"j({"id":"ii-1","invoice_id":"inv-1","medicine_id":"med-1","medicine_name":"Dolo","batch_id":"bat-1",
                "batch_number":"B12","expiry_date":"03/26","quantity":2,"unit":"Strip","unit_price":32.0,
                "mrp":35.0,"gst_percent":12.0,"tax_amount":0.0,"discount_percent":0.0,"total_amount":71.68,
                "hsn_code":"3004"})j");
    // The prescription date 14/03/2025 is day first, and a timestamp column does not accept that
    // form although an expiry text does. It falls back to the pinned now; had it been read as a
    // date, the time would have been midnight.
    addRead("nrx record with nulls", "nrx_register",
            R"j({"id":"nrx-1","invoice_id":"inv-1","invoice_number":null,"medicine_id":"med-2",
                "medicine_name":"Alprazolam","schedule_type":null,"batch_number":"A1","quantity":10,
                "patient_name":"Ravi","patient_age":null,"patient_gender":null,"patient_address":null,
                "patient_phone":null,"doctor_name":"Dr Rao","doctor_reg_no":"KMC-1","doctor_address":null,
                "prescription_date":"14/03/2025","prescription_rx_number":null,"dispensing_date":null,
                "pharmacist_name":null,"notes":null,"created_at":null,"unit":null})j",
            R"j({"id":"nrx-1","invoice_id":"inv-1","invoice_number":"","medicine_id":"med-2",
                "medicine_name":"Alprazolam","schedule_type":"Schedule H1","batch_number":"A1","quantity":10,
                "patient_name":"Ravi","patient_age":null,"patient_gender":"M","patient_address":"",
                "patient_phone":"","doctor_name":"Dr Rao","doctor_reg_no":"KMC-1","doctor_address":null,
                "prescription_date":"2025-03-14T09:05:07.250","prescription_rx_number":null,
                "dispensing_date":"2025-03-14T09:05:07.250","pharmacist_name":"",
                "notes":null,"created_at":"2025-03-14T09:05:07.250","unit":""})j");
    // The creation time is .251, one millisecond past the pinned now, so this row proves that the
    // stored time is kept and not replaced by the clock.
    addKept("nrx record with every field", "nrx_register",
            R"j({"id":"nrx-1","invoice_id":"inv-1","invoice_number":"INV-2025-0001","medicine_id":"med-2",
                "medicine_name":"Alprazolam","schedule_type":"Narcotic / NRX","batch_number":"A1","quantity":10,
                "patient_name":"Ravi","patient_age":41,"patient_gender":"F","patient_address":"Jayanagar",
                "patient_phone":"99000","doctor_name":"Dr Rao","doctor_reg_no":"KMC-1",
                "doctor_address":"Clinic Road","prescription_date":"2025-03-13T00:00:00.000",
                "prescription_rx_number":"RX-5","dispensing_date":"2025-03-14T09:05:07.250",
                "pharmacist_name":"S. Kumar","notes":"second strip","created_at":"2025-03-14T09:05:07.251",
                "unit":"Tablet"})j");
    // The invoice date falls back to the time of reading just as the creation time does, so a
    // purchase read without one appears to be dated today.
    addRead("purchase with nulls", "purchases",
            R"j({"id":"pur-1","supplier_id":"sup-1","supplier_name":"Medico","invoice_number":"S-77",
                "invoice_date":null,"subtotal":1000,"tax_amount":null,"discount":null,"total_amount":1120,
                "payment_status":null,"notes":null,"created_at":null,"updated_at":null})j",
            R"j({"id":"pur-1","supplier_id":"sup-1","supplier_name":"Medico","invoice_number":"S-77",
                "invoice_date":"2025-03-14T09:05:07.250","subtotal":1000.0,"tax_amount":0.0,"discount":0.0,
                "total_amount":1120.0,"payment_status":"Unpaid","notes":null,
                "created_at":"2025-03-14T09:05:07.250","updated_at":"2025-03-14T09:05:07.250"})j");
    // An expiry written as year and month keeps its spelling; reading does not rewrite it in the
    // 03/26 style used elsewhere.
    addRead("purchase line with nulls", "purchase_items",
            R"j({"id":"pi-1","purchase_id":"pur-1","medicine_id":"med-1","medicine_name":"Dolo",
                "batch_number":"B12","expiry_date":"2026-03","purchase_rate":20.5,"mrp":35,"sale_rate":32,
                "gst_percent":null,"quantity":50,"free_quantity":null,"total_amount":1025})j",
            R"j({"id":"pi-1","purchase_id":"pur-1","medicine_id":"med-1","medicine_name":"Dolo",
                "batch_number":"B12","expiry_date":"2026-03","purchase_rate":20.5,"mrp":35.0,"sale_rate":32.0,
                "gst_percent":12.0,"quantity":50,"free_quantity":0,"total_amount":1025.0})j");
    // The row has no balance_before key at all, and the row form must still have one, as null.
    addRead("ledger entry with nulls", "ledger_entries",
            R"j({"id":"led-1","party_type":"supplier","party_id":"sup-1","party_name":"Medico",
                "transaction_type":"credit","amount":1120,"reference_type":"purchase","reference_id":null,
                "payment_mode":null,"notes":null,"balance_after":1120,"created_at":null})j",
            R"j({"id":"led-1","party_type":"supplier","party_id":"sup-1","party_name":"Medico",
                "transaction_type":"credit","amount":1120.0,"reference_type":"purchase","reference_id":null,
                "payment_mode":"Cash","notes":null,"balance_after":1120.0,
                "created_at":"2025-03-14T09:05:07.250","balance_before":null})j");
    // A word such as March is not a date, so the expense takes the time of reading instead of
    // failing.
    addRead("expense with nulls", "expenses",
            R"j({"id":"exp-1","category":"Rent","title":"March rent","amount":15000,"payment_mode":null,
                "notes":null,"date":"March","created_at":null})j",
            R"j({"id":"exp-1","category":"Rent","title":"March rent","amount":15000.0,"payment_mode":"Cash",
                "notes":null,"date":"2025-03-14T09:05:07.250","created_at":"2025-03-14T09:05:07.250"})j");
    // All three texts and both times differ from the defaults, so a default that wins over a
    // stored value shows up.
    addKept("expense with every field", "expenses",
            R"j({"id":"exp-1","category":"Utilities","title":"Power bill","amount":2350.5,
                "payment_mode":"UPI / QR","notes":"BESCOM","date":"2025-03-10T00:00:00.000",
                "created_at":"2025-03-11T08:15:00.000"})j");
}

// One trip through the table's record, compared as text so that a change from integer to real
// counts as a difference.
void TestRecords::readRow() {
    QFETCH(QString, table);
    QFETCH(Json, row);
    QFETCH(Json, expected);
    QCOMPARE(dumped(reread(table, row)), dumped(expected));
}

// The flag is true for the integer 1 and for none of the other values tried. Unlike the number and
// text columns in readFailures, a value of the wrong type does not throw here; it is read as
// false.
void TestRecords::nrxSaleFlag_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isNrxSale");

    QTest::newRow("integer 1") << "1" << true;
    QTest::newRow("integer 0") << "0" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("integer 2") << "2" << false;
    // The real 1.0 equals 1 as a number but does not set the flag, so the stored type matters as
    // well as the value.
    QTest::newRow("real 1.0") << "1.0" << false;
    QTest::newRow("text 1") << R"j("1")j" << false;
    QTest::newRow("true") << "true" << false;
}

void TestRecords::nrxSaleFlag() {
    QFETCH(QString, stored);
    QFETCH(bool, isNrxSale);

    // The readable invoice row has the flag at 1, so the cases that expect false prove that the
    // new value was read.
    Json row = validRow("invoices");
    row["is_nrx_sale"] = parsed(stored);
    const InvoiceModel invoice = InvoiceModel::fromMap(row);
    QCOMPARE(invoice.isNrxSale, isNrxSale);
    // Writing gives 1 or 0 whatever was stored, so a row holding 2 goes back as 0.
    QCOMPARE(dumped(invoice.toMap()["is_nrx_sale"]), isNrxSale ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestRecords::notStoredFields() {
    // Joined and derived columns of the store's queries are read, but never written back.
    Json medicineRow = validRow("medicines");
    // The row comes from toMap and has no stock key, so this also shows that a missing stock is
    // read as 0.
    QCOMPARE(MedicineModel::fromMap(medicineRow).currentStock, 0);
    medicineRow["current_stock"] = 42;
    const MedicineModel medicine = MedicineModel::fromMap(medicineRow);
    QCOMPARE(medicine.currentStock, 42);
    QVERIFY(!medicine.toMap().contains("current_stock"));

    Json batchRow = validRow("batches");
    // Makes sure the key is missing before the next check. The builder did set a medicine name, so
    // this also confirms that toMap dropped it.
    QVERIFY(!batchRow.contains("medicine_name"));
    QCOMPARE(BatchModel::fromMap(batchRow).medicineName, std::nullopt);
    batchRow["medicine_name"] = "Dolo 650";
    QCOMPARE(BatchModel::fromMap(batchRow).medicineName, std::optional<QString>("Dolo 650"));

    // Lines travel with their documents but are not part of the row form.
    const InvoiceModel invoice = InvoiceModel::fromMap(validRow("invoices"), {newInvoiceItem()});
    QCOMPARE(invoice.items.size(), 1);
    QCOMPARE(invoice.items.first().id, QStringLiteral("ii-1"));
    QVERIFY(!invoice.toMap().contains("items"));
    QVERIFY(InvoiceModel::fromMap(validRow("invoices")).items.isEmpty());

    // The purchase takes its lines as a second argument in the same way as the invoice: the row
    // cannot supply them, and a caller that omits them gets a purchase without lines.
    const PurchaseModel purchase = PurchaseModel::fromMap(validRow("purchases"), {newPurchaseItem()});
    QCOMPARE(purchase.items.size(), 1);
    QCOMPARE(purchase.items.first().quantity, 50);
    QVERIFY(!purchase.toMap().contains("items"));
}

// `column` of a readable row of `table` replaced by `value` (JSON text), or removed when empty.
static void addFailure(const char* label, const char* table, const char* column, const char* value) {
    // The value stays as text until the test runs, because an empty text has to mean that the
    // column is removed, while the text null means that the key is kept with a null in it. The two
    // cases reach the record differently.
    QTest::newRow(label) << QString::fromLatin1(table) << QString::fromLatin1(column)
                         << QString::fromUtf8(value);
}

// Each case spoils one column of a readable row in one of a few ways: the key is missing, it is
// null where a value is required, it has the wrong type, or it is a number too large to hold.
void TestRecords::readFailures_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");

    addFailure("medicine without id", "medicines", "id", "");
    addFailure("medicine without name", "medicines", "name", "");
    addFailure("medicine with a null name", "medicines", "name", "null");
    addFailure("medicine with a number for a name", "medicines", "name", "5");
    // The pack size has a default for null, but text is not treated as null. A default covers a
    // missing value and does not hide a wrong one.
    addFailure("medicine with text for a pack size", "medicines", "pack_size", R"j("ten")j");
    // A barcode may be null, yet a number is refused and not turned into text, even when it
    // consists of the right digits.
    addFailure("medicine with a number for a barcode", "medicines", "barcode", "8901");
    addFailure("batch without expiry", "batches", "expiry_date", "");
    // Text that looks like a number is not converted, so the quoted 12 fails where 12.9 is read
    // and cut to 12.
    addFailure("batch with text for stock", "batches", "stock_quantity", R"j("12")j");
    addFailure("batch with text for loose tablets", "batches", "loose_tablets", R"j("ten")j");
    addFailure("batch with a null mrp", "batches", "mrp", "null");
    addFailure("batch with text for a rate", "batches", "purchase_rate", R"j("20.5")j");
    // A boolean does not count as a number, so true is not taken as a rate of 1.
    addFailure("batch with a flag for a rate", "batches", "sale_rate", "true");
    addFailure("batch with text for gst", "batches", "gst_percent", R"j("12")j");
    // 3e10 is a valid JSON number but lies beyond 2147483647, the largest 32-bit int, so it has to
    // be refused before it is narrowed.
    addFailure("batch with a stock beyond any shelf", "batches", "stock_quantity", "3e10");
    // This is the largest unsigned 64-bit value. Passed through a signed 64-bit integer it would
    // turn into -1 and look like a plausible stock, so the range has to be checked on the unsigned
    // value.
    addFailure("batch with a stock past 64 bits", "batches", "stock_quantity", "18446744073709551615");
    addFailure("customer without phone", "customers", "phone", "");
    addFailure("customer with text for a credit limit", "customers", "credit_limit", R"j("5000")j");
    addFailure("supplier with a number for a name", "suppliers", "name", "42");
    addFailure("invoice with text for a subtotal", "invoices", "subtotal", R"j("abc")j");
    addFailure("invoice without total", "invoices", "total_amount", "");
    addFailure("invoice with a number for its number", "invoices", "invoice_number", "1001");
    addFailure("invoice line without quantity", "invoice_items", "quantity", "");
    addFailure("invoice line with a null batch", "invoice_items", "batch_id", "null");
    addFailure("nrx record with a null patient", "nrx_register", "patient_name", "null");
    addFailure("nrx record without doctor registration", "nrx_register", "doctor_reg_no", "");
    addFailure("nrx record with text for quantity", "nrx_register", "quantity", R"j("10")j");
    addFailure("purchase with a number for its number", "purchases", "invoice_number", "123");
    addFailure("purchase without supplier", "purchases", "supplier_id", "");
    addFailure("purchase line with text for quantity", "purchase_items", "quantity", R"j("x")j");
    addFailure("purchase line without sale rate", "purchase_items", "sale_rate", "");
    addFailure("ledger entry without party", "ledger_entries", "party_id", "");
    addFailure("ledger entry with text for amount", "ledger_entries", "amount", R"j("500")j");
    addFailure("ledger entry without balance", "ledger_entries", "balance_after", "");
    addFailure("expense without amount", "expenses", "amount", "");
    addFailure("expense with a number for a title", "expenses", "title", "7");
    // The queue cases take the reread branch that throws the record away, which is enough here
    // because an exception is the expected outcome.
    addFailure("queue row without payload", "sync_queue", "payload_json", "");
    addFailure("queue row with a number for an entity id", "sync_queue", "entity_id", "5");
    addFailure("queue row with text for retries", "sync_queue", "retry_count", R"j("2")j");
}

void TestRecords::readFailures() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);

    Json row = validRow(table);
    // Checks the spelling of the case: erasing a column that is not there would change nothing,
    // and setting one would just add a key.
    QVERIFY(row.contains(column.toStdString()));
    reread(table, row); // readable as it stands
    if (value.isEmpty())
        row.erase(column.toStdString());
    else
        row[column.toStdString()] = parsed(value);

    // Catches RecordError alone, so another kind of exception, such as one from the JSON library,
    // leaves the slot and fails the test. Reading must report a bad row through the application's
    // own error.
    try {
        reread(table, row);
        // QFAIL notes the failure and returns from the slot, so the checks in the handler below
        // are not reached.
        QFAIL("the row was read");
    } catch (const RecordError& error) {
        // Looks for the name as a whole word. An underscore counts as part of a word, so a message
        // that mentions supplier_id does not pass for one that names the column id.
        const auto word = [](const QString& name) {
            return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
        };
        QVERIFY2(error.message().contains(word(table)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(word(column)), qPrintable(error.message()));
    }
}

// Queue rows have their own test because their record keeps nulls as absent values where the other
// records mostly fill in defaults. The optional columns let a case tell an absent value from a
// zero or an empty text.
void TestRecords::syncRecord_data() {
    QTest::addColumn<Json>("row");
    QTest::addColumn<std::optional<QString>>("status");
    QTest::addColumn<std::optional<int>>("retryCount");
    QTest::addColumn<std::optional<QString>>("errorMessage");
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<std::optional<QDateTime>>("syncedAt");

    const QDateTime created(QDate(2025, 3, 10), QTime(8, 0, 0, 5), Qt::LocalTime);
    // The payload is JSON text inside a JSON string, hence the escaped quotes. The record must
    // keep it as text and not unfold it.
    QTest::newRow("synced row")
        << parsed(R"j({"id":"sync-1741923307250-med1","entity_type":"medicine","entity_id":"med-1",
                      "operation":"UPDATE","payload_json":"{\"id\":\"med-1\"}","status":"synced",
                      "retry_count":3,"error_message":"timeout","created_at":"2025-03-10T08:00:00.005",
                      "synced_at":"2025-03-14T09:05:07.250"})j")
        << std::optional<QString>("synced") << std::optional<int>(3) << std::optional<QString>("timeout")
        << created << std::optional<QDateTime>(kNow);
    // The two times differ on null: the creation time becomes the pinned now, while the sync time
    // stays absent, since a made-up time would mark the row as synced.
    QTest::newRow("nulls")
        << parsed(R"j({"id":"sync-1","entity_type":"batch","entity_id":"bat-1","operation":"INSERT",
                      "payload_json":"{}","status":null,"retry_count":null,"error_message":null,
                      "created_at":null,"synced_at":null})j")
        << std::optional<QString>() << std::optional<int>() << std::optional<QString>() << kNow
        << std::optional<QDateTime>();
    // Unreadable dates act like nulls, so soon becomes now and never becomes no value. The retry
    // count 0.0 is read as a present 0, and the empty error message stays a present, empty text.
    QTest::newRow("unreadable dates, real retry count")
        << parsed(R"j({"id":"sync-1","entity_type":"batch","entity_id":"bat-1","operation":"DELETE",
                      "payload_json":"{}","status":"pending","retry_count":0.0,"error_message":"",
                      "created_at":"soon","synced_at":"never"})j")
        << std::optional<QString>("pending") << std::optional<int>(0) << std::optional<QString>("") << kNow
        << std::optional<QDateTime>();
}

void TestRecords::syncRecord() {
    QFETCH(Json, row);
    QFETCH(std::optional<QString>, status);
    QFETCH(std::optional<int>, retryCount);
    QFETCH(std::optional<QString>, errorMessage);
    QFETCH(QDateTime, createdAt);
    QFETCH(std::optional<QDateTime>, syncedAt);

    const SyncRecordModel record = SyncRecordModel::fromMap(row);
    // The required texts are compared with the row itself, so a case needs no separate columns for
    // them.
    QCOMPARE(record.id, QString::fromStdString(row["id"].get<std::string>()));
    QCOMPARE(record.entityType, QString::fromStdString(row["entity_type"].get<std::string>()));
    QCOMPARE(record.entityId, QString::fromStdString(row["entity_id"].get<std::string>()));
    QCOMPARE(record.operation, QString::fromStdString(row["operation"].get<std::string>()));
    QCOMPARE(record.payloadJson, QString::fromStdString(row["payload_json"].get<std::string>()));
    QCOMPARE(record.status, status);
    QCOMPARE(record.retryCount, retryCount);
    QCOMPARE(record.errorMessage, errorMessage);
    QCOMPARE(record.createdAt, createdAt);
    // Presence is compared first, and a failed QCOMPARE leaves the slot. The record's sync time is
    // therefore known to exist when it is dereferenced below.
    QCOMPARE(record.syncedAt.has_value(), syncedAt.has_value());
    if (syncedAt)
        QCOMPARE(*record.syncedAt, *syncedAt);
}

// The cases sit on both sides of each limit. Expired means fewer than 0 days left, urgent means 0
// to 30, and near means 0 to 90, so an urgent batch is also near and an expired one is neither.
void TestRecords::batchExpiry_data() {
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<bool>("near");

    // Today is 14 March 2025.
    QTest::newRow("yesterday") << "13-03-2025" << -1 << true << false << false;
    // A batch can still be used on its expiry day: 0 days is urgent, not expired.
    QTest::newRow("today") << "14-03-2025" << 0 << false << true << true;
    QTest::newRow("30 days") << "13-04-2025" << 30 << false << true << true;
    QTest::newRow("31 days") << "14-04-2025" << 31 << false << false << true;
    // 17 days remain in March, then 30 in April, 31 in May and 12 in June, which makes 90. The
    // slashes show that this separator is read day first, as the dash is.
    QTest::newRow("90 days") << "12/06/2025" << 90 << false << false << true;
    QTest::newRow("91 days") << "2025-06-13" << 91 << false << false << false;
    // An expiry given as month and year lasts to the end of that month, so 03/25 means 31 March,
    // 17 days ahead.
    QTest::newRow("this month") << "03/25" << 17 << false << true << true;
    // By the same rule 02/25 ends on 28 February, 14 days before today.
    QTest::newRow("last month") << "02/25" << -14 << true << false << false;
    // An unreadable or empty expiry counts as 999 days, which lies outside the warning ranges.
    // Such a batch is not reported as expired, urgent or near, so these flags cannot be used to
    // find bad expiry texts.
    QTest::newRow("unreadable") << "see strip" << 999 << false << false << false;
    QTest::newRow("empty") << "" << 999 << false << false << false;
}

void TestRecords::batchExpiry() {
    QFETCH(QString, expiry);
    QFETCH(int, days);
    QFETCH(bool, expired);
    QFETCH(bool, urgent);
    QFETCH(bool, near);

    // The expiry is set on the record directly, without going through a row. The days are counted
    // from the pinned clock at the time of the call, so the same batch gives other answers once
    // the clock moves.
    BatchModel batch = newBatch();
    batch.expiryDate = expiry;
    QCOMPARE(batch.daysRemaining(), days);
    QCOMPARE(batch.isExpired(), expired);
    QCOMPARE(batch.isUrgentExpiry(), urgent);
    QCOMPARE(batch.isNearExpiry(), near);
}

// The schedule is compared exactly: a different case or a leading space makes it an ordinary
// medicine. Text typed by a user has to be brought to one of the two exact spellings before it is
// stored.
void TestRecords::medicineIsNrx_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<bool>("nrx");

    QTest::newRow("Schedule H1") << "Schedule H1" << true;
    QTest::newRow("Narcotic / NRX") << "Narcotic / NRX" << true;
    QTest::newRow("Schedule H") << "Schedule H" << false;
    QTest::newRow("Normal") << "Normal" << false;
    QTest::newRow("other case") << "schedule h1" << false;
    QTest::newRow("padded") << " Schedule H1" << false;
}

void TestRecords::medicineIsNrx() {
    QFETCH(QString, schedule);
    QFETCH(bool, nrx);
    MedicineModel medicine = newMedicine();
    medicine.scheduleType = schedule;
    QCOMPARE(medicine.isNRX(), nrx);
}

// Strips of tablets or capsules count their pieces in the pack size, and such a pack (or any pack
// of more than one) may be opened and sold by the piece.
void TestRecords::stripLikeUnits_data() {
    // Loose sale is allowed when the unit is strip-like or the pack size is above 1, and either
    // one is enough. A capsule pack of one passes by its unit, a box of ten sachets by its size,
    // and a syrup of one by neither.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("packSize");
    QTest::addColumn<bool>("stripLike");
    QTest::addColumn<bool>("sellsLoose");

    QTest::newRow("strip") << "Strip" << 10 << true << true;
    QTest::newRow("tablet") << "Tablet" << 15 << true << true;
    QTest::newRow("capsule") << "Capsule" << 10 << true << true;
    QTest::newRow("capsule of one") << "Capsule" << 1 << true << true;
    QTest::newRow("syrup") << "Syrup" << 1 << false << false;
    QTest::newRow("box of ten sachets") << "Sachet" << 10 << false << true;
    // The unit is matched with its capital letter. The pack size is 1 here so that the size rule
    // cannot let the pack through and hide the failed match.
    QTest::newRow("other case") << "strip" << 1 << false << false;
}

void TestRecords::stripLikeUnits() {
    QFETCH(QString, unit);
    QFETCH(int, packSize);
    QFETCH(bool, stripLike);
    QFETCH(bool, sellsLoose);
    MedicineModel medicine = newMedicine();
    medicine.unit = unit;
    medicine.packSize = packSize;
    // The strip check needs just the unit text, while the loose check also uses the record's pack
    // size, which is why one is called on the class and the other on the record.
    QCOMPARE(MedicineModel::isStripLike(unit), stripLike);
    QCOMPARE(medicine.sellsLoose(), sellsLoose);
}

// A customer owes when more than a paisa is left; the shop owes a supplier any amount above 0.
void TestRecords::partyBalances_data() {
    // The limits differ: a customer has dues above 0.01, a supplier is owed above 0. A balance of
    // exactly 0.01 tells the two rules apart, and a negative balance, money paid ahead, counts for
    // neither.
    QTest::addColumn<double>("balance");
    QTest::addColumn<bool>("customerHasDues");
    QTest::addColumn<bool>("supplierIsOwed");

    QTest::newRow("nothing") << 0.0 << false << false;
    QTest::newRow("a paisa") << 0.01 << false << true;
    QTest::newRow("two paise") << 0.02 << true << true;
    QTest::newRow("rupees") << 1200.5 << true << true;
    QTest::newRow("paid ahead") << -50.0 << false << false;
}

void TestRecords::partyBalances() {
    QFETCH(double, balance);
    QFETCH(bool, customerHasDues);
    QFETCH(bool, supplierIsOwed);
    // Default records are enough, since the balance is the only field these cases change.
    CustomerModel customer;
    customer.outstandingBalance = balance;
    QCOMPARE(customer.hasDues(), customerHasDues);
    SupplierModel supplier;
    supplier.outstandingBalance = balance;
    QCOMPARE(supplier.isOwed(), supplierIsOwed);
}

// The original is read from a row, not built directly, so that it has a stock count and a tax code
// and barcode other than the defaults. A copy that fell back to defaults would then be noticed.
void TestRecords::medicineCopyWith() {
    Json row = newMedicine().toMap();
    row["hsn_code"] = "30049099";
    row["barcode"] = "8901";
    row["current_stock"] = 40;
    const MedicineModel original = MedicineModel::fromMap(row);

    // Moved after the original was read, so its times stay at kNow and a new update time can be
    // seen on the copies. init puts the clock back before the next test.
    Clock::setNowForTesting(kLater);
    // Fields not named in the braces count as not given and keep the original's value, which the
    // checks after this one confirm.
    const MedicineModel renamed =
        original.copyWith({.name = "Paracetamol 650", .scheduleType = "Schedule H", .packSize = 15});
    QCOMPARE(renamed.name, QStringLiteral("Paracetamol 650"));
    QCOMPARE(renamed.scheduleType, QStringLiteral("Schedule H"));
    QCOMPARE(renamed.packSize, 15);
    QCOMPARE(renamed.updatedAt, kLater);
    // Kept: identity, tax code, first creation time, stock, and every field not replaced.
    QCOMPARE(renamed.id, original.id);
    QCOMPARE(renamed.hsnCode, QStringLiteral("30049099"));
    QCOMPARE(renamed.createdAt, kNow);
    QCOMPARE(renamed.currentStock, 40);
    QCOMPARE(renamed.genericName, original.genericName);
    QCOMPARE(renamed.category, original.category);
    QCOMPARE(renamed.unit, original.unit);
    QCOMPARE(renamed.minStockAlert, original.minStockAlert);
    QCOMPARE(renamed.rackLocation, original.rackLocation);
    QCOMPARE(renamed.barcode, std::optional<QString>("8901"));
    // The original is a value and stays as it was.
    QCOMPARE(original.name, QStringLiteral("Paracetamol 500"));
    QCOMPARE(original.updatedAt, kNow);

    // Replaces each field this call can name and compares the whole row, so a replacement that
    // lands in the wrong field is caught. The id, tax code and creation time still come from the
    // original, and the update time from the moved clock.
    const MedicineModel everything = original.copyWith({.name = "N",
                                                        .genericName = "G",
                                                        .manufacturer = "M",
                                                        .category = "C",
                                                        .scheduleType = "Narcotic / NRX",
                                                        .packSize = 1,
                                                        .unit = "Bottle",
                                                        .minStockAlert = 3,
                                                        .rackLocation = "R2",
                                                        .barcode = "777"});
    QCOMPARE(dumped(everything.toMap()),
             dumped(parsed(R"j({"id":"med-1","name":"N","generic_name":"G","manufacturer":"M","category":"C",
                               "hsn_code":"30049099","schedule_type":"Narcotic / NRX","pack_size":1,
                               "unit":"Bottle","min_stock_alert":3,"rack_location":"R2","barcode":"777",
                               "created_at":"2025-03-14T09:05:07.250",
                               "updated_at":"2025-03-15T18:30:00.000"})j")));
}

// Unlike the medicine's copy, this one takes a single optional balance.
void TestRecords::supplierCopyWith() {
    SupplierModel original = newSupplier();
    original.gstin = "29ABCDE1234F1Z5";
    original.outstandingBalance = 1000;

    // The clock is moved so that an update stamp, if the copy made one, would read kLater and fail
    // the check below.
    Clock::setNowForTesting(kLater);
    const SupplierModel paid = original.copyWith(250.5);
    QCOMPARE(paid.outstandingBalance, 250.5);
    QCOMPARE(paid.updatedAt, kNow); // a balance change is not an edit of the supplier
    // Built from the original's own row with one value replaced. Assigning to an existing key
    // keeps its position, so the dumps can still be compared as text.
    Json expected = original.toMap();
    expected["outstanding_balance"] = 250.5;
    QCOMPARE(dumped(paid.toMap()), dumped(expected));

    // No balance given means the old one stays, and the rest of the row is unchanged as well.
    QCOMPARE(dumped(original.copyWith(std::nullopt).toMap()), dumped(original.toMap()));
}

void TestRecords::expenseCopyWith() {
    ExpenseModel original = newExpense();
    original.notes = "paid to landlord";

    // 16 March at 18:30 is neither the creation time nor the original date, so a copy that took a
    // time from the clock would stand out in either column.
    Clock::setNowForTesting(kLater.addDays(1));
    // The notes are left out and must survive the edit, while the date moves back to kNow because
    // it was given.
    const ExpenseModel edited = original.copyWith(
        {.category = "Salary", .title = "Helper", .amount = 9000, .paymentMode = "UPI / QR", .date = kNow});
    QCOMPARE(dumped(edited.toMap()),
             dumped(parsed(R"j({"id":"exp-1","category":"Salary","title":"Helper","amount":9000.0,
                               "payment_mode":"UPI / QR","notes":"paid to landlord",
                               "date":"2025-03-14T09:05:07.250","created_at":"2025-03-14T09:05:07.250"})j")));

    // Copied from the original again and not from the edited record, so the title and date checked
    // below are the first ones. This also shows that the earlier copy did not change its source.
    const ExpenseModel renoted = original.copyWith({.notes = "late fee included"});
    QCOMPARE(renoted.notes, std::optional<QString>("late fee included"));
    QCOMPARE(renoted.title, original.title);
    QCOMPARE(renoted.date, kLater);
    QCOMPARE(renoted.createdAt, kNow);
}

// Two records are equal when their ids are, whatever the other fields hold. Equality therefore
// cannot tell whether a record was edited, and the tests that need that compare dumped rows.
void TestRecords::equalityById() {
    MedicineModel first = newMedicine();
    MedicineModel sameId = newMedicine();
    sameId.name = "Crocin";
    sameId.packSize = 20;
    MedicineModel other = newMedicine();
    other.id = "med-2";
    QVERIFY(first == sameId);
    QVERIFY(!(first == other));
    // Equal records must have equal hashes, or a QSet could keep both. A hash that took in the
    // name or pack size would break this.
    QCOMPARE(qHash(first), qHash(sameId));
    // Three records with two distinct ids leave two in the set. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE((QSet<MedicineModel>{first, sameId, other}).size(), 2);

    // Suppliers follow the same rule, here with a copy that differs in name and a separate record
    // that differs in id.
    SupplierModel supplier = newSupplier();
    SupplierModel renamed = supplier;
    renamed.name = "Medico Pharma";
    SupplierModel another = newSupplier();
    another.id = "sup-2";
    QVERIFY(supplier == renamed);
    QVERIFY(!(supplier == another));
    QCOMPARE((QSet<SupplierModel>{supplier, renamed, another}).size(), 2);
}

// Supplies main with a core application and no GUI, so the tests need no display. The moc output
// is included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
