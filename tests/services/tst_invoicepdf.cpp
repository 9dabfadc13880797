/*
 * Builds small invoices in memory, has PdfService turn them into PDF bytes and checks what
 * PdfReader gets back: page sizes, texts, barcodes, fonts and layout. Tests start from the fixed
 * data of cashSale() or saleOfLines() and shop(), change the fields they are about, and render
 * either the A4 invoice or the thermal roll. Slots ending in _data fill a table, and Qt Test runs
 * the slot of the same name once for each row. The only state the tests share is the pinned clock,
 * so they can run in any order. Expected texts repeat the helpers' figures, so a changed helper
 * needs its expectations changed too.
 */
#include "core/Clock.h"
#include "core/Errors.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"

#include <QRegularExpression>
#include <QtTest>

// The invoice documents, read back with poppler and zbar as a customer's or inspector's tools would.

namespace {

// Local time, because the expected texts hold the wall-clock reading "14 Mar 2025, 09:05 AM"; a
// UTC value could print another hour wherever the tests run in a different zone.
const QDateTime kSaleTime(QDate(2025, 3, 14), QTime(9, 5), Qt::LocalTime);
// PDF lengths are in points, 72 to the inch of 25.4 mm: a 58 mm roll is 58 * 72 / 25.4 = 164.41 pt
// wide, and whole points make that 164, which is 0.41 off and within the tolerance below.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Qt's PDF writer states page boxes in whole points: a page is within half a point of its size in mm.
constexpr double kPageTolerance = 0.5;

// Only the roll width varies between tests. Designated initializers must follow the order in which
// ShopDetails declares its fields, so a field moved there has to move here as well.
ShopDetails shop(int thermalWidth = 80) {
    return {.name = QStringLiteral("Sri Sai Medicals"),
            .address = QStringLiteral("12, MG Road, Bengaluru 560001"),
            .phone = QStringLiteral("9876543210"),
            .email = QStringLiteral("care@srisai.example"),
            .gstin = QStringLiteral("29ABCDE1234F1Z5"),
            .dlNumber = QStringLiteral("KA-BLR-20B-12345"),
            .upiId = QStringLiteral("srisai@upi"),
            .pharmacistName = QString(),
            .thermalWidth = thermalWidth};
}

// Makes one bill line whose ids derive from the name, so lines with different names get different
// medicine and batch ids. The total is passed in rather than computed, which lets a test state
// exactly the figure it expects to see printed.
InvoiceItemModel line(const QString& name, int quantity, const QString& unit, double rate, double total) {
    InvoiceItemModel item;
    item.invoiceId = QStringLiteral("inv-1");
    item.medicineId = QStringLiteral("med-") + name;
    item.medicineName = name;
    item.batchId = QStringLiteral("batch-") + name;
    item.batchNumber = QStringLiteral("B123");
    item.expiryDate = QStringLiteral("03/26");
    item.quantity = quantity;
    item.unit = unit;
    item.unitPrice = rate;
    item.mrp = rate;
    item.totalAmount = total;
    // Bills from before prices included GST added it on top: what a line came to beyond its price.
    item.gstPercent = 12;
    // For two strips at 35 with a total of 78.40 this gives 78.40 - 70 = 8.40, which is 12% of 70.
    item.taxAmount = total - rate * quantity;
    return item;
}

// A walk-in cash sale of two strips: subtotal 150, GST 18, paid in full.
InvoiceModel cashSale() {
    // The bill's totals are set by hand and not summed from the items, so replacing the items
    // leaves them at 150, 18 and 168. paymentMode keeps the model's default, which the text tests
    // expect to print as "Cash".
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-0042");
    invoice.subtotal = 150;
    invoice.taxAmount = 18;
    invoice.totalAmount = 168;
    invoice.paidAmount = 168;
    invoice.createdAt = kSaleTime;
    invoice.updatedAt = kSaleTime;
    invoice.items = {line(QStringLiteral("Paracetamol 500"), 2, QStringLiteral("Strip"), 35, 78.40),
                     line(QStringLiteral("Azithral 250"), 1, QStringLiteral("Strip"), 64.29, 71.60)};
    return invoice;
}

// Numbers are padded to two digits so that no name is part of another: unpadded, a search for
// "Item1" would also hit "Item10". This holds up to 99 lines. The bill totals stay those of
// cashSale(), whatever the count.
InvoiceModel saleOfLines(int count) {
    InvoiceModel invoice = cashSale();
    invoice.items.clear();
    for (int i = 1; i <= count; ++i)
        invoice.items.append(line(QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0')), 1,
                                  QStringLiteral("Strip"), 10, 11.2));
    return invoice;
}

// Searches anywhere in the text; with the multiline option ^ and $ match at line breaks and not
// just at the ends of the whole text. The pattern is a regular expression, so literal brackets
// need escaping, as in "Tax \\(GST\\)". Columns are joined with \\s+ because the width of the gap
// between them in the extracted text is not fixed.
bool hasLine(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

} // namespace

class TestInvoicePdf : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so all documents are built at the same
    // instant that cashSale() stamps on the invoice.
    void initTestCase() { Clock::setNowForTesting(kSaleTime); }
    // Runs once after the last test and passes nullopt in place of the fixed time.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void pageFormat_data();
    void pageFormat();
    void a4Texts();
    void thermalTexts();
    void optionalRows_data();
    void optionalRows();
    void customerAndDoctor_data();
    void customerAndDoctor();
    void nrxNotice_data();
    void nrxNotice();
    void looseTabletLine();
    void thermalBarcodeReadsBack_data();
    void thermalBarcodeReadsBack();
    void thermalPageGrowsWithItems();
    void longBillContinuesOnFurtherPages();
    void longTextsStayInsideTheirCells_data();
    void longTextsStayInsideTheirCells();
    void printHandsTheBuiltDocumentOver();
    void documentName_data();
    void documentName();
    void unencodableInvoiceNumberFails();
};

// The A4 row also carries a roll width of 58, to show that the setting does not affect the A4
// page. Widths follow from the roll: 80 mm is 226.77 pt, with a 4 mm margin of 11.34 pt. The 76 mm
// row expects the page and margin of the 80 mm roll.
void TestInvoicePdf::pageFormat_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("thermalWidth");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height"); // 0: as tall as the content
    QTest::addColumn<double>("margin");
    QTest::newRow("A4") << false << 58 << 595.28 << 841.89 << 24.0;
    QTest::newRow("thermal 58") << true << 58 << 58 * kPointsPerMm << 0.0 << 2 * kPointsPerMm;
    QTest::newRow("thermal 80") << true << 80 << 80 * kPointsPerMm << 0.0 << 4 * kPointsPerMm;
    QTest::newRow("thermal 76 prints on the 80 mm roll")
        << true << 76 << 80 * kPointsPerMm << 0.0 << 4 * kPointsPerMm;
}

void TestInvoicePdf::pageFormat() {
    QFETCH(bool, thermal);
    QFETCH(int, thermalWidth);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, margin);
    const PdfReader pdf(PdfService::generateInvoicePdf(cashSale(), thermal, shop(thermalWidth)));
    QCOMPARE(pdf.pageCount(), 1);
    const QSizeF size = pdf.pageSize(1);
    QVERIFY2(qAbs(size.width() - width) <= kPageTolerance, qPrintable(QString::number(size.width())));
    // Height is checked only where the row gives one; the rolls have 0 here because their length
    // depends on the content, which thermalPageGrowsWithItems covers.
    if (height > 0)
        QVERIFY2(qAbs(size.height() - height) <= kPageTolerance, qPrintable(QString::number(size.height())));

    // The left-aligned texts start on the margin, and nothing crosses a margin or another text.
    double leftmost = size.width();
    // The minimum starts from the page width, so a page without words leaves it there and fails
    // the margin check instead of passing unnoticed.
    for (const PdfReader::Word& word : pdf.words())
        leftmost = std::min(leftmost, word.box.left());
    QVERIFY2(qAbs(leftmost - margin) < 1.0, qPrintable(QString::number(leftmost)));
    // Comparing with an empty list, rather than testing for emptiness, lets the failure message
    // show the faults found.
    QCOMPARE(pdf.layoutFaults(margin), QStringList());
}

// Sets a customer name but no doctor, so the doctor's heading is expected even when nobody
// prescribed. Fixed phrases are looked up one at a time, each serving as its own failure message;
// table rows go through hasLine() because their column gaps vary.
void TestInvoicePdf::a4Texts() {
    InvoiceModel invoice = cashSale();
    invoice.customerName = QStringLiteral("Ramesh Kumar");
    const PdfReader pdf(PdfService::generateInvoicePdf(invoice, false, shop()));
    const QString text = pdf.text();
    for (const QString& expected : {
             QStringLiteral("Sri Sai Medicals"),
             QStringLiteral("12, MG Road, Bengaluru 560001"),
             QStringLiteral("Phone: 9876543210 | Email: care@srisai.example"),
             QStringLiteral("Drug License: KA-BLR-20B-12345"),
             QStringLiteral("GSTIN: 29ABCDE1234F1Z5"),
             QStringLiteral("Tax Invoice"),
             QStringLiteral("Invoice #: INV-2025-0042"),
             QStringLiteral("Date: 14 Mar 2025, 09:05 AM"),
             QStringLiteral("Payment: Cash"),
             QStringLiteral("PATIENT / CUSTOMER DETAILS"),
             QStringLiteral("Name: Ramesh Kumar"),
             QStringLiteral("PRESCRIBING DOCTOR"),
             QStringLiteral("Terms & Conditions:"),
             QStringLiteral("1. Goods once sold will not be taken back without original bill within 7 days."),
             QStringLiteral("2. Keep medicines stored in cool, dry place away from direct sunlight."),
             QStringLiteral("For Sri Sai Medicals"),
             QStringLiteral("Customer Signature"),
             QStringLiteral("Authorised Signatory"),
         })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QVERIFY(hasLine(text, QStringLiteral("#\\s+Medicine Description\\s+HSN\\s+Batch\\s+Exp\\s+Qty\\s+Rate\\s+"
                                         "Disc\\.\\s+Taxable\\s+GST\\s+Amount")));
    // The taxable figure is the rate times the quantity, 35.00 * 2 = 70.00, and the amount is the
    // line total with its tax, 78.40. The quantity column shows the unit beside the count, unlike
    // the roll's.
    QVERIFY(hasLine(
        text, QStringLiteral("1\\s+Paracetamol 500\\s+B123\\s+03/26\\s+2 Strip\\s+35.00\\s+0.00\\s+70.00\\s+"
                             "12%\\s+78.40")));
    QVERIFY(hasLine(
        text, QStringLiteral("2\\s+Azithral 250\\s+B123\\s+03/26\\s+1 Strip\\s+64.29\\s+0.00\\s+64.29\\s+"
                             "12%\\s+71.60")));
    // The rupee sign is carried by a font inside the file, not borrowed from the reader's machine.
    QVERIFY(pdf.allFontsEmbedded());
}

// The roll has its own wording: the shop name in capitals, "Ph:" for "Phone:" and shorter labels
// for bill, customer and payment. These are checked apart from the A4 texts, so a change to one
// layout need not touch the other's expectations.
void TestInvoicePdf::thermalTexts() {
    InvoiceModel invoice = cashSale();
    invoice.customerName = QStringLiteral("Ramesh Kumar");
    const PdfReader pdf(PdfService::generateInvoicePdf(invoice, true, shop(80)));
    const QString text = pdf.text();
    for (const QString& expected : {
             QStringLiteral("SRI SAI MEDICALS"),
             QStringLiteral("12, MG Road, Bengaluru 560001"),
             QStringLiteral("Ph: 9876543210 | GSTIN: 29ABCDE1234F1Z5"),
             QStringLiteral("D.L.: KA-BLR-20B-12345"),
             QStringLiteral("** Wish You A Speedy Recovery! **"),
         })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QVERIFY(hasLine(text, QStringLiteral("Bill: INV-2025-0042\\s+14 Mar 2025, 09:05 AM")));
    QVERIFY(hasLine(text, QStringLiteral("Cust: Ramesh Kumar\\s+Pay: Cash")));
    QVERIFY(hasLine(text, QStringLiteral("Item / Batch\\s+Qty\\s+Rate\\s+Total")));
    // Anchored at both ends: the medicine name must stand alone on its line, with batch, expiry
    // and figures on the next one. Without the anchors a name sharing its line with figures would
    // pass too.
    QVERIFY(hasLine(text, QStringLiteral("^\\s*Paracetamol 500\\s*$")));
    QVERIFY(hasLine(text, QStringLiteral("B:B123 E:03/26\\s+2\\s+₹35.00\\s+₹78.40")));
    QVERIFY(hasLine(text, QStringLiteral("B:B123 E:03/26\\s+1\\s+₹64.29\\s+₹71.60")));
    QVERIFY(pdf.allFontsEmbedded());
}

// Covers the rows that show only when they have something to say. Discount and round off must
// vanish at zero, and on A4 the due row appears only for credit. The roll is expected to print
// neither paid nor due amounts, even for a credit sale.
void TestInvoicePdf::optionalRows_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("roundOff");
    QTest::addColumn<QString>("paymentMode");
    QTest::addColumn<QStringList>("present"); // patterns, each on one line of the page
    QTest::addColumn<QStringList>("absent");  // plain texts

    QTest::newRow("A4, cash, nothing to round")
        << false << 0.0 << 0.0 << QStringLiteral("Cash")
        << QStringList{"Subtotal\\s+₹150.00", "Tax \\(GST\\)\\s+₹18.00", "Grand Total\\s+₹168.00",
                       "Paid Amount\\s+₹168.00"}
        << QStringList{"Discount", "Round Off", "Due / Khata"};
    // The total is 150 - 10 + 18 - 0.25 = 157.75, and being on credit it is wholly due with
    // nothing paid. The minus sign stands before the rupee sign for a discount, stored as a
    // positive 10, but after it for a round off, which carries its own sign.
    QTest::newRow("A4, credit with discount and round off")
        << false << 10.0 << -0.25 << QStringLiteral("Credit (Khata)")
        << QStringList{"Discount\\s+-₹10.00", "Round Off\\s+₹-0.25", "Grand Total\\s+₹157.75",
                       "Paid Amount\\s+₹0.00", "Due / Khata\\s+₹157.75"}
        << QStringList{};
    // A round off can also raise the total: 150 + 18 + 0.40 = 168.40. It is paid at once, so no
    // due row may appear.
    QTest::newRow("A4, upward round off") << false << 0.0 << 0.4 << QStringLiteral("UPI / QR")
                                          << QStringList{"Round Off\\s+₹0.40", "Grand Total\\s+₹168.40"}
                                          << QStringList{"Discount", "Due / Khata"};
    QTest::newRow("thermal, cash, nothing to round")
        << true << 0.0 << 0.0 << QStringLiteral("Cash")
        << QStringList{"Subtotal:\\s+₹150.00", "Tax \\(GST\\):\\s+₹18.00", "GRAND TOTAL:\\s+₹168.00"}
        << QStringList{"Discount", "Round Off", "Paid", "Due"};
    QTest::newRow("thermal, credit with discount and round off")
        << true << 10.0 << -0.25 << QStringLiteral("Credit (Khata)")
        << QStringList{"Discount:\\s+-₹10.00", "Round Off:\\s+₹-0.25", "GRAND TOTAL:\\s+₹157.75"}
        << QStringList{"Paid", "Due"};
}

void TestInvoicePdf::optionalRows() {
    QFETCH(bool, thermal);
    QFETCH(double, discount);
    QFETCH(double, roundOff);
    QFETCH(QString, paymentMode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    InvoiceModel invoice = cashSale();
    invoice.discountAmount = discount;
    invoice.roundOff = roundOff;
    // The total is worked out again from the row's values, since cashSale() still holds 168;
    // otherwise the printed total would not match the discount and round off above it.
    invoice.totalAmount = invoice.subtotal - discount + invoice.taxAmount + roundOff;
    invoice.paymentMode = paymentMode;
    // Credit is recognised by this exact text, so the mode strings in the data table must match
    // it. It moves the whole total from paid to due; part payments are not covered.
    const bool credit = paymentMode == QStringLiteral("Credit (Khata)");
    invoice.paidAmount = credit ? 0 : invoice.totalAmount;
    invoice.dueAmount = credit ? invoice.totalAmount : 0;

    const QString text = PdfReader(PdfService::generateInvoicePdf(invoice, thermal, shop())).text();
    // The whole page text goes into the failure message, because a pattern that misses says
    // nothing about how the row was actually printed.
    for (const QString& pattern : present)
        QVERIFY2(hasLine(text, pattern), qPrintable(pattern + QStringLiteral(" in\n") + text));
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word));
}

// A doctor may be missing in two ways, as an absent value or as an empty name, and both must read
// as a sale without a prescription. An empty registration number likewise drops its label instead
// of leaving "Reg. No:" with nothing after it.
void TestInvoicePdf::customerAndDoctor_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<std::optional<QString>>("doctor");
    QTest::addColumn<std::optional<QString>>("regNo");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("phoneLines"); // "Phone: " lines, the shop's own header line included

    const auto none = std::optional<QString>();
    QTest::newRow("walk-in, no phone, no doctor")
        << false << QString() << none << none << QStringList{"Name: Walk-in Customer", "Self / General OTC"}
        << QStringList{"Reg. No:"} << 1;
    QTest::newRow("empty doctor name") << false << QString() << std::optional<QString>(QString()) << none
                                       << QStringList{"Self / General OTC"} << QStringList{"Reg. No:"} << 1;
    // Two "Phone: " labels are expected here, one in the shop's header and one for the customer.
    // Without a customer phone only the shop's remains, and on the roll the count is 0 because its
    // header says "Ph:".
    QTest::newRow("customer phone and doctor")
        << false << QStringLiteral("9000000001") << std::optional<QString>(QStringLiteral("Dr. Anita Rao"))
        << std::optional<QString>(QStringLiteral("KMC-55555"))
        << QStringList{"Phone: 9000000001", "Dr. Anita Rao", "Reg. No: KMC-55555"}
        << QStringList{"Self / General OTC"} << 2;
    QTest::newRow("doctor without registration number")
        << false << QString() << std::optional<QString>(QStringLiteral("Dr. Anita Rao"))
        << std::optional<QString>(QString()) << QStringList{"Dr. Anita Rao"}
        << QStringList{"Reg. No:", "Self / General OTC"} << 1;
    QTest::newRow("thermal with doctor")
        << true << QString() << std::optional<QString>(QStringLiteral("Dr. Anita Rao")) << none
        << QStringList{"Dr: Dr. Anita Rao"} << QStringList{} << 0;
    QTest::newRow("thermal without doctor")
        << true << QStringLiteral("9000000001") << std::optional<QString>(QString()) << none
        << QStringList{"Cust: Walk-in Customer"} << QStringList{"Dr:", "Self / General OTC"} << 0;
}

void TestInvoicePdf::customerAndDoctor() {
    QFETCH(bool, thermal);
    QFETCH(QString, phone);
    QFETCH(std::optional<QString>, doctor);
    QFETCH(std::optional<QString>, regNo);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(int, phoneLines);
    InvoiceModel invoice = cashSale();
    invoice.customerPhone = phone;
    invoice.doctorName = doctor;
    invoice.doctorRegNo = regNo;
    const QString text = PdfReader(PdfService::generateInvoicePdf(invoice, thermal, shop())).text();
    for (const QString& expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    // Counting catches a label printed with an empty value, which the search for "Phone:
    // 9000000001" could not show.
    QCOMPARE(text.count(QStringLiteral("Phone: ")), phoneLines);
}

// Rows for other sales use the same texts as the NRX rows; the flag alone decides whether they
// must be there or not. Each fragment has to come out unbroken in the extracted text, so a change
// of font size or width that wraps the notice elsewhere can call for new fragments.
void TestInvoicePdf::nrxNotice_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<bool>("nrx");
    QTest::addColumn<QStringList>("notice");
    const QStringList a4{
        QStringLiteral("SCHEDULE H1 / NARCOTIC REGULATORY NOTICE"),
        QStringLiteral("Warning: To be sold by retail on the prescription of a Registered Medical"),
        QStringLiteral("Recorded in official Form 35 Register.")};
    const QStringList roll{QStringLiteral("SCHEDULE H1 / NRX WARNING: Prescribed"),
                           QStringLiteral("registered.")};
    QTest::newRow("A4, NRX sale") << false << true << a4;
    QTest::newRow("A4, other sale") << false << false << a4;
    QTest::newRow("thermal, NRX sale") << true << true << roll;
    QTest::newRow("thermal, other sale") << true << false << roll;
}

void TestInvoicePdf::nrxNotice() {
    QFETCH(bool, thermal);
    QFETCH(bool, nrx);
    QFETCH(QStringList, notice);
    InvoiceModel invoice = cashSale();
    invoice.isNrxSale = nrx;
    const QString text = PdfReader(PdfService::generateInvoicePdf(invoice, thermal, shop())).text();
    // One comparison serves both cases: on an NRX sale each part must be found, on any other sale
    // none may be. Checking the parts one by one makes a notice that is only half printed fail.
    for (const QString& part : notice)
        QVERIFY2(text.contains(part) == nrx, qPrintable(part));
}

// Five tablets at 2.50 come to 12.50, and 12% on top gives 14.00. The A4 table has room for "5
// Tablet" in one cell, so the same line is checked in both layouts.
void TestInvoicePdf::looseTabletLine() {
    InvoiceModel invoice = cashSale();
    invoice.items = {line(QStringLiteral("Dolo 650"), 5, QStringLiteral("Tablet"), 2.5, 14)};
    const QString a4 = PdfReader(PdfService::generateInvoicePdf(invoice, false, shop())).text();
    QVERIFY(hasLine(
        a4, QStringLiteral("1\\s+Dolo 650\\s+B123\\s+03/26\\s+5 Tablet\\s+2.50\\s+0.00\\s+12.50\\s+12%\\s+"
                           "14.00")));
    const QString roll = PdfReader(PdfService::generateInvoicePdf(invoice, true, shop())).text();
    QVERIFY(hasLine(roll, QStringLiteral("B:B123 E:03/26\\s+5\\s+₹2.50\\s+₹14.00")));
    // The narrow grid has room for the count alone; the unit goes with it on the line under.
    QVERIFY(hasLine(roll, QStringLiteral("Qty: 5 Tablet\\s*$")));
}

// The longest number is tried on the narrowest roll, where the bars have the least width to share:
// "INV-2026-12345" is 14 characters against 13 for the usual number.
void TestInvoicePdf::thermalBarcodeReadsBack_data() {
    QTest::addColumn<int>("thermalWidth");
    QTest::addColumn<QString>("invoiceNumber");
    QTest::newRow("58 mm") << 58 << QStringLiteral("INV-2025-0042");
    QTest::newRow("80 mm") << 80 << QStringLiteral("INV-2025-0042");
    QTest::newRow("five-digit count") << 58 << QStringLiteral("INV-2026-12345");
}

void TestInvoicePdf::thermalBarcodeReadsBack() {
    QFETCH(int, thermalWidth);
    QFETCH(QString, invoiceNumber);
    InvoiceModel invoice = cashSale();
    invoice.invoiceNumber = invoiceNumber;
    const PdfReader pdf(PdfService::generateInvoicePdf(invoice, true, shop(thermalWidth)));
    // Comparing whole lists demands exactly one barcode on the page, holding the invoice number
    // character for character.
    QCOMPARE(pdf.barcodes(1, 300), QStringList{invoiceNumber});
    // No human-readable copy under the bars: the number shows once, on the "Bill: " line.
    QCOMPARE(pdf.text().count(invoiceNumber), 1);
}

void TestInvoicePdf::thermalPageGrowsWithItems() {
    // Starting from 0 lets the first bill pass with any height; each later one must be taller than
    // the bill before it. All of them must still fit on a single page, since a roll is not split.
    double previous = 0;
    for (const int lines : {1, 5, 20}) {
        const PdfReader pdf(PdfService::generateInvoicePdf(saleOfLines(lines), true, shop(58)));
        QCOMPARE(pdf.pageCount(), 1);
        const double height = pdf.pageSize(1).height();
        QVERIFY2(height > previous, qPrintable(QStringLiteral("%1 lines: %2 pt").arg(lines).arg(height)));
        previous = height;
        const QString text = pdf.text();
        for (int i = 1; i <= lines; ++i)
            QVERIFY(text.contains(QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0'))));
        // The page ends just under the barcode: the last thing on it sits within a few points of the foot.
        double lowest = 0;
        for (const PdfReader::Word& word : pdf.words())
            lowest = std::max(lowest, word.box.bottom());
        // The bars are not words, so the gap from the lowest word to the foot includes them. The
        // limit comes to about 50.7 pt, which a page of fixed length would exceed on the one-line
        // bill.
        QVERIFY(height - lowest < 2 * kPointsPerMm + 6 + 25 + 2 + 12);
    }
}

void TestInvoicePdf::longBillContinuesOnFurtherPages() {
    // Ten lines must still fit on one page, so that the page break tested below comes from the
    // number of lines and not from a layout that has grown too tall.
    const PdfReader ten(PdfService::generateInvoicePdf(saleOfLines(10), false, shop()));
    QCOMPARE(ten.pageCount(), 1);

    const PdfReader pdf(PdfService::generateInvoicePdf(saleOfLines(60), false, shop()));
    const int pages = pdf.pageCount();
    QVERIFY(pages > 1);
    const QString all = pdf.text();
    for (int i = 1; i <= 60; ++i) {
        const QString name = QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0'));
        // Exactly once, because a page break could either drop the line it falls on or print it
        // again on the next page.
        QVERIFY2(all.count(name) == 1, qPrintable(name));
        QVERIFY(hasLine(all, QStringLiteral("%1\\s+%2\\s+B123").arg(i).arg(name)));
    }
    for (int page = 1; page <= pages; ++page) {
        QCOMPARE(pdf.pageSize(page), QSizeF(595, 842));
        const QString text = pdf.text(page);
        // Every page that carries lines repeats the table head above them.
        if (text.contains(QStringLiteral("Item")))
            QVERIFY2(text.contains(QStringLiteral("Medicine Description")),
                     qPrintable(QString::number(page)));
    }
    // The totals and signatures come once, after the last line.
    for (const QString& once :
         {QStringLiteral("Grand Total"), QStringLiteral("Subtotal"), QStringLiteral("Customer Signature"),
          QStringLiteral("Terms & Conditions:")}) {
        // One occurrence in the whole document and one on the last page together mean that none of
        // these is printed on an earlier page.
        QCOMPARE(all.count(once), 1);
        QVERIFY(pdf.text(pages).contains(once));
    }
    // ... below the last line, wherever that line fell.
    const auto where = [&](const QString& text) {
        for (const PdfReader::Word& word : pdf.words())
            if (word.text == text)
                return std::pair(word.page, word.box.top());
        return std::pair(0, 0.0);
    };
    // Pairs compare by page first and then by distance from the top, so this holds whether the
    // totals share the last line's page or start a new one. A word not found gives page 0, ahead
    // of all real pages, so a missing "Grand" fails here; Item60 was already found in the loop
    // above. Only "Grand" is sought because words are compared singly.
    QVERIFY(where(QStringLiteral("Item60")) < where(QStringLiteral("Grand")));
    QCOMPARE(pdf.layoutFaults(24), QStringList());
}

// The margins are those pageFormat_data expects for the same pages, so both tests judge the layout
// by the same limits.
void TestInvoicePdf::longTextsStayInsideTheirCells_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("thermalWidth");
    QTest::addColumn<double>("margin");
    QTest::newRow("A4") << false << 80 << 24.0;
    QTest::newRow("thermal 58") << true << 58 << 2 * kPointsPerMm;
    QTest::newRow("thermal 80") << true << 80 << 4 * kPointsPerMm;
}

void TestInvoicePdf::longTextsStayInsideTheirCells() {
    QFETCH(bool, thermal);
    QFETCH(int, thermalWidth);
    QFETCH(double, margin);
    const QString longName =
        QStringLiteral("Sree Lakshmi Venkateswara Pharmaceutical Distributors and Surgical "
                       "Equipment Suppliers Private Limited of Greater Bengaluru");
    // 16 letters repeated 8 times make 128 characters without a space, so the text cannot be
    // wrapped between words. longName is the opposite case: it has spaces to break at but needs
    // more than its share of lines.
    const QString unbroken = QStringLiteral("Chlorpheniramine").repeated(8);
    ShopDetails details = shop(thermalWidth);
    details.name = longName;
    details.address = longName + QStringLiteral(", ") + longName;
    details.dlNumber = unbroken;
    InvoiceModel invoice = saleOfLines(3);
    invoice.customerName = longName;
    invoice.customerPhone = QStringLiteral("9").repeated(60);
    invoice.doctorName = longName;
    invoice.doctorRegNo = unbroken;
    invoice.paymentMode = longName;
    // Each line strains the table differently: a name that cannot wrap, a name that wraps many
    // times, and a batch number too wide for its column.
    invoice.items[0].medicineName = unbroken;
    invoice.items[1].medicineName = longName + QStringLiteral(" ") + longName;
    invoice.items[2].batchNumber = unbroken;
    // A five-figure line total is about the most a counter sale reaches; it shrinks to stay whole.
    invoice.items[2].quantity = 12345;
    invoice.items[2].unitPrice = 9876.5;
    invoice.items[2].totalAmount = 98765.43;
    // Adds the notice, so that this block too has to find its place among the overlong texts.
    invoice.isNrxSale = true;

    const PdfReader pdf(PdfService::generateInvoicePdf(invoice, thermal, details));
    QCOMPARE(pdf.layoutFaults(margin), QStringList());
    // Cut texts keep their beginning and end in an ellipsis; figures are never cut.
    const QString text = pdf.text();
    // The ellipsis shows that something really was cut; without it the inputs might simply have
    // fitted, and the layout check would prove little.
    QVERIFY(text.contains(QStringLiteral("…")));
    QVERIFY(text.contains(QStringLiteral("Sree Lakshmi")));
    QVERIFY(text.contains(QStringLiteral("98765.43")));
}

// Stands where the print dialog would: keeps what it was handed and answers as told.
class HandedOver : public DocumentPrinter {
public:
    explicit HandedOver(bool answer) : _answer(answer) {}
    bool print(const QByteArray& pdf, const QString& documentName) override {
        // Keeps the bytes and the name so the test can read the document after the call has
        // returned.
        printed = pdf;
        name = documentName;
        return _answer;
    }
    // Answers false and records nothing, so a document sent here instead of to print() would leave
    // the name empty and fail the test's name check.
    bool save(const QByteArray&, const QString&) override { return false; }
    QByteArray printed;
    QString name;

private:
    bool _answer;
};

void TestInvoicePdf::printHandsTheBuiltDocumentOver() {
    // Both answers are tried because the result must be the printer's own; a constant true or
    // false would fail one of the passes. Each pass gets a new printer, so nothing recorded in the
    // first can satisfy the second.
    for (const bool answer : {true, false}) {
        HandedOver printer(answer);
        QCOMPARE(PdfService::printOrShareInvoice(cashSale(), true, shop(58), printer), answer);
        QCOMPARE(printer.name, QStringLiteral("Invoice_INV-2025-0042.pdf"));
        const PdfReader pdf(printer.printed);
        QVERIFY(qAbs(pdf.pageSize(1).width() - 58 * kPointsPerMm) <= kPageTolerance);
        QVERIFY(pdf.text().contains(QStringLiteral("Bill: INV-2025-0042")));
    }
    // The roll width stays 58 while the thermal flag is off, so an A4 page here shows that the
    // flag reaches the document through this route as well.
    HandedOver printer(true);
    PdfService::printOrShareInvoice(cashSale(), false, shop(58), printer);
    QCOMPARE(PdfReader(printer.printed).pageSize(1), QSizeF(595, 842));
}

// In the second row the slashes and the colon each become an underscore while the dots stay, so
// "../../etc/INV:1" turns into ".._.._etc_INV_1" between the prefix and the extension: one plain
// file name with no path left in it.
void TestInvoicePdf::documentName_data() {
    QTest::addColumn<QString>("invoiceNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("usual") << QStringLiteral("INV-2025-0042") << QStringLiteral("Invoice_INV-2025-0042.pdf");
    // A number from outside data never names another folder.
    QTest::newRow("with separators") << QStringLiteral("../../etc/INV:1")
                                     << QStringLiteral("Invoice_.._.._etc_INV_1.pdf");
}

void TestInvoicePdf::documentName() {
    QFETCH(QString, invoiceNumber);
    QFETCH(QString, name);
    InvoiceModel invoice = cashSale();
    invoice.invoiceNumber = invoiceNumber;
    QCOMPARE(PdfService::invoiceDocumentName(invoice), name);
}

// An empty number leaves nothing to put in the barcode, and the roll must then fail with AppError
// rather than come out without one. Another exception type, or none at all, fails the check.
void TestInvoicePdf::unencodableInvoiceNumberFails() {
    InvoiceModel invoice = cashSale();
    invoice.invoiceNumber.clear();
    QVERIFY_THROWS_EXCEPTION(AppError, PdfService::generateInvoicePdf(invoice, true, shop()));
    // The A4 invoice carries no barcode and prints as it is.
    QVERIFY(!PdfService::generateInvoicePdf(invoice, false, shop()).isEmpty());
}

// Provides main() with the application object that Qt needs for fonts and painting. The include
// after it brings in the meta-object code for the test class, which is required here because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestInvoicePdf)
#include "tst_invoicepdf.moc"
