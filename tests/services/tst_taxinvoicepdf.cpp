/*
 * Builds PDFs of a few fixed bills in each layout, reads the printed text and word positions back,
 * and checks them against figures written out in the test. A data row names a bill and a width;
 * invoiceNamed() makes the bill, build() renders it and PdfReader returns the page, which is
 * searched with patterns from onOneLine() or by plain text. The bills carry stored totals and are
 * not calculated here, so a changed figure must also be changed in the expected rows. The clock is
 * fixed for the whole run, at the moment the bills are dated.
 */
#include "core/Clock.h"
#include "core/Gst.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"

#include <QRegularExpression>
#include <QtTest>

// The GST particulars of the tax invoice and the bill of supply, read back with poppler from the A4
// page and both thermal rolls. Every figure below is worked by hand from the lines' stored values.

namespace {

// Used both as the bills' date and as the current time, so nothing on the page depends on the day
// the tests run.
const QDateTime kSaleTime(QDate(2026, 1, 12), QTime(18, 40), Qt::LocalTime);
// PDF lengths are in points, 72 to the inch, and an inch is 25.4 mm.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The first two digits are the state code: 27 for the shop and the last buyer, 24 for the buyer in
// Gujarat. That code decides between IGST and the CGST and SGST split in the fixtures below.
const QString kShopGstin = QStringLiteral("27AAPFU0939F1ZV");        // Maharashtra
const QString kGujaratBuyer = QStringLiteral("24AAACC1206D1ZM");     // another state
const QString kMaharashtraBuyer = QStringLiteral("27AAACR5055K1Z7"); // the shop's own state

// Layouts are named by roll width; 0 is the A4 page.
ShopDetails shop(int width) {
    // The A4 page has no roll width, so 80 merely fills the field; build() selects A4 through its
    // own flag.
    return {.name = QStringLiteral("Apollo Care Pharmacy"),
            .address = QStringLiteral("14, FC Road, Pune 411004"),
            .phone = QStringLiteral("9822012345"),
            .email = QStringLiteral("care@apollocare.example"),
            .gstin = kShopGstin,
            .dlNumber = QStringLiteral("MH-PZ3-123456"),
            .upiId = QString(),
            .pharmacistName = QString(),
            .thermalWidth = width == 0 ? 80 : width};
}

double margin(int width) {
    return width == 0 ? 24 : (width == 58 ? 2 : 4) * kPointsPerMm;
}

// Total and tax are stored just as passed, with no check against quantity and rate, so callers
// must work them out. The discount percentage is not a parameter; a bill that needs one sets it on
// the line afterwards.
InvoiceItemModel item(const QString& name, const QString& hsn, int quantity, const QString& unit, double rate,
                      double gst, double total, double tax) {
    InvoiceItemModel line;
    line.medicineName = name;
    line.hsnCode = hsn;
    // The batch number comes from the quantity and the first two letters of the name: one strip of
    // Dolo 650 gives BT1DO. expectedLines() spells these out, so changing a quantity or name
    // changes the expected batch too.
    line.batchNumber = QStringLiteral("BT") + QString::number(quantity) + name.left(2).toUpper();
    line.expiryDate = QStringLiteral("08/27");
    line.quantity = quantity;
    line.unit = unit;
    line.unitPrice = rate;
    line.mrp = rate;
    line.gstPercent = gst;
    line.totalAmount = total;
    line.taxAmount = tax;
    return line;
}

// The header every fixture starts from. Prices include tax unless the caller switches that off, as
// olderBill() does.
InvoiceModel bill(const QString& number) {
    InvoiceModel invoice;
    invoice.invoiceNumber = number;
    invoice.createdAt = kSaleTime;
    invoice.updatedAt = kSaleTime;
    invoice.pricesIncludeTax = true;
    return invoice;
}

// A walk-in sale within Maharashtra, prices including GST:
//   Dolo 650      1 Strip  × 105.00 = 105.00, 5 %: taxable 100.00, tax 5.00
//   Cetirizine    3 Tablet ×   7.07 =  21.21, 5 %: taxable  20.20, tax 1.01
//   Thermometer   1 Piece  × 299.00 = 299.00 less 10 % (29.90) = 269.10, 18 %: taxable 228.05, tax 41.05
//   5 %: taxable 120.20, tax 6.01 = CGST 3.00 + SGST 3.01 (the odd paisa to SGST)
//   18 %: taxable 228.05, tax 41.05 = CGST 20.52 + SGST 20.53
//   Lines 395.31, paid 395.00 (round off -0.31); subtotal 425.21, discount 29.90, GST 47.06.
InvoiceModel retailBill() {
    InvoiceModel invoice = bill(QStringLiteral("INV-2026-0101"));
    invoice.placeOfSupply = QStringLiteral("27");
    invoice.items = {
        item(QStringLiteral("Dolo 650"), QStringLiteral("30049099"), 1, QStringLiteral("Strip"), 105, 5, 105,
             5),
        item(QStringLiteral("Cetirizine"), QStringLiteral("30049099"), 3, QStringLiteral("Tablet"), 7.07, 5,
             21.21, 1.01),
        item(QStringLiteral("Thermometer"), QStringLiteral("90251990"), 1, QStringLiteral("Piece"), 299, 18,
             269.10, 41.05),
    };
    invoice.items[2].discountPercent = 10;
    // The subtotal is taken before the discount: 105.00 + 21.21 + 299.00 = 425.21. Less 29.90 and
    // the round-off of 0.31 it comes to 395.00; the 47.06 of tax is already inside and is not
    // added.
    invoice.subtotal = 425.21;
    invoice.discountAmount = 29.90;
    invoice.taxAmount = 47.06;
    invoice.roundOff = -0.31;
    invoice.totalAmount = 395;
    invoice.paidAmount = 395;
    return invoice;
}

// A clinic in Gujarat buying from Maharashtra: all of the tax is IGST.
//   Augmentin 625  3 Strip  × 209.99 = 629.97, 5 %: taxable 599.97, tax 30.00
//   Sanitizer      2 Bottle × 150.00 = 300.00 less its share of the bill discount (5.00) = 295.00,
//                  18 %: taxable 250.00, tax 45.00
//   Lines 924.97, paid 925.00 (round off +0.03); subtotal 929.97, discount 5.00, IGST 75.00.
InvoiceModel businessBill(const QString& buyerGstin = kGujaratBuyer) {
    InvoiceModel invoice = bill(QStringLiteral("INV-2026-0102"));
    invoice.customerName = QStringLiteral("Care Clinic LLP");
    invoice.customerGstin = buyerGstin;
    invoice.customerAddress = QStringLiteral("Plot 7, GIDC, Vapi 396195");
    // The place of supply follows the buyer's GSTIN, so passing kMaharashtraBuyer turns the same
    // lines and totals into a sale within the state.
    invoice.placeOfSupply = Gst::stateCodeOf(buyerGstin);
    invoice.paymentMode = QStringLiteral("Credit (Khata)");
    // No discount percentage is set on the Sanitizer, though expectedLines() wants 5.00 printed
    // for it. That figure can be had only from the stored amounts: 2 × 150.00 - 295.00.
    invoice.items = {
        item(QStringLiteral("Augmentin 625"), QStringLiteral("30042019"), 3, QStringLiteral("Strip"), 209.99,
             5, 629.97, 30),
        item(QStringLiteral("Sanitizer"), QStringLiteral("38089400"), 2, QStringLiteral("Bottle"), 150, 18,
             295, 45),
    };
    invoice.subtotal = 929.97;
    invoice.discountAmount = 5;
    invoice.taxAmount = 75;
    invoice.roundOff = 0.03;
    invoice.totalAmount = 925;
    // The whole bill is on credit, so the amount due equals the total and no paid amount is set.
    // totalsBlock() looks for it beside Due / Khata.
    invoice.dueAmount = 925;
    return invoice;
}

// A composition dealer's bill of supply: no tax at all.
//   Crocin Advance 2 Strip  × 30.00 =  60.00
//   Electral       5 Sachet × 21.50 = 107.50 less 10 % (10.75) = 96.75
//   Lines 156.75, paid 157.00 (round off +0.25); subtotal 167.50, discount 10.75.
InvoiceModel supplyBill() {
    InvoiceModel invoice = bill(QStringLiteral("BOS-2026-0007"));
    // The type marks this bill as one of supply, and titleAndDeclaration() expects the other title
    // and the declaration for it. Its lines carry a GST rate and tax of zero.
    invoice.invoiceType = InvoiceModel::kBillOfSupply;
    invoice.placeOfSupply = QStringLiteral("27");
    invoice.items = {
        item(QStringLiteral("Crocin Advance"), QStringLiteral("30049099"), 2, QStringLiteral("Strip"), 30, 0,
             60, 0),
        item(QStringLiteral("Electral"), QStringLiteral("30049099"), 5, QStringLiteral("Sachet"), 21.5, 0,
             96.75, 0),
    };
    // 10 % of 5 × 21.50 = 107.50 is 10.75, which is also the whole discount of the bill, as the
    // Crocin line has none.
    invoice.items[1].discountPercent = 10;
    invoice.subtotal = 167.5;
    invoice.discountAmount = 10.75;
    invoice.roundOff = 0.25;
    invoice.totalAmount = 157;
    invoice.paidAmount = 157;
    return invoice;
}

// A bill from before prices included GST: 12 % was added on top of each line, and the bill discount
// came off the bill, not the lines.
//   Azithral 500  1 Strip × 120.00 = 120.00 + tax 14.40 = 134.40
//   Dolo 650      2 Strip ×  30.00 =  60.00 + tax  7.20 =  67.20
//   Subtotal 180.00 less 10 % (18.00) + tax 21.60 = 183.60, paid 184.00 (round off +0.40).
//   12 %: taxable 180.00, tax 21.60 = CGST 10.80 + SGST 10.80
InvoiceModel olderBill() {
    // The place of supply is left unset on purpose of the checks: buyerDetails() expects no such
    // line for this bill, while taxSummary() still expects its tax split into CGST and SGST.
    InvoiceModel invoice = bill(QStringLiteral("INV-2025-0042"));
    invoice.pricesIncludeTax = false;
    invoice.items = {
        item(QStringLiteral("Azithral 500"), QStringLiteral("30042019"), 1, QStringLiteral("Strip"), 120, 12,
             134.40, 14.40),
        item(QStringLiteral("Dolo 650"), QStringLiteral("30049099"), 2, QStringLiteral("Strip"), 30, 12,
             67.20, 7.20),
    };
    invoice.subtotal = 180;
    // Held on the bill alone; the lines have no discount of their own, so each of them is expected
    // to print 0.00 in that column.
    invoice.discountAmount = 18;
    invoice.taxAmount = 21.60;
    invoice.roundOff = 0.40;
    invoice.totalAmount = 184;
    invoice.paidAmount = 184;
    return invoice;
}

// Any name not listed gives the older bill, so a misspelt fixture name runs without an error
// against the wrong figures. The names "paise" and "long" must be handled by their tests before
// this is called.
InvoiceModel invoiceNamed(const QString& name) {
    if (name == QLatin1String("retail"))
        return retailBill();
    if (name == QLatin1String("business"))
        return businessBill();
    if (name == QLatin1String("business within the state"))
        return businessBill(kMaharashtraBuyer);
    if (name == QLatin1String("supply"))
        return supplyBill();
    return olderBill();
}

// One printed line of an item, as the bill must show it.
struct ExpectedLine {
    // Texts exactly as printed, with two decimals and without the rupee sign, which the roll
    // patterns add. The taxable value and GST rate are empty on a bill of supply, where neither is
    // printed.
    QString name, hsn, batch, quantity, rate, discount, taxable, gst, amount;
};

// Lines in the order they stand on the bill, since the A4 check numbers them from 1. A name other
// than the first three gets the older bill's lines, and that includes "business within the state".
QList<ExpectedLine> expectedLines(const QString& name) {
    if (name == QLatin1String("retail"))
        return {
            {"Dolo 650", "30049099", "BT1DO", "1 Strip", "105.00", "0.00", "100.00", "5%", "105.00"},
            {"Cetirizine", "30049099", "BT3CE", "3 Tablet", "7.07", "0.00", "20.20", "5%", "21.21"},
            {"Thermometer", "90251990", "BT1TH", "1 Piece", "299.00", "29.90", "228.05", "18%", "269.10"}};
    if (name == QLatin1String("business"))
        return {{"Augmentin 625", "30042019", "BT3AU", "3 Strip", "209.99", "0.00", "599.97", "5%", "629.97"},
                {"Sanitizer", "38089400", "BT2SA", "2 Bottle", "150.00", "5.00", "250.00", "18%", "295.00"}};
    if (name == QLatin1String("supply"))
        return {{"Crocin Advance", "30049099", "BT2CR", "2 Strip", "30.00", "0.00", "", "", "60.00"},
                {"Electral", "30049099", "BT5EL", "5 Sachet", "21.50", "10.75", "", "", "96.75"}};
    return {{"Azithral 500", "30042019", "BT1AZ", "1 Strip", "120.00", "0.00", "120.00", "12%", "134.40"},
            {"Dolo 650", "30049099", "BT2DO", "2 Strip", "30.00", "0.00", "60.00", "12%", "67.20"}};
}

// Width 0 turns the roll flag off. Both the flag and the shop's roll width come from the same
// number, so they can't disagree.
QByteArray build(const InvoiceModel& invoice, int width) {
    return PdfService::generateInvoicePdf(invoice, width != 0, shop(width));
}

// The texts in order on one line of the page, any run of blanks between them.
QString onOneLine(const QStringList& texts) {
    // Escaping is needed because the texts hold characters with a meaning in patterns, such as the
    // brackets in "Tax (GST)" and the dots in amounts. Blanks inside one text must match as
    // written; only the gaps between texts are flexible.
    QStringList escaped;
    for (const QString& text : texts)
        escaped.append(QRegularExpression::escape(text));
    return escaped.join(QStringLiteral("\\s+"));
}

// The multiline option lets ^ and $ stand for the ends of each printed line. A pattern without
// them may match part of a longer line.
bool hasLine(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

// "-0.31" as -31 paise; 0 when the pattern is not on the page.
qint64 paiseOf(const QString& text, const QString& pattern, int group = 1) {
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    // Dropping the point turns rupees into paise without rounding, which works only if the group
    // has exactly two decimals: "395.00" becomes 39500. An optional group that matched nothing is
    // an empty text and also gives 0.
    return match.hasMatch() ? match.captured(group).remove(QLatin1Char('.')).toLongLong() : 0;
}

// Adds one row for each of the three layouts. The caller must already have declared the columns
// fixture and width, in that order and with no others, as the row fills just these two.
void addLayouts(const char* fixtureName) {
    for (const int width : {0, 58, 80})
        QTest::addRow("%s, %s", fixtureName,
                      width == 0    ? "A4"
                      : width == 58 ? "58 mm"
                                    : "80 mm")
            << QString::fromLatin1(fixtureName) << width;
}

} // namespace

class TestTaxInvoicePdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Takes back the fixed time set in initTestCase().
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void titleAndDeclaration_data();
    void titleAndDeclaration();
    void lineParticulars_data();
    void lineParticulars();
    void taxSummary_data();
    void taxSummary();
    void summaryAddsUpToTheTotal_data();
    void summaryAddsUpToTheTotal();
    void totalsBlock_data();
    void totalsBlock();
    void buyerDetails_data();
    void buyerDetails();
    void amountInWords_data();
    void amountInWords();
    void a4SignedForTheShop();
    void layoutStaysTidy_data();
    void layoutStaysTidy();
};

// A failure here keeps all the test functions from running, so a mistyped GSTIN is reported once
// and not as many puzzling page differences.
void TestTaxInvoicePdf::initTestCase() {
    Clock::setNowForTesting(kSaleTime);
    // The fixtures' GSTINs pass the check-character test, as real ones would.
    for (const QString& gstin : {kShopGstin, kGujaratBuyer, kMaharashtraBuyer})
        QCOMPARE(Gst::gstinError(gstin), QString());
}

// Four bills in three layouts make 12 rows.
void TestTaxInvoicePdf::titleAndDeclaration_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    for (const char* name : {"retail", "business", "supply", "older"})
        addLayouts(name);
}

void TestTaxInvoicePdf::titleAndDeclaration() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    const InvoiceModel invoice = invoiceNamed(fixture);
    const bool supply = fixture == QLatin1String("supply");
    const PdfReader pdf(build(invoice, width));
    // Collapsing line breaks and runs of blanks into single spaces lets the long declaration be
    // found even where a narrow roll wraps it.
    const QString text = pdf.text().simplified();
    // Counting, not just searching, also catches a title printed twice, or both titles on one
    // bill.
    QCOMPARE(text.count(QStringLiteral("Tax Invoice")), supply ? 0 : 1);
    QCOMPARE(text.count(QStringLiteral("Bill of Supply")), supply ? 1 : 0);
    const QString declaration =
        QStringLiteral("Composition taxable person, not eligible to collect tax on supplies");
    QCOMPARE(text.contains(declaration), supply);

    // Both stand above the items.
    double titleTop = -1;
    // Here and for the other two positions, -1 means the word has not been found.
    double declarationTop = -1;
    double itemsTop = -1;
    for (const PdfReader::Word& word : pdf.words()) {
        // The reader gives single words, so the title is located by its last word. Only the first
        // hit counts, because "Supply" can come again in the place of supply. Tops grow down the
        // page, so a smaller value stands higher.
        const QString first = supply ? QStringLiteral("Supply") : QStringLiteral("Invoice");
        if (word.text == first && titleTop < 0)
            titleTop = word.box.top();
        if (word.text == QLatin1String("Composition") && declarationTop < 0)
            declarationTop = word.box.top();
        // The first word of the first medicine's name, such as "Dolo", marks where the items
        // begin.
        if (word.text == invoice.items.first().medicineName.section(u' ', 0, 0) && itemsTop < 0)
            itemsTop = word.box.top();
    }
    QVERIFY(itemsTop > 0);
    QVERIFY2(titleTop >= 0 && titleTop < itemsTop, qPrintable(QString::number(titleTop)));
    if (supply)
        QVERIFY2(declarationTop >= 0 && declarationTop < itemsTop,
                 qPrintable(QString::number(declarationTop)));
}

void TestTaxInvoicePdf::lineParticulars_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    for (const char* name : {"retail", "business", "supply", "older"})
        addLayouts(name);
}

// HSN, quantity with its unit, rate, discount, taxable value and rate of GST for every line; the A4
// page in its columns, the roll under each medicine's name.
void TestTaxInvoicePdf::lineParticulars() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    const bool taxed = fixture != QLatin1String("supply");
    const QString text = PdfReader(build(invoiceNamed(fixture), width)).text();
    // Counts the printed serial numbers; only the A4 page is checked for them.
    int number = 0;
    for (const ExpectedLine& line : expectedLines(fixture)) {
        QStringList patterns;
        if (width == 0) {
            // All cells go into one pattern, so the order of the columns is checked as well. The
            // first retail line reads: 1, Dolo 650, 30049099, BT1DO, 08/27, 1 Strip, 105.00, 0.00,
            // 100.00, 5%, 105.00.
            QStringList cells{QString::number(++number), line.name,     line.hsn,  line.batch,
                              QStringLiteral("08/27"),   line.quantity, line.rate, line.discount};
            if (taxed)
                cells << line.taxable << line.gst;
            cells << line.amount;
            patterns << onOneLine(cells);
        } else {
            // The roll prints the quantity twice, bare in the price line and with its unit after
            // "Qty:", so "3 Tablet" is cut to "3" for the first.
            const QString count = line.quantity.section(u' ', 0, 0);
            // Four patterns per item. For Cetirizine they are the name alone on its line, then
            // "B:BT3CE E:08/27 3 ₹7.07 ₹21.21", then HSN, GST and quantity, then discount and
            // taxable value. On a bill of supply the discount must end its line, so a taxable
            // value after it would fail.
            patterns << QStringLiteral("^\\s*") + onOneLine({line.name}) + QStringLiteral("\\s*$")
                     << onOneLine({QStringLiteral("B:") + line.batch, QStringLiteral("E:08/27"), count,
                                   QStringLiteral("₹") + line.rate, QStringLiteral("₹") + line.amount})
                     << (taxed ? onOneLine({QStringLiteral("HSN:"), line.hsn, QStringLiteral("GST:"),
                                            line.gst, QStringLiteral("Qty:"), line.quantity})
                               : onOneLine({QStringLiteral("HSN:"), line.hsn, QStringLiteral("Qty:"),
                                            line.quantity}))
                     << (taxed ? onOneLine({QStringLiteral("Disc:"), QStringLiteral("₹") + line.discount,
                                            QStringLiteral("Taxable:"), QStringLiteral("₹") + line.taxable})
                               : onOneLine({QStringLiteral("Disc:"), QStringLiteral("₹") + line.discount}) +
                                     QStringLiteral("\\s*$"));
        }
        for (const QString& pattern : patterns)
            QVERIFY2(hasLine(text, pattern), qPrintable(pattern + QStringLiteral(" in\n") + text));
    }
    if (width == 0) {
        // On a bill of supply "Disc." must be followed directly by "Amount", so a tax column left
        // in the heading breaks the match.
        QStringList heads{QStringLiteral("#"),    QStringLiteral("Medicine Description"),
                          QStringLiteral("HSN"),  QStringLiteral("Batch"),
                          QStringLiteral("Exp"),  QStringLiteral("Qty"),
                          QStringLiteral("Rate"), QStringLiteral("Disc.")};
        if (taxed)
            heads << QStringLiteral("Taxable") << QStringLiteral("GST");
        heads << QStringLiteral("Amount");
        QVERIFY2(hasLine(text, onOneLine(heads)), qPrintable(text));
    }
}

void TestTaxInvoicePdf::taxSummary_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("rows"); // cells of each row, blank-separated, in order on one line
    QTest::addColumn<QStringList>("absent");

    // Words that may not appear anywhere on the page: a sale within the state shows no IGST, and
    // one to another state shows neither CGST nor SGST.
    const QStringList noIgst{QStringLiteral("IGST")};
    const QStringList noSplit{QStringLiteral("CGST"), QStringLiteral("SGST")};
    // The A4 rows end with the total tax, which the rolls' expected rows leave out. The last row
    // adds the rates up: 120.20 + 228.05 = 348.25, 3.00 + 20.52 = 23.52, 3.01 + 20.53 = 23.54, and
    // 47.06 in all.
    QTest::newRow("retail, A4") << QStringLiteral("retail") << 0
                                << QStringList{"GST Rate", "5% 120.20 3.00 3.01 6.01",
                                               "18% 228.05 20.52 20.53 41.05",
                                               "Total 348.25 23.52 23.54 47.06"}
                                << noIgst;
    for (const int width : {58, 80})
        QTest::addRow("retail, %d mm", width)
            << QStringLiteral("retail") << width
            << QStringList{"GST Taxable CGST SGST", "5% 120.20 3.00 3.01", "18% 228.05 20.52 20.53",
                           "Total 348.25 23.52 23.54"}
            << noIgst;
    // The whole tax of each rate stands in one column: 30.00 + 45.00 = 75.00 on 599.97 + 250.00 =
    // 849.97.
    QTest::newRow("business in another state, A4")
        << QStringLiteral("business") << 0
        << QStringList{"5% 599.97 30.00", "18% 250.00 45.00", "Total 849.97 75.00"} << noSplit;
    for (const int width : {58, 80})
        QTest::addRow("business in another state, %d mm", width)
            << QStringLiteral("business") << width
            << QStringList{"GST Taxable IGST", "5% 599.97 30.00", "18% 250.00 45.00", "Total 849.97 75.00"}
            << noSplit;
    // A buyer's GSTIN alone does not make a sale inter-state: its state is the shop's.
    QTest::newRow("business within the state, A4")
        << QStringLiteral("business within the state") << 0
        << QStringList{"5% 599.97 15.00 15.00 30.00", "18% 250.00 22.50 22.50 45.00",
                       "Total 849.97 37.50 37.50 75.00"}
        << noIgst;
    // The same taxable values as for the other state, with each tax halved. 30.00 and 45.00 split
    // evenly, so no odd paisa arises here as it does on the retail bill.
    QTest::newRow("business within the state, 58 mm")
        << QStringLiteral("business within the state") << 58
        << QStringList{"5% 599.97 15.00 15.00", "18% 250.00 22.50 22.50", "Total 849.97 37.50 37.50"}
        << noIgst;
    // The taxable value is 120.00 + 60.00, not reduced by the 18.00 discount.
    QTest::newRow("older, A4") << QStringLiteral("older") << 0
                               << QStringList{"12% 180.00 10.80 10.80 21.60",
                                              "Total 180.00 10.80 10.80 21.60"}
                               << noIgst;
    QTest::newRow("older, 80 mm") << QStringLiteral("older") << 80
                                  << QStringList{"12% 180.00 10.80 10.80", "Total 180.00 10.80 10.80"}
                                  << noIgst;
}

void TestTaxInvoicePdf::taxSummary() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, absent);
    const QString text = PdfReader(build(invoiceNamed(fixture), width)).text();
    for (const QString& row : rows) {
        // Splitting at blanks makes every cell a text of its own, so the cells may stand any
        // distance apart in their columns.
        const QString pattern = onOneLine(row.split(u' '));
        QVERIFY2(hasLine(text, pattern), qPrintable(pattern + QStringLiteral(" in\n") + text));
    }
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word));
    // Drawn once, though the roll and the closing block are laid out twice.
    QCOMPARE(text.count(QStringLiteral("GST Summary"), Qt::CaseInsensitive), 1);
}

// The sum below holds only where tax is inside the prices. The older bill is left out because its
// discount comes off after the summary: 180.00 + 21.60 + 0.40 is 202.00, not 184.00. A bill of
// supply has no summary to read.
void TestTaxInvoicePdf::summaryAddsUpToTheTotal_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    addLayouts("retail");
    addLayouts("business");
    addLayouts("business within the state");
}

// Read off the page alone: the summary's taxable value and tax, with the round-off, come to the grand
// total, and its tax is the GST the totals say the bill holds.
void TestTaxInvoicePdf::summaryAddsUpToTheTotal() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    const InvoiceModel invoice = invoiceNamed(fixture);
    const QString text = PdfReader(build(invoice, width)).text();
    // The minus sign stands after the rupee sign in a round-off, as in "₹-0.31", so it belongs to
    // the captured amount.
    const QString amount = QStringLiteral("(-?\\d+\\.\\d\\d)");
    // Needs a blank or line start before "Total", which rules out "Subtotal", and a figure
    // straight after it, which rules out "Grand Total ₹395.00". The third amount is optional, as
    // IGST fills only one tax column. On A4 a fourth figure, the total tax, is left unread.
    const QString total = QStringLiteral("(?:^|\\s)Total\\s+") + amount + QStringLiteral("\\s+") + amount +
                          QStringLiteral("(?:\\s+") + amount + QStringLiteral(")?");
    QVERIFY2(hasLine(text, total), qPrintable(text));
    const qint64 taxable = paiseOf(text, total, 1);
    const qint64 first = paiseOf(text, total, 2);
    const qint64 second = paiseOf(text, total, 3);
    // Only this fixture has a buyer in another state. Its row must end after two amounts, which
    // the check below confirms by looking for a third.
    const bool interState = fixture == QLatin1String("business");
    const qint64 tax = interState ? first : first + second;
    if (interState)
        QVERIFY(!hasLine(text, QStringLiteral("(?:^|\\s)Total\\s+") + amount + QStringLiteral("\\s+") +
                                   amount + QStringLiteral("\\s+") + amount));

    // The A4 page and the rolls write this label differently, so the pattern accepts both.
    const qint64 grand = paiseOf(text, QStringLiteral("(?:Grand Total|GRAND TOTAL:)\\s+₹") + amount);
    const qint64 roundOff = paiseOf(text, QStringLiteral("Round Off:?\\s+₹") + amount);
    const qint64 ofWhichGst = paiseOf(text, QStringLiteral("of which GST:?\\s+₹") + amount);
    QCOMPARE(grand, Gst::toPaise(invoice.totalAmount));
    // paiseOf() gives 0 for a line that is not there, and each of these bills has a round-off, so
    // 0 means the line is missing.
    QVERIFY(roundOff != 0);
    // In paise, the retail bill gives 34825 + 4706 - 31 = 39500 and the business bill 84997 + 7500
    // + 3 = 92500. Whole numbers keep the comparison exact.
    QCOMPARE(taxable + tax + roundOff, grand);
    QCOMPARE(tax, ofWhichGst);
}

void TestTaxInvoicePdf::totalsBlock_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("present"); // label and figure on one line
    QTest::addColumn<QStringList>("absent");

    // Tax inside the prices is shown as part of the total, never as an addition to it.
    const QStringList inclusive{"Tax (GST)"};
    // A bar parts the label from its figure, since labels contain blanks themselves. The minus
    // sign comes before the rupee sign in a discount but after it in a round-off.
    QTest::newRow("retail, A4") << QStringLiteral("retail") << 0
                                << QStringList{"Subtotal|₹425.21",    "Discount|-₹29.90",
                                               "Round Off|₹-0.31",    "Grand Total|₹395.00",
                                               "of which GST|₹47.06", "Paid Amount|₹395.00"}
                                << inclusive;
    // Labels on the roll end in a colon and the grand total is in capitals, so the A4 texts can't
    // be reused.
    QTest::newRow("retail, 58 mm") << QStringLiteral("retail") << 58
                                   << QStringList{"Subtotal:|₹425.21", "Discount:|-₹29.90",
                                                  "Round Off:|₹-0.31", "GRAND TOTAL:|₹395.00",
                                                  "of which GST:|₹47.06"}
                                   << inclusive;
    QTest::newRow("business, A4") << QStringLiteral("business") << 0
                                  << QStringList{"Subtotal|₹929.97",    "Discount|-₹5.00",
                                                 "Round Off|₹0.03",     "Grand Total|₹925.00",
                                                 "of which GST|₹75.00", "Due / Khata|₹925.00"}
                                  << inclusive;
    QTest::newRow("business, 80 mm") << QStringLiteral("business") << 80
                                     << QStringList{"Subtotal:|₹929.97", "Discount:|-₹5.00",
                                                    "Round Off:|₹0.03", "GRAND TOTAL:|₹925.00",
                                                    "of which GST:|₹75.00"}
                                     << inclusive;
    // A bill of supply collects no tax and shows none.
    const QStringList untaxed{"Tax (GST)", "of which GST", "GST Summary", "GST SUMMARY", "GST Rate",
                              "CGST",      "SGST",         "IGST",        "Taxable",     "GST:"};
    // The absent words are matched with their case and in full: "Taxable" does not hit the
    // declaration's "taxable person", and "GST:" does not hit the "GSTIN:" of the shop. Keep that
    // in mind when changing the case or the words.
    QTest::newRow("supply, A4") << QStringLiteral("supply") << 0
                                << QStringList{"Subtotal|₹167.50", "Discount|-₹10.75", "Round Off|₹0.25",
                                               "Grand Total|₹157.00"}
                                << untaxed;
    for (const int width : {58, 80})
        QTest::addRow("supply, %d mm", width) << QStringLiteral("supply") << width
                                              << QStringList{"Subtotal:|₹167.50", "Discount:|-₹10.75",
                                                             "Round Off:|₹0.25", "GRAND TOTAL:|₹157.00"}
                                              << untaxed;
    // An older bill added the tax on top, and its block still says so, with its stored figures.
    QTest::newRow("older, A4") << QStringLiteral("older") << 0
                               << QStringList{"Subtotal|₹180.00", "Discount|-₹18.00", "Tax (GST)|₹21.60",
                                              "Round Off|₹0.40", "Grand Total|₹184.00"}
                               << QStringList{"of which GST"};
    // The stored figures add up with the tax on top: 180.00 - 18.00 + 21.60 + 0.40 = 184.00.
    QTest::newRow("older, 58 mm") << QStringLiteral("older") << 58
                                  << QStringList{"Subtotal:|₹180.00", "Discount:|-₹18.00",
                                                 "Tax (GST):|₹21.60", "Round Off:|₹0.40",
                                                 "GRAND TOTAL:|₹184.00"}
                                  << QStringList{"of which GST"};
}

void TestTaxInvoicePdf::totalsBlock() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QString text = PdfReader(build(invoiceNamed(fixture), width)).text();
    for (const QString& row : present) {
        // Label and figure must follow each other with only blanks between them, so a right figure
        // beside the wrong label fails.
        const QString pattern = onOneLine(row.split(u'|'));
        QVERIFY2(hasLine(text, pattern), qPrintable(pattern + QStringLiteral(" in\n") + text));
    }
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" in\n") + text));
}

void TestTaxInvoicePdf::buyerDetails_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    for (const int width : {0, 58, 80}) {
        // Kept in a variable so that the bytes behind constData() stay valid while the rows are
        // named.
        const QByteArray layout = width == 0 ? "A4" : QByteArray::number(width) + " mm";
        QTest::addRow("business, %s", layout.constData())
            << QStringLiteral("business") << width
            << QStringList{"GSTIN: 24AAACC1206D1ZM", "Address: Plot 7, GIDC, Vapi 396195",
                           "Place of Supply: Gujarat (24)"}
            << QStringList{};
        // A walk-in customer has no address. The word is barred from the whole page, so the shop's
        // own address may not carry this label either.
        QTest::addRow("retail, %s", layout.constData())
            << QStringLiteral("retail") << width << QStringList{"Place of Supply: Maharashtra (27)"}
            << QStringList{"Address:"};
        // Older bills recorded no place of supply.
        QTest::addRow("older, %s", layout.constData()) << QStringLiteral("older") << width << QStringList{}
                                                       << QStringList{"Place of Supply", "Address:"};
    }
}

void TestTaxInvoicePdf::buyerDetails() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The text is not simplified here, so each expected detail has to stand unbroken on one line,
    // even on the 58 mm roll.
    const QString text = PdfReader(build(invoiceNamed(fixture), width)).text();
    for (const QString& expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    // The shop's GSTIN always; the buyer's only when it has one.
    QVERIFY(text.contains(kShopGstin));
    // Both GSTINs carry the same label, so the business bill shows it twice and the others once.
    // The text compared here must stay equal to the one in the data rows, or the expected count
    // falls back to 1.
    QCOMPARE(text.count(QStringLiteral("GSTIN: ")),
             present.contains(QStringLiteral("GSTIN: 24AAACC1206D1ZM")) ? 2 : 1);
}

void TestTaxInvoicePdf::amountInWords_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("words");
    for (const int width : {0, 58, 80}) {
        const QByteArray layout = width == 0 ? "A4" : QByteArray::number(width) + " mm";
        QTest::addRow("retail, %s", layout.constData())
            << QStringLiteral("retail") << width << QStringLiteral("Rupees Three Hundred Ninety Five Only");
        QTest::addRow("business, %s", layout.constData())
            << QStringLiteral("business") << width << QStringLiteral("Rupees Nine Hundred Twenty Five Only");
        QTest::addRow("supply, %s", layout.constData())
            << QStringLiteral("supply") << width << QStringLiteral("Rupees One Hundred Fifty Seven Only");
        QTest::addRow("older, %s", layout.constData())
            << QStringLiteral("older") << width << QStringLiteral("Rupees One Hundred Eighty Four Only");
    }
    // Paise are spelt out too.
    QTest::newRow("with paise, 58 mm")
        << QStringLiteral("paise") << 58
        << QStringLiteral("Rupees One Lakh Twenty Five Thousand and Fifty Paise Only");
}

void TestTaxInvoicePdf::amountInWords() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    QFETCH(QString, words);
    // "paise" is no name invoiceNamed() knows, so it is handled first. It borrows the older bill
    // and changes only the total; the other figures no longer add up to it, which does not matter
    // as only the words are checked.
    InvoiceModel invoice = fixture == QLatin1String("paise") ? olderBill() : invoiceNamed(fixture);
    if (fixture == QLatin1String("paise"))
        invoice.totalAmount = 125000.50;
    // The words may run onto a second line of a narrow roll.
    const QString text = PdfReader(build(invoice, width)).text().simplified();
    QVERIFY2(text.contains(QStringLiteral("Amount in Words: ") + words), qPrintable(text));
}

void TestTaxInvoicePdf::a4SignedForTheShop() {
    const PdfReader pdf(build(retailBill(), 0));
    const QString text = pdf.text();
    QVERIFY(text.contains(QStringLiteral("For Apollo Care Pharmacy")));
    QCOMPARE(text.count(QStringLiteral("Authorised Signatory")), 1);
    // The signatory signs under the shop's name, with room to sign between them.
    double forBottom = -1;
    double signatoryTop = -1;
    for (const PdfReader::Word& word : pdf.words()) {
        // The last "For" on the page is kept, unlike the first hits taken in
        // titleAndDeclaration(), so a later line using that word would move the measurement.
        if (word.text == QLatin1String("For"))
            forBottom = word.box.bottom();
        if (word.text == QLatin1String("Authorised"))
            signatoryTop = word.box.top();
    }
    // The gap must exceed 20 points, about 7 mm. The first condition is needed because a missing
    // "For" leaves -1, and the difference alone would then pass.
    QVERIFY2(forBottom > 0 && signatoryTop - forBottom > 20,
             qPrintable(QStringLiteral("%1 %2").arg(forBottom).arg(signatoryTop)));
}

void TestTaxInvoicePdf::layoutStaysTidy_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("width");
    for (const char* name : {"retail", "business", "supply", "older", "long"})
        addLayouts(name);
}

// Nothing crosses a margin or another text, the new columns and lines included; a long buyer's name
// and address wrap inside their room.
void TestTaxInvoicePdf::layoutStaysTidy() {
    QFETCH(QString, fixture);
    QFETCH(int, width);
    // "long" is the business bill with longer texts, made here because invoiceNamed() doesn't know
    // it. The amounts stay the same, so only wrapping sets it apart from the plain business rows.
    InvoiceModel invoice = fixture == QLatin1String("long") ? businessBill() : invoiceNamed(fixture);
    if (fixture == QLatin1String("long")) {
        invoice.customerName =
            QStringLiteral("Shree Swami Samarth Multispeciality Hospital and Research Centre");
        invoice.customerAddress = QStringLiteral("Survey No. 112/3B, Near Old Octroi Naka, Chikhli Road, "
                                                 "Vapi Industrial Area Phase II, Valsad District 396195");
        invoice.items[0].medicineName =
            QStringLiteral("Amoxycillin and Potassium Clavulanate Tablets IP 625");
    }
    const PdfReader pdf(build(invoice, width));
    // Comparing with an empty list, not just testing for emptiness, puts a reported fault into the
    // failure message.
    QCOMPARE(pdf.layoutFaults(margin(width)), QStringList());
}

// This main sets up more than the core-only application of QTEST_GUILESS_MAIN when the GUI module
// is linked, and drawing text with fonts needs that.
QTEST_MAIN(TestTaxInvoicePdf)
#include "tst_taxinvoicepdf.moc"
