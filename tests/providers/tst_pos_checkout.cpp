// Checkout from the counter into the store: the invoice and its items, stock, the register, credit,
// the queue rows, and all-or-nothing.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "core/Gst.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/PosProvider.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Turns a JSON value into comparable text. SQL NULL becomes the marker "<null>", so a test can
// tell a column left NULL from one that holds an empty string. A non-null value must be a JSON
// string, since get<std::string>() throws on a number.
QString text(const Json& value) {
    return value.is_null() ? QStringLiteral("<null>") : QString::fromStdString(value.get<std::string>());
}

// The table name is joined into the SQL because SQLite can't bind an identifier as a parameter.
// Pass only literal table names here.
int count(const char* table) {
    return rows(std::string("SELECT COUNT(*) AS n FROM ") + table)[0]["n"].get<int>();
}

// Reads the whole packs of a batch from the table rather than from a model, so it shows what was
// really stored. The batch must exist, because row 0 is taken without a check.
int stockOf(const QString& batchId) {
    return rows("SELECT stock_quantity FROM batches WHERE id = ?", {batchId})[0]["stock_quantity"].get<int>();
}

// Reads the tablets left in the opened pack. They are counted apart from stock_quantity: 19 packs
// and 5 loose tablets of a 10-strip are 195 tablets.
int looseOf(const QString& batchId) {
    return rows("SELECT loose_tablets FROM batches WHERE id = ?", {batchId})[0]["loose_tablets"].get<int>();
}

double balanceOf(const QString& customerId) {
    return rows("SELECT outstanding_balance FROM customers WHERE id = ?",
                {customerId})[0]["outstanding_balance"]
        .get<double>();
}

// Lists the keys in the order the object yields them. The tests compare this list with
// columnsOf(), and list equality is order-sensitive, so a payload with the right keys in another
// order fails too.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// Asks SQLite for the table's columns, one row per column in table order. Expected payload keys
// come from the live schema, so a column added to the table must also turn up in the queued
// payload.
QStringList columnsOf(const char* table) {
    QStringList names;
    for (const Json& column : rows(std::string("PRAGMA table_info(") + table + ")"))
        names << text(column["name"]);
    return names;
}

// Sums up the cart as text such as "batch-amoxy Strip x2, batch-metfo Tablet x5", so two states
// can be compared in one check. Prices are not part of it; a test that cares about them compares
// grandTotal() as well.
QString describe(const QList<CartItem>& lines) {
    QStringList out;
    for (const CartItem& line : lines)
        out << QStringLiteral("%1 %2 x%3").arg(line.batch.id, line.unit).arg(line.quantity);
    return out.join(QStringLiteral(", "));
}

// Keeps a medicine and its batch together, as addItem() needs both and the checks read ids and
// names from both.
struct Product {
    MedicineModel medicine;
    BatchModel batch;
};

// A catalogue product with one batch, written straight into the tables so the queue starts empty.
Product addProduct(const QString& id, int packSize, const QString& unit, const QString& schedule,
                   double saleRate, double gstPercent, int stock) {
    // The other texts are built from the id: "amoxy" gives the name "AMOXY 500", the batch id
    // "batch-amoxy" and the batch number "B-AMOXY". Two products in one store therefore need
    // different ids.
    Product p;
    p.medicine.id = id;
    p.medicine.name = id.toUpper() + QStringLiteral(" 500");
    p.medicine.scheduleType = schedule;
    p.medicine.packSize = packSize;
    p.medicine.unit = unit;
    p.batch.id = QStringLiteral("batch-") + id;
    p.batch.medicineId = id;
    p.batch.batchNumber = QStringLiteral("B-") + id.toUpper();
    p.batch.expiryDate = QStringLiteral("11/2027");
    // The purchase rate and MRP follow from the sale rate, so a check on them depends on these
    // factors: a sale rate of 45.00 gives the MRP of 56.25 that paymentModes expects.
    p.batch.purchaseRate = saleRate * 0.7;
    p.batch.mrp = saleRate * 1.25;
    p.batch.saleRate = saleRate;
    p.batch.gstPercent = gstPercent;
    p.batch.stockQuantity = stock;
    p.batch.createdAt = p.batch.updatedAt = at("2024-01-02T03:04:05.006");
    // The medicine goes in before the batch, because the batch row refers to it through
    // medicineId.
    store().insertRow(QStringLiteral("medicines"), p.medicine.toMap());
    store().insertRow(QStringLiteral("batches"), p.batch.toMap());
    return p;
}

// Writes the customer straight into the table, so no queue row comes from the setup. The id is
// fixed, which allows one such customer per test.
CustomerModel addCustomer(double balance) {
    CustomerModel c;
    c.id = QStringLiteral("cust-meera");
    c.name = QStringLiteral("Meera Iyer");
    c.phone = QStringLiteral("9800011111");
    c.outstandingBalance = balance;
    store().insertRow(QStringLiteral("customers"), c.toMap());
    return c;
}

// Lines with this schedule get no register row at checkout; the scheduled products in seed() do.
const QString kNormal = QStringLiteral("Normal");
// This text is both what the cart is set to and what the invoice and ledger rows must store, so it
// has to match the provider's own name for the mode exactly.
const QString kCredit = QStringLiteral("Credit (Khata)");

} // namespace

// Each test fills a PosProvider cart, calls checkout() and then reads the tables directly, so the
// checks don't lean on the provider's own view of the sale. Qt Test calls init() and cleanup()
// around each test and each data row, giving it a new store and a fixed clock. Products and
// customers are written by the tests themselves, which must do so before they use the cart.
class TestPosCheckout : public QObject {
    Q_OBJECT

    std::unique_ptr<TempStore> _temp;
    // Filled by seed(). One test object serves the whole run, so these keep the values of an
    // earlier test until seed() is called again; a test that uses them must call it first.
    Product _amoxy, _metfo, _alpra, _codeine;

    // Two ordinary and two scheduled products, covering strips, loose tablets and bottles. Later
    // checks count down from the stock given last: 40, 20, 10 and 10. Calling it again replaces
    // the models whole, so a change a test makes to one does not leak into the next.
    void seed() {
        _amoxy = addProduct(QStringLiteral("amoxy"), 10, QStringLiteral("Strip"), kNormal, 100.00, 12, 40);
        _metfo = addProduct(QStringLiteral("metfo"), 15, QStringLiteral("Tablet"), kNormal, 45.00, 5, 20);
        _alpra = addProduct(QStringLiteral("alpra"), 10, QStringLiteral("Strip"),
                            QStringLiteral("Schedule H1"), 60.00, 12, 10);
        _codeine = addProduct(QStringLiteral("codeine"), 10, QStringLiteral("Bottle"),
                              QStringLiteral("Narcotic / NRX"), 80.00, 12, 10);
    }

    // The worked bill: 2 strips at 100.00 (12 %), 5 loose tablets of a 15-strip at 45.00 (5 %), 10 % off.
    void fillWorkedExample(PosProvider& pos) {
        // The same product, batch and unit added twice becomes one line with quantity 2, not two
        // lines.
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        pos.addItem(_metfo.medicine, _metfo.batch, QStringLiteral("Tablet"));
        pos.updateQuantity(1, 5);
        pos.setOverallDiscount(10);
    }

private slots:
    void init() {
        // A new store per data row means tables start without rows from the last one, so counts
        // and invoice numbers can be checked as exact values.
        _temp = std::make_unique<TempStore>();
        // With the clock held still, timestamps and the year inside invoice numbers can be
        // compared as whole texts. Tests that need another moment set it again after this.
        Clock::setNowForTesting(at("2025-06-15T10:30:00.000"));
    }
    // Drops the store before the next init(). Otherwise make_unique would build the new store
    // while the old one was still alive, since the old one is released only on assignment.
    void cleanup() { _temp.reset(); }

    // Neither seed() nor rows() may be called here: either would use the database, and the test
    // could no longer tell whether checkout() had touched it.
    void emptyCartTouchesNoStorage() {
        PosProvider pos;
        QSignalSpy changed(&pos, &PosProvider::changed);
        try {
            pos.checkout();
            QFAIL("an empty cart was checked out");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cart is empty"));
        }
        // A refused checkout changes nothing in the cart, so listeners must not be told to redraw.
        QCOMPARE(changed.count(), 0);
        // The database file comes into being on first use, so its absence shows that the empty
        // cart was rejected before the store was opened.
        QVERIFY(!QFile::exists(store().databasePath()));
    }

    // The bill is 194.00 in each row; the mode decides whether it is paid or due. In "credit
    // without an account" the amount is due on the invoice, but there is no customer to charge, so
    // the stored balance stays at 100.
    void paymentModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("balance");
        QTest::newRow("cash with an account") << "Cash" << true << 194.0 << 0.0 << 100.0;
        QTest::newRow("credit with an account") << kCredit << true << 0.0 << 194.0 << 294.0;
        QTest::newRow("credit without an account") << kCredit << false << 0.0 << 194.0 << 100.0;
        QTest::newRow("UPI walk-in") << "UPI / QR" << false << 194.0 << 0.0 << 100.0;
    }

    // Sells the worked bill once per mode and follows it through the tables: invoice, items,
    // customer balance, ledger and queue. The "paid" and "balance" columns are not fetched here
    // because QTEST looks them up by name.
    void paymentModes() {
        QFETCH(QString, mode);
        QFETCH(bool, withAccount);
        QFETCH(double, due);
        seed();
        // The customer is stored even for walk-in rows, so the test can show that a sale without
        // an account leaves this balance alone.
        const CustomerModel meera = addCustomer(100);
        PosProvider pos;
        fillWorkedExample(pos);
        if (withAccount)
            pos.selectCustomer(meera);
        pos.setPaymentMode(mode);
        // More than the bill on purpose: paid_amount must be the 194.00 owed, not the 500 handed
        // over, and a credit sale must still record 0 as paid.
        pos.setTenderedAmount(500);
        // The spy starts after the cart is filled, so it counts only what checkout() emits.
        QSignalSpy changed(&pos, &PosProvider::changed);

        const InvoiceModel invoice = pos.checkout();
        // Saving the sale and emptying the cart must reach listeners as one signal, not as one per
        // field reset.
        QCOMPARE(changed.count(), 1);
        QVERIFY(pos.isEmpty());
        // The mode falls back to Cash, so a credit sale does not make the next customer's bill a
        // credit sale too.
        QCOMPARE(pos.paymentMode(), QStringLiteral("Cash"));
        QCOMPARE(invoice.invoiceNumber, QStringLiteral("INV-2025-0001"));
        QCOMPARE(invoice.items.size(), 2);

        const QList<Json> invoices = rows("SELECT * FROM invoices");
        QCOMPARE(invoices.size(), 1);
        const Json& row = invoices[0];
        QCOMPARE(text(row["id"]), invoice.id);
        QCOMPARE(text(row["invoice_number"]), QStringLiteral("INV-2025-0001"));
        // Without an account the customer id is NULL, while the name gets a printable default and
        // the phone is an empty string.
        QCOMPARE(text(row["customer_id"]), withAccount ? meera.id : QStringLiteral("<null>"));
        QCOMPARE(text(row["customer_name"]), withAccount ? meera.name : QStringLiteral("Walk-in Customer"));
        QCOMPARE(text(row["customer_phone"]), withAccount ? meera.phone : QString());
        QVERIFY(row["doctor_name"].is_null());
        QVERIFY(row["doctor_reg_no"].is_null());
        QCOMPARE(row["subtotal"].get<double>(), 215.00);
        QCOMPARE(row["discount_amount"].get<double>(), 21.50);
        // Prices include GST: 21.50 off is shared as 20.00 and 1.50, and the tax is what the 180.00
        // and 13.50 left hold (19.29 at 12 %, 0.64 at 5 %).
        QCOMPARE(row["tax_amount"].get<double>(), 19.93);
        // 215.00 less 21.50 is 193.50, which rounds to 194 whole rupees; the 0.50 added is kept so
        // the lines can still be reconciled with the total.
        QCOMPARE(row["round_off"].get<double>(), 0.50);
        QCOMPARE(row["total_amount"].get<double>(), 194.00);
        QCOMPARE(row["prices_include_tax"].get<int>(), 1);
        QCOMPARE(text(row["invoice_type"]), QStringLiteral("Tax Invoice"));
        QCOMPARE(text(row["payment_mode"]), mode);
        QTEST(row["paid_amount"].get<double>(), "paid");
        QTEST(row["due_amount"].get<double>(), "due");
        QCOMPARE(row["is_nrx_sale"].get<int>(), 0);
        QVERIFY(row["prescription_notes"].is_null());
        QCOMPARE(text(row["status"]), QStringLiteral("Completed"));
        QCOMPARE(text(row["created_at"]), QStringLiteral("2025-06-15T10:30:00.000"));
        QCOMPARE(text(row["updated_at"]), QStringLiteral("2025-06-15T10:30:00.000"));

        // rowid follows the order of insertion, so items[0] is the strip line and items[1] the
        // loose line, as in the cart.
        const QList<Json> items = rows("SELECT * FROM invoice_items ORDER BY rowid");
        QCOMPARE(items.size(), 2);
        QCOMPARE(text(items[0]["id"]), invoice.items[0].id);
        QCOMPARE(text(items[0]["invoice_id"]), invoice.id);
        QCOMPARE(text(items[0]["medicine_id"]), _amoxy.medicine.id);
        QCOMPARE(text(items[0]["medicine_name"]), _amoxy.medicine.name);
        QCOMPARE(text(items[0]["batch_id"]), _amoxy.batch.id);
        QCOMPARE(text(items[0]["batch_number"]), _amoxy.batch.batchNumber);
        QCOMPARE(text(items[0]["expiry_date"]), QStringLiteral("11/2027"));
        QCOMPARE(items[0]["quantity"].get<int>(), 2);
        QCOMPARE(text(items[0]["unit"]), QStringLiteral("Strip"));
        QCOMPARE(items[0]["unit_price"].get<double>(), 100.00);
        QCOMPARE(items[0]["tax_amount"].get<double>(), 19.29);
        // The line total is after its share of the bill discount: 200.00 less 20.00.
        QCOMPARE(items[0]["total_amount"].get<double>(), 180.00);
        // The setup gives this medicine no HSN code of its own, and the line is stored with 3004.
        // taxDetailsOnTheInvoice covers a medicine that has one.
        QCOMPARE(text(items[0]["hsn_code"]), QStringLiteral("3004"));
        QCOMPARE(items[1]["quantity"].get<int>(), 5);
        QCOMPARE(text(items[1]["unit"]), QStringLiteral("Tablet"));
        // The price is per unit sold, 45.00 / 15, whereas the MRP on the same row is for the whole
        // pack.
        QCOMPARE(items[1]["unit_price"].get<double>(), 3.00);
        QCOMPARE(items[1]["mrp"].get<double>(), 56.25); // the full pack's MRP
        QCOMPARE(items[1]["gst_percent"].get<double>(), 5.0);
        QCOMPARE(items[1]["tax_amount"].get<double>(), 0.64);
        // The 10 % is a bill discount, so it is not written as a line discount even though the
        // 13.50 below already includes it.
        QCOMPARE(items[1]["discount_percent"].get<double>(), 0.0);
        QCOMPARE(items[1]["total_amount"].get<double>(), 13.50);
        // The invoice is the sum of its lines, to the paisa.
        QCOMPARE(Gst::toPaise(items[0]["tax_amount"].get<double>()) +
                     Gst::toPaise(items[1]["tax_amount"].get<double>()),
                 Gst::toPaise(row["tax_amount"].get<double>()));
        // In paise: 18000 + 1350 + 50 = 19400. Whole numbers are added so that binary rounding of
        // the doubles can't hide or fake a difference of one paisa.
        QCOMPARE(Gst::toPaise(items[0]["total_amount"].get<double>()) +
                     Gst::toPaise(items[1]["total_amount"].get<double>()) +
                     Gst::toPaise(row["round_off"].get<double>()),
                 Gst::toPaise(row["total_amount"].get<double>()));

        QTEST(balanceOf(meera.id), "balance");
        // A ledger entry needs both an account to charge and an amount still due; cash on an
        // account and credit without one each write none.
        const bool ledgered = withAccount && due > 0;
        const QList<Json> ledger = rows("SELECT * FROM ledger_entries");
        QCOMPARE(ledger.size(), ledgered ? 1 : 0);
        if (ledgered) {
            const Json& entry = ledger[0];
            // The entry's id is built from the invoice id, which ties each sale to one entry,
            // while reference_id holds the printed invoice number.
            QCOMPARE(text(entry["id"]), QStringLiteral("led-") + invoice.id);
            QCOMPARE(text(entry["party_type"]), QStringLiteral("customer"));
            QCOMPARE(text(entry["party_id"]), meera.id);
            QCOMPARE(text(entry["party_name"]), meera.name);
            QCOMPARE(text(entry["transaction_type"]), QStringLiteral("debit"));
            QCOMPARE(entry["amount"].get<double>(), 194.00);
            QCOMPARE(text(entry["reference_type"]), QStringLiteral("sale"));
            QCOMPARE(text(entry["reference_id"]), QStringLiteral("INV-2025-0001"));
            QCOMPARE(text(entry["payment_mode"]), kCredit);
            QCOMPARE(text(entry["notes"]), QStringLiteral("Bill #INV-2025-0001 (Credit Sale)"));
            // The balance after this entry, 100 + 194, must agree with the customer row checked
            // above.
            QCOMPARE(entry["balance_after"].get<double>(), 294.00);
        }

        // The sale, then the batches as they now stand, then the customer whose balance moved.
        const QList<Json> queue = queueRows();
        // (and last, for a sale on an account, its ledger entry)
        QCOMPARE(queue.size(), ledgered ? 5 : 3);
        // The queue id is built from the invoice id, unlike the batch rows below, for which only
        // the "sync-" prefix is checked.
        QCOMPARE(text(queue[0]["id"]), QStringLiteral("sync-inv-") + invoice.id);
        QCOMPARE(text(queue[0]["entity_type"]), QStringLiteral("invoice"));
        QCOMPARE(text(queue[0]["entity_id"]), invoice.id);
        QCOMPARE(text(queue[0]["operation"]), QStringLiteral("INSERT"));
        QCOMPARE(text(queue[0]["status"]), QStringLiteral("pending"));
        QCOMPARE(queue[0]["retry_count"].get<int>(), 0);
        const Json payload = Json::parse(queue[0]["payload_json"].get<std::string>());
        // The payload is the full invoice row in column order with "items" added at the end. There
        // are no register keys, since neither product is scheduled.
        QCOMPARE(keysOf(payload), columnsOf("invoices") << QStringLiteral("items"));
        // Builds the expected payload from what the tables hold and compares the serialized text.
        // This also catches differences in key order or number type, such as 194 against 194.0.
        Json stored = row;
        stored["items"] = Json::array();
        for (const Json& item : items)
            stored["items"].push_back(item);
        QCOMPARE(payload.dump(), stored.dump());

        const QStringList batchIds{_amoxy.batch.id, _metfo.batch.id};
        // 40 strips less 2 leave 38. Five loose tablets open one pack of 15, so 20 packs become
        // 19, with 10 tablets left in the opened one.
        const QList<int> stocks{38, 19};
        for (int i = 0; i < 2; ++i) {
            // Row 0 is the sale, so the batches start at 1, in cart order.
            const Json& batchRow = queue[1 + i];
            QVERIFY(text(batchRow["id"]).startsWith(QStringLiteral("sync-")));
            QCOMPARE(text(batchRow["entity_type"]), QStringLiteral("batch"));
            QCOMPARE(text(batchRow["entity_id"]), batchIds[i]);
            QCOMPARE(text(batchRow["operation"]), QStringLiteral("UPDATE"));
            const Json batchPayload = Json::parse(batchRow["payload_json"].get<std::string>());
            QCOMPARE(keysOf(batchPayload), columnsOf("batches"));
            // The payload carries the stock after the sale, not the amount taken, so it must equal
            // the value in the table.
            QCOMPARE(batchPayload["stock_quantity"].get<int>(), stocks[i]);
            QCOMPARE(stockOf(batchIds[i]), stocks[i]);
        }
        if (ledgered) {
            // The customer row is queued only when the balance moved. It sits after the two
            // batches, with the ledger entry behind it at index 4.
            QCOMPARE(text(queue[3]["entity_type"]), QStringLiteral("customer"));
            QCOMPARE(text(queue[3]["entity_id"]), meera.id);
            QCOMPARE(text(queue[3]["operation"]), QStringLiteral("UPDATE"));
            const Json customerPayload = Json::parse(queue[3]["payload_json"].get<std::string>());
            QCOMPARE(keysOf(customerPayload), columnsOf("customers"));
            QCOMPARE(customerPayload["outstanding_balance"].get<double>(), 294.00);
        }
        QCOMPARE(count("nrx_register"), 0);
    }

    // What the tax invoice needs, stored with the sale: a business customer's GSTIN and address, the
    // place of supply (the customer's state, else the shop's), and under the composition scheme a bill
    // of supply that charges no GST. A second bill to the same customer carries the same details.
    void taxDetailsOnTheInvoice_data() {
        // The first two digits of a GSTIN are the state code, so "24..." gives place of supply 24,
        // while a buyer without a GSTIN falls back to the shop's 27. The total tax is 19.93 within
        // the state or across it; only the composition scheme brings it to 0.
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<bool>("composition");
        QTest::addColumn<QString>("placeOfSupply");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("tax");
        QTest::newRow("retail, within the state") << "" << false << "27"
                                                  << "Tax Invoice" << 19.93;
        QTest::newRow("business customer in Gujarat") << "24AAACC1206D1ZM" << false << "24"
                                                      << "Tax Invoice" << 19.93;
        QTest::newRow("business customer in the shop's state") << "27AAPFU0939F1ZV" << false << "27"
                                                               << "Tax Invoice" << 19.93;
        QTest::newRow("composition scheme") << "" << true << "27"
                                            << "Bill of Supply" << 0.0;
    }
    void taxDetailsOnTheInvoice() {
        QFETCH(QString, gstin);
        QFETCH(bool, composition);
        seed();
        // Changed in memory only; the medicines table still has the row seed() wrote. The code
        // found on the invoice line must therefore come from the medicine handed to addItem().
        _amoxy.medicine.hsnCode = QStringLiteral("30041010"); // the medicine's own code, sold under it
        CustomerModel buyer;
        buyer.id = QStringLiteral("cust-apollo");
        buyer.name = QStringLiteral("Apollo Clinic");
        buyer.phone = QStringLiteral("9800022222");
        // The buyer has an address in all four cases, which lets the test show that the address is
        // copied to the invoice only when there is a GSTIN.
        buyer.address = QStringLiteral("Relief Road, Ahmedabad");
        buyer.gstin = gstin.isEmpty() ? std::nullopt : std::optional<QString>(gstin);
        store().insertRow(QStringLiteral("customers"), buyer.toMap());
        PosProvider pos;
        // Set once, outside the loop: the tax terms belong to the shop, so they must survive
        // checkout() clearing the cart after the first bill.
        pos.setTaxTerms(
            PosProvider::TaxTerms{.shopStateCode = QStringLiteral("27"), .composition = composition});

        // The second pass refills the cart and selects the buyer again, because checkout() empties
        // the cart. It would fail if the first sale had altered the customer's details or the tax
        // terms.
        for (int sale = 1; sale <= 2; ++sale) {
            fillWorkedExample(pos);
            pos.selectCustomer(buyer);
            const InvoiceModel invoice = pos.checkout();
            // Filtered by id because the table holds two invoices on the second pass.
            const QList<Json> stored = rows("SELECT * FROM invoices WHERE id = ?", {invoice.id});
            QCOMPARE(stored.size(), 1);
            const Json& row = stored[0];
            QCOMPARE(text(row["customer_gstin"]), gstin.isEmpty() ? QStringLiteral("<null>") : gstin);
            QCOMPARE(text(row["customer_address"]),
                     gstin.isEmpty() ? QStringLiteral("<null>") : QStringLiteral("Relief Road, Ahmedabad"));
            QTEST(text(row["place_of_supply"]), "placeOfSupply");
            QTEST(text(row["invoice_type"]), "type");
            QTEST(row["tax_amount"].get<double>(), "tax");
            // The price is what the customer pays either way.
            QCOMPARE(row["total_amount"].get<double>(), 194.00);
            for (const Json& item : rows("SELECT * FROM invoice_items WHERE invoice_id = ?", {invoice.id})) {
                // Under composition the rate is stored as 0 as well as the tax, so the line
                // doesn't show a percentage that was never charged. The price stays the same.
                if (composition) {
                    QCOMPARE(item["tax_amount"].get<double>(), 0.0);
                    QCOMPARE(item["gst_percent"].get<double>(), 0.0);
                }
                QCOMPARE(text(item["hsn_code"]), text(item["medicine_id"]) == _amoxy.medicine.id
                                                     ? QStringLiteral("30041010")
                                                     : QStringLiteral("3004"));
            }
        }
    }

    // Invoice numbers a tax invoice may carry: at most 16 letters, digits, "-" or "/", and one series
    // that never repeats or skips, across the turn of the calendar year inside a financial year.
    void invoiceNumbersStayLawful() {
        // One provider serves all three sales, with only the clock moving. The first two fall on
        // either side of New Year, yet both lie in the Indian financial year that runs from April
        // to March.
        seed();
        PosProvider pos;
        QStringList numbers;
        for (const char* day :
             {"2026-12-31T21:00:00.000", "2027-01-01T09:00:00.000", "2027-01-01T09:05:00.000"}) {
            Clock::setNowForTesting(at(day));
            pos.addItem(_amoxy.medicine, _amoxy.batch);
            numbers << pos.checkout().invoiceNumber;
        }
        // The year in the number follows the clock, but the counter does not restart with it:
        // 2026-0001 is followed by 2027-0002. Each of these is 13 characters long, within the
        // limit of 16.
        QCOMPARE(numbers, (QStringList{"INV-2026-0001", "INV-2027-0002", "INV-2027-0003"}));
        static const QRegularExpression lawful(QStringLiteral("^[A-Za-z0-9/-]{1,16}$"));
        for (const QString& number : std::as_const(numbers))
            QVERIFY2(lawful.match(number).hasMatch(), qPrintable(number));
    }

    // Separates the two times in a sale. The bill date goes on the invoice, while the ledger, the
    // register and the queue record when the sale was really entered.
    void backdatedBillKeepsItsDateButQueuesAtNow() {
        seed();
        const CustomerModel meera = addCustomer(0);
        Clock::setNowForTesting(at("2025-01-02T08:00:00.000"));
        PosProvider pos;
        // A scheduled product sold on credit to an account, so one sale writes to each table whose
        // dates are checked. No prescription details are given, and the register row is written
        // all the same.
        pos.addItem(_alpra.medicine, _alpra.batch);
        pos.selectCustomer(meera);
        pos.setPaymentMode(kCredit);
        // The day before the clock and in another year, so a mix-up of the two times would show in
        // the dates or in the invoice number.
        pos.setBillDate(at("2024-12-31T18:45:10.500"));
        const InvoiceModel invoice = pos.checkout();

        QCOMPARE(invoice.invoiceNumber, QStringLiteral("INV-2025-0001")); // the year of now, not of the bill
        const Json row = rows("SELECT created_at, updated_at FROM invoices")[0];
        QCOMPARE(text(row["created_at"]), QStringLiteral("2024-12-31T18:45:10.500"));
        QCOMPARE(text(row["updated_at"]), QStringLiteral("2024-12-31T18:45:10.500"));
        QCOMPARE(text(rows("SELECT created_at FROM ledger_entries")[0]["created_at"]),
                 QStringLiteral("2025-01-02T08:00:00.000"));
        const Json nrx = rows("SELECT * FROM nrx_register")[0];
        // The bill date does not reach the register: all three of its dates use the clock, even
        // though the invoice itself is dated a day earlier.
        for (const char* key : {"prescription_date", "dispensing_date", "created_at"})
            QCOMPARE(text(nrx[key]), QStringLiteral("2025-01-02T08:00:00.000"));
        const QList<Json> queue = queueRows();
        QCOMPARE(queue.size(), 5); // register, sale, batch, customer, ledger entry
        for (const Json& queued : queue)
            QCOMPARE(text(queued["created_at"]), QStringLiteral("2025-01-02T08:00:00.000"));
    }

    // The bill is stamped when it is paid, not when the previous one ended; only another day kept.
    void invoiceStampedAtCheckout_data() {
        // A picked day counts only if it differs from the day of payment. Picking 15 June at 12:01
        // and paying that day at 12:37:57 stamps 12:37:57, while picking 3 March keeps the picked
        // 12:01.
        QTest::addColumn<QString>("cartStarted");
        QTest::addColumn<QString>("chosenDay"); // "" when no day was picked
        QTest::addColumn<QString>("paidAt");
        QTest::addColumn<QString>("stamped");
        QTest::newRow("minutes after the last bill") << "2025-06-15T12:33:48.000"
                                                     << ""
                                                     << "2025-06-15T12:37:57.000"
                                                     << "2025-06-15T12:37:57.000";
        QTest::newRow("counter left open overnight") << "2025-06-14T21:10:00.000"
                                                     << ""
                                                     << "2025-06-15T09:02:03.000"
                                                     << "2025-06-15T09:02:03.000";
        QTest::newRow("today picked in the date picker") << "2025-06-15T12:00:00.000"
                                                         << "2025-06-15T12:01:00.000"
                                                         << "2025-06-15T12:37:57.000"
                                                         << "2025-06-15T12:37:57.000";
        QTest::newRow("backdated") << "2025-06-15T12:00:00.000"
                                   << "2025-03-03T12:01:00.000"
                                   << "2025-06-15T12:37:57.000"
                                   << "2025-03-03T12:01:00.000";
    }

    // Moves the clock in three steps, cart start, payment and next bill, so that a time remembered
    // from an earlier step would show up in the stamp.
    void invoiceStampedAtCheckout() {
        QFETCH(QString, cartStarted);
        QFETCH(QString, chosenDay);
        QFETCH(QString, paidAt);
        QFETCH(QString, stamped);
        seed();
        Clock::setNowForTesting(at(qPrintable(cartStarted)));
        PosProvider pos;
        // Starts the cart afresh at the cartStarted time, as happens when the previous bill ends.
        // In the overnight case this leaves the cart a day older than the payment.
        pos.clearCart();
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        if (!chosenDay.isEmpty())
            pos.setBillDate(at(qPrintable(chosenDay)));
        Clock::setNowForTesting(at(qPrintable(paidAt)));
        // The returned invoice and the stored row are both checked, since the counter uses the
        // first and later reads the second.
        QCOMPARE(pos.checkout().createdAt, at(qPrintable(stamped)));
        QCOMPARE(text(rows("SELECT created_at FROM invoices")[0]["created_at"]), stamped);

        // The next bill of the same counter is stamped at its own payment, a quarter hour on.
        const QDateTime later = at(qPrintable(paidAt)).addSecs(15 * 60);
        // In the backdated case this also shows that the chosen day is dropped with the finished
        // bill and does not carry over to the next customer.
        pos.addItem(_metfo.medicine, _metfo.batch);
        Clock::setNowForTesting(later);
        QCOMPARE(pos.checkout().createdAt, later);
    }

    // Every scheduled line gets its own register row with its own drug, batch, quantity and unit;
    // what was not given stays empty instead of being made up.
    void registerRowPerScheduledLine_data() {
        // The first row leaves each optional field empty and the second fills them all, so both
        // sides of the empty-or-typed checks below are used.
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("regNo");
        QTest::addColumn<QString>("doctorAddress");
        QTest::addColumn<QString>("rx");
        QTest::addColumn<int>("givenAge"); // -1: not given
        QTest::addColumn<QString>("pharmacist");
        QTest::newRow("nothing typed: nothing made up") << ""
                                                        << ""
                                                        << ""
                                                        << "" << -1 << "";
        QTest::newRow("typed details") << "Dr. Rao"
                                       << "MCI-4471"
                                       << "Clinic Road, Pune"
                                       << "77" << 52 << "A. Pharmacist";
    }

    // Follows a mixed cart into the register, the invoice and the queue, then adds a second bill
    // to show that earlier register rows are left alone.
    void registerRowPerScheduledLine() {
        QFETCH(QString, doctor);
        QFETCH(QString, regNo);
        QFETCH(QString, doctorAddress);
        QFETCH(QString, rx);
        QFETCH(int, givenAge);
        QFETCH(QString, pharmacist);
        // Test data columns hold plain ints here, so -1 stands for an absent age and is turned
        // into an empty optional before it reaches the provider.
        const std::optional<int> age = givenAge < 0 ? std::nullopt : std::optional<int>(givenAge);
        seed();
        PosProvider pos;
        // Five calls make four lines: amoxy strip, alpra strip with quantity 2, alpra tablet and
        // codeine. The unit is part of what makes a line, so the same batch in strips and in
        // tablets stays apart, and index 2 below is the tablet line.
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        pos.addItem(_alpra.medicine, _alpra.batch);
        pos.addItem(_alpra.medicine, _alpra.batch);
        pos.addItem(_alpra.medicine, _alpra.batch, QStringLiteral("Tablet"));
        pos.updateQuantity(2, 5);
        pos.addItem(_codeine.medicine, _codeine.batch);
        // The patient is given here, but no customer is selected. The register must therefore name
        // Ravi Kumar while the invoice stays with the walk-in name.
        pos.setPrescriptionDetails({.doctorName = doctor,
                                    .doctorRegNo = regNo,
                                    .doctorAddress = doctorAddress,
                                    .patientName = QStringLiteral("Ravi Kumar"),
                                    .patientAddress = QStringLiteral("12 Lake Road"),
                                    .patientAge = age,
                                    .patientGender = QStringLiteral("F"),
                                    .rxNumber = rx});
        // The pharmacist is passed to checkout() itself, not kept with the prescription details.
        const InvoiceModel invoice = pos.checkout(pharmacist);

        const Json sale = rows("SELECT * FROM invoices")[0];
        QCOMPARE(sale["is_nrx_sale"].get<int>(), 1);
        // Empty prescription fields are stored as NULL on the invoice. The prescription number
        // gets a prefix there, "Rx: 77", while the register below keeps the bare "77".
        QCOMPARE(text(sale["doctor_name"]), doctor.isEmpty() ? QStringLiteral("<null>") : doctor);
        QCOMPARE(text(sale["doctor_reg_no"]), regNo.isEmpty() ? QStringLiteral("<null>") : regNo);
        QCOMPARE(text(sale["prescription_notes"]), rx.isEmpty() ? QStringLiteral("<null>") : "Rx: " + rx);
        QCOMPARE(text(sale["customer_name"]), QStringLiteral("Walk-in Customer"));

        // In cart order: the ordinary line has none.
        const QList<Json> records = rows("SELECT * FROM nrx_register ORDER BY rowid");
        QCOMPARE(records.size(), 3);
        // What each register row must hold. The two alpra lines are not merged: 2 strips and 5
        // tablets are recorded separately, each with its own unit.
        const struct {
            const Product& product;
            int quantity;
            const char* unit;
            const char* schedule;
        } expected[] = {{_alpra, 2, "Strip", "Schedule H1"},
                        {_alpra, 5, "Tablet", "Schedule H1"},
                        {_codeine, 1, "Bottle", "Narcotic / NRX"}};
        // Collects the row ids to prove they differ. Two rows here share the invoice, medicine and
        // batch, so an id made from those alone would collide.
        QSet<QString> ids;
        for (int i = 0; i < 3; ++i) {
            const Json& record = records[i];
            ids.insert(text(record["id"]));
            QCOMPARE(text(record["invoice_id"]), invoice.id);
            QCOMPARE(text(record["invoice_number"]), invoice.invoiceNumber);
            QCOMPARE(text(record["medicine_id"]), expected[i].product.medicine.id);
            QCOMPARE(text(record["medicine_name"]), expected[i].product.medicine.name);
            QCOMPARE(text(record["schedule_type"]), QString::fromLatin1(expected[i].schedule));
            QCOMPARE(text(record["batch_number"]), expected[i].product.batch.batchNumber);
            QCOMPARE(record["quantity"].get<int>(), expected[i].quantity);
            QCOMPARE(text(record["unit"]), QString::fromLatin1(expected[i].unit));
            QCOMPARE(text(record["patient_name"]), QStringLiteral("Ravi Kumar"));
            // No phone is given and no customer is selected, so the text is empty rather than
            // NULL.
            QCOMPARE(text(record["patient_phone"]), QString());
            if (age)
                QCOMPARE(record["patient_age"].get<int>(), *age);
            else
                QVERIFY(record["patient_age"].is_null());
            QCOMPARE(text(record["patient_gender"]), QStringLiteral("F"));
            QCOMPARE(text(record["patient_address"]), QStringLiteral("12 Lake Road"));
            // Unlike the invoice, the register keeps a missing doctor name or number as an empty
            // string. The address and the prescription number just below are NULL when missing.
            QCOMPARE(text(record["doctor_name"]), doctor);
            QCOMPARE(text(record["doctor_reg_no"]), regNo);
            QCOMPARE(text(record["doctor_address"]),
                     doctorAddress.isEmpty() ? QStringLiteral("<null>") : doctorAddress);
            QCOMPARE(text(record["prescription_rx_number"]), rx.isEmpty() ? QStringLiteral("<null>") : rx);
            QCOMPARE(text(record["pharmacist_name"]), pharmacist);
            QVERIFY(record["notes"].is_null());
        }
        QCOMPARE(ids.size(), 3);

        // The register rows first, then the sale carrying its items and the register rows, then the batches.
        const QList<Json> queue = queueRows();
        // Three register rows, one sale and three batches. The cart has four lines, but the two
        // alpra lines share a batch, which is queued once.
        QCOMPARE(queue.size(), 3 + 1 + 3);
        for (int i = 0; i < 3; ++i) {
            // The queue id comes from the register row's own id, so scheduled lines of one sale
            // each get a separate queue row.
            QCOMPARE(text(queue[i]["id"]), QStringLiteral("sync-nrx-") + text(records[i]["id"]));
            QCOMPARE(text(queue[i]["entity_type"]), QStringLiteral("nrx_record"));
            QCOMPARE(text(queue[i]["operation"]), QStringLiteral("INSERT"));
            const Json nrxPayload = Json::parse(queue[i]["payload_json"].get<std::string>());
            QCOMPARE(keysOf(nrxPayload), columnsOf("nrx_register"));
            QCOMPARE(nrxPayload.dump(), records[i].dump());
        }
        QCOMPARE(text(queue[3]["id"]), QStringLiteral("sync-inv-") + invoice.id);
        const Json payload = Json::parse(queue[3]["payload_json"].get<std::string>());
        // With scheduled lines the sale's payload gains two keys after "items"; the bill in
        // paymentModes, which has none, ends at "items".
        QCOMPARE(keysOf(payload), columnsOf("invoices") << QStringLiteral("items") << QStringLiteral("nrx")
                                                        << QStringLiteral("nrx_records"));
        QCOMPARE(payload["items"].size(), size_t(4));
        // "nrx" repeats the first register row as a single object, while "nrx_records" carries the
        // whole list, the first one included.
        QCOMPARE(payload["nrx"].dump(), records[0].dump());
        QCOMPARE(payload["nrx_records"].size(), size_t(3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(payload["nrx_records"][size_t(i)].dump(), records[i].dump());

        // A second bill for the same patient adds its own row; the first bill's rows stay as they were.
        pos.addItem(_codeine.medicine, _codeine.batch);
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Iyer"),
                                    .doctorRegNo = QStringLiteral("MCI-9"),
                                    .doctorAddress = QStringLiteral("Ward 4"),
                                    .patientName = QStringLiteral("Ravi Kumar"),
                                    .patientAddress = QStringLiteral("12 Lake Road"),
                                    .patientAge = 53,
                                    .patientGender = QStringLiteral("F"),
                                    .rxNumber = QString()});
        // Same patient and same drug as before, but another doctor and no prescription number. Any
        // matching on the patient would overwrite an earlier row instead of adding a fourth.
        const InvoiceModel second = pos.checkout(pharmacist);
        const QList<Json> after = rows("SELECT * FROM nrx_register ORDER BY rowid");
        QCOMPARE(after.size(), 4);
        // Compares whole rows as text, so a change to any column of the first bill's records is
        // caught.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(after[i].dump(), records[i].dump());
        QCOMPARE(text(after[3]["invoice_id"]), second.id);
        QCOMPARE(text(after[3]["doctor_name"]), QStringLiteral("Dr. Iyer"));
        QVERIFY(after[3]["prescription_rx_number"].is_null());
    }

    // Stock is whole packs plus the opened pack's tablets: a loose line takes tablets from the
    // opened pack first and opens whole packs only as it needs them.
    void stockTaken_data() {
        // Whole packs are opened only as needed: 25 tablets of a 10-strip open 3 packs, 20 - 3 =
        // 17, and leave 30 - 25 = 5 loose. With a pack size of 1 each tablet takes one from the
        // stock and nothing is left loose.
        QTest::addColumn<int>("packSize");
        QTest::addColumn<QString>("medicineUnit");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("looseAfter");
        QTest::newRow("5 tablets of a 10-strip open 1") << 10 << "Strip"
                                                        << "Tablet" << 5 << 20 << 19 << 5;
        QTest::newRow("25 tablets open 3") << 10 << "Strip"
                                           << "Tablet" << 25 << 20 << 17 << 5;
        QTest::newRow("10 tablets use exactly 1") << 10 << "Tablet"
                                                  << "Tablet" << 10 << 20 << 19 << 0;
        QTest::newRow("strips take their count") << 10 << "Strip"
                                                 << "Strip" << 3 << 20 << 17 << 0;
        QTest::newRow("tablets of a pack of 1 count one each") << 1 << "Tablet"
                                                               << "Tablet" << 4 << 20 << 16 << 0;
        QTest::newRow("the medicine's own unit") << 1 << "Bottle"
                                                 << "Bottle" << 3 << 20 << 17 << 0;
        // Whole packs may be sold past the recorded stock, 2 - 5 = -3, and the negative count is
        // stored as it is. Loose lines are limited instead; see looseLinesStopAtTheStock.
        QTest::newRow("selling past the stock goes negative") << 10 << "Strip"
                                                              << "Strip" << 5 << 2 << -3 << 0;
    }

    // Makes its own product instead of calling seed(), because pack size, unit and stock differ
    // per row. The batch starts with no loose tablets.
    void stockTaken() {
        QFETCH(int, packSize);
        QFETCH(QString, medicineUnit);
        QFETCH(QString, unit);
        QFETCH(int, quantity);
        QFETCH(int, stock);
        const Product p =
            addProduct(QStringLiteral("med"), packSize, medicineUnit, kNormal, 50.00, 12, stock);
        PosProvider pos;
        pos.addItem(p.medicine, p.batch, unit);
        pos.updateQuantity(0, quantity);
        pos.checkout();
        QTEST(stockOf(p.batch.id), "stockAfter");
        QTEST(looseOf(p.batch.id), "looseAfter");
        const QList<Json> queue = queueRows();
        QCOMPARE(queue.size(), 2);
        // Queue row 0 is the sale and row 1 the batch. Its payload must show both counts after the
        // sale, since one without the other gives a wrong number of tablets.
        const Json queued = Json::parse(queue[1]["payload_json"].get<std::string>());
        QTEST(queued["stock_quantity"].get<int>(), "stockAfter");
        QTEST(queued["loose_tablets"].get<int>(), "looseAfter");
    }

    // One tablet at a time, sale after sale: the opened pack is used up before the next opens.
    void looseSalesOneAfterAnother_data() {
        // The result depends on the total sold, not on the number of bills: 2 strips less 11
        // single tablets leave 9 in the opened pack and no whole one. Opening a pack per sale
        // would have run out after two.
        QTest::addColumn<int>("strips");
        QTest::addColumn<int>("sales");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("looseAfter");
        QTest::newRow("ten from one strip of 10") << 1 << 10 << 0 << 0;
        QTest::newRow("three from two strips") << 2 << 3 << 1 << 7;
        QTest::newRow("eleven from two strips") << 2 << 11 << 0 << 9;
    }

    // Sells one tablet per bill on the same provider, so each checkout() has to carry on from the
    // counts the last one stored.
    void looseSalesOneAfterAnother() {
        QFETCH(int, strips);
        QFETCH(int, sales);
        const Product p =
            addProduct(QStringLiteral("med"), 10, QStringLiteral("Strip"), kNormal, 50.00, 12, strips);
        PosProvider pos;
        for (int i = 0; i < sales; ++i) {
            // The batch model passed in is never refreshed and still shows the starting stock. The
            // right result therefore depends on checkout() working from the stored counts, not
            // from the copy in the cart.
            pos.addItem(p.medicine, p.batch, QStringLiteral("Tablet"));
            pos.checkout();
        }
        QTEST(stockOf(p.batch.id), "stockAfter");
        QTEST(looseOf(p.batch.id), "looseAfter");
    }

    // The cart never holds more loose tablets of a batch than it has, counting its strip lines.
    void looseLinesStopAtTheStock() {
        const Product p =
            addProduct(QStringLiteral("med"), 10, QStringLiteral("Strip"), kNormal, 50.00, 12, 2);
        // Sets up a pack already opened: 1 whole strip and 3 tablets, 13 in all. There is no WHERE
        // because the store holds just this one batch.
        store().database().exec("UPDATE batches SET stock_quantity = 1, loose_tablets = 3");
        // Read back from the store so that the model handed to the cart knows about the loose
        // tablets; p.batch still has the old counts.
        const BatchModel batch = store().getBatchesByIds({p.batch.id}).first();
        PosProvider strips;
        strips.addItem(p.medicine, batch, QStringLiteral("Strip"));
        strips.updateQuantity(0, 2);
        // Two strips are accepted although only one is in stock, since strip lines aren't capped.
        // Switching the line to tablets asks for 20, and the cap brings that down to 13.
        strips.toggleItemUnit(0);
        QCOMPARE(strips.items()[0].quantity, 13); // 2 strips asked, 1 strip and 3 tablets there

        PosProvider pos;
        pos.addItem(p.medicine, batch, QStringLiteral("Tablet"));
        pos.updateQuantity(0, 50);
        QCOMPARE(pos.items()[0].quantity, 13); // 1 strip of 10 + 3 loose
        // With all 13 tablets already in the cart there is no room for another, so adding one
        // throws instead of quietly leaving the line as it was.
        QVERIFY_THROWS_EXCEPTION(AppError, pos.addItem(p.medicine, batch, QStringLiteral("Tablet")));
        // A strip line of the same batch leaves the loose line 3 tablets.
        pos.addItem(p.medicine, batch, QStringLiteral("Strip"));
        // Asks again for the full 13. The strip line now claims 10 of them, so the loose line is
        // cut to 13 - 10 = 3.
        pos.updateQuantity(0, 13);
        QCOMPARE(pos.items()[0].quantity, 3);
        // The cart now holds exactly what is there, one strip and three tablets, so both counts
        // end at zero and no further pack is opened.
        pos.checkout();
        QCOMPARE(stockOf(p.batch.id), 0);
        QCOMPARE(looseOf(p.batch.id), 0);
    }

    // The strip line takes 2 packs and the five tablets open a third, so 40 becomes 37. The batch
    // is queued once with that final figure, not once per line with 38 or 39 in between.
    void twoLinesOfOneBatchQueueItOnce() {
        seed();
        PosProvider pos;
        pos.addItem(_amoxy.medicine, _amoxy.batch, QStringLiteral("Strip"));
        pos.addItem(_amoxy.medicine, _amoxy.batch, QStringLiteral("Tablet"));
        pos.updateQuantity(0, 2);
        pos.updateQuantity(1, 5);
        pos.checkout();
        QCOMPARE(stockOf(_amoxy.batch.id), 37);
        const QList<Json> queue = queueRows();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(text(queue[1]["entity_id"]), _amoxy.batch.id);
        QCOMPARE(Json::parse(queue[1]["payload_json"].get<std::string>())["stock_quantity"].get<int>(), 37);
    }

    // Makes the sale fail halfway and checks both sides: the tables must look as if it never
    // began, and the cart must be ready for another try.
    void failureOnTheThirdLineLeavesNoTrace() {
        seed();
        const CustomerModel meera = addCustomer(100);
        // The trigger counts the items this invoice already has and refuses the third.
        // RAISE(ABORT) undoes only the failing statement, so the two items already written
        // disappear only if checkout() rolls back its whole transaction.
        store().database().exec(
            "CREATE TRIGGER t BEFORE INSERT ON invoice_items WHEN (SELECT COUNT(*) FROM invoice_items WHERE "
            "invoice_id = NEW.invoice_id) >= 2 BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        PosProvider pos;
        // One scheduled line and two ordinary ones, sold on credit to an account. When it
        // succeeds, such a sale writes to each of the tables checked below, so an empty table
        // afterwards means something.
        pos.addItem(_alpra.medicine, _alpra.batch);
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        pos.addItem(_metfo.medicine, _metfo.batch, QStringLiteral("Tablet"));
        pos.selectCustomer(meera);
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Rao"),
                                    .doctorRegNo = QStringLiteral("MCI-1"),
                                    .doctorAddress = QStringLiteral("Clinic"),
                                    .patientName = QStringLiteral("Meera Iyer"),
                                    .patientAddress = QStringLiteral("Road"),
                                    .patientAge = 40,
                                    .patientGender = QStringLiteral("M"),
                                    .rxNumber = QStringLiteral("5")});
        // The discount, mode, tendered amount and date are all moved off their defaults, so a cart
        // that was partly reset by the failed checkout can't pass for an untouched one.
        pos.setOverallDiscount(5);
        pos.setPaymentMode(kCredit);
        pos.setTenderedAmount(50);
        pos.setBillDate(at("2025-06-14T09:00:00.000"));
        // Taken before the attempt, because the cart's state afterwards is the very thing being
        // tested.
        const QString linesBefore = describe(pos.items());
        const double payableBefore = pos.grandTotal();
        QSignalSpy changed(&pos, &PosProvider::changed);

        try {
            pos.checkout();
            QFAIL("the third line was written");
        } catch (const StorageError& error) {
            // The database's own message has to survive into the StorageError, so the person at
            // the counter sees the cause and the test knows it hit the trigger and not some other
            // failure.
            QVERIFY2(error.message().contains(QStringLiteral("disk says no")), qPrintable(error.message()));
        }
        // The queue is among them: a row left there would announce a sale that the store does not
        // have.
        for (const char* table :
             {"invoices", "invoice_items", "nrx_register", "ledger_entries", "sync_queue"})
            QVERIFY2(count(table) == 0, table);
        QCOMPARE(stockOf(_alpra.batch.id), 10);
        QCOMPARE(stockOf(_amoxy.batch.id), 40);
        QCOMPARE(stockOf(_metfo.batch.id), 20);
        QCOMPARE(balanceOf(meera.id), 100.0);

        // No signal either: the cart is unchanged, and a listener told otherwise might treat the
        // bill as finished.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(describe(pos.items()), linesBefore);
        QCOMPARE(pos.grandTotal(), payableBefore);
        QCOMPARE(pos.selectedCustomer()->id, meera.id);
        QCOMPARE(pos.doctorName(), QStringLiteral("Dr. Rao"));
        QCOMPARE(pos.rxNumber(), QStringLiteral("5"));
        QCOMPARE(pos.overallDiscountPercent(), 5.0);
        QCOMPARE(pos.paymentMode(), kCredit);
        QCOMPARE(pos.tenderedAmount(), 50.0);
        QCOMPARE(pos.billDate(), at("2025-06-14T09:00:00.000"));

        // Once the store works again the same cart goes through, and takes the first number.
        store().database().exec("DROP TRIGGER t");
        // The failed attempt used up no number, so the series has no gap. Nothing is entered again
        // before this call, which shows that the kept cart is complete enough to sell.
        QCOMPARE(pos.checkout().invoiceNumber, QStringLiteral("INV-2025-0001"));
        QCOMPARE(count("invoice_items"), 3);
        // The account is charged once, with the amount shown before the failure; the first attempt
        // must not have added its own share.
        QCOMPARE(balanceOf(meera.id), 100.0 + payableBefore);
    }

    // Breaks the store in another place: with no invoices table the sale itself can't be recorded,
    // whereas the trigger test fails only once items are being written. The cart and the stock
    // must come through this as well.
    void failureCountingInvoicesKeepsTheCart() {
        seed();
        store().database().exec("DROP TABLE invoices");
        PosProvider pos;
        pos.addItem(_amoxy.medicine, _amoxy.batch);
        // The SQLite failure must arrive as a StorageError, the same type the caller handles for
        // other storage failures.
        QVERIFY_THROWS_EXCEPTION(StorageError, pos.checkout());
        QCOMPARE(pos.items().size(), 1);
        QCOMPARE(stockOf(_amoxy.batch.id), 40);
        QCOMPARE(count("sync_queue"), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPosCheckout)
#include "tst_pos_checkout.moc"
