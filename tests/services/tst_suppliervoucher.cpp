#include "core/Clock.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"

#include <QRegularExpression>
#include <QtTest>

// The printed voucher of a payment to a supplier, read back with poppler.

namespace {

const QDateTime kPaidAt(QDate(2025, 3, 14), QTime(16, 40), Qt::LocalTime);

ShopDetails shop() {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals");
    details.address = QStringLiteral("12, MG Road, Bengaluru 560001");
    details.phone = QStringLiteral("9876543210");
    details.gstin = QStringLiteral("29ABCDE1234F1Z5");
    return details;
}

SupplierModel supplier() {
    SupplierModel party;
    party.name = QStringLiteral("Apollo Distributors");
    party.phone = QStringLiteral("080-2222222");
    party.gstin = QStringLiteral("29XYZAB1234C1Z9");
    party.dlNumber = QStringLiteral("KA-DL-777");
    return party;
}

// A payment of 700 that settled the supplier's whole payable.
LedgerEntryModel payment() {
    LedgerEntryModel entry;
    entry.id = QStringLiteral("led-1");
    entry.partyType = QStringLiteral("supplier");
    entry.partyId = QStringLiteral("sup-1");
    entry.partyName = QStringLiteral("Apollo Distributors");
    entry.transactionType = QStringLiteral("debit");
    entry.amount = 700;
    entry.referenceType = QStringLiteral("payment_out");
    entry.referenceId = QStringLiteral("VOUCH-4821");
    entry.paymentMode = QStringLiteral("UPI / QR");
    entry.balanceAfter = 0;
    entry.createdAt = kPaidAt;
    return entry;
}

bool hasLine(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

} // namespace

class TestSupplierVoucher : public QObject {
    Q_OBJECT

private slots:
    void pageAndTexts();
    void optionalLines_data();
    void optionalLines();
    void longTextsStayOnItsPage();
    void documentName_data();
    void documentName();
};

void TestSupplierVoucher::pageAndTexts() {
    const PdfReader pdf(PdfService::generateSupplierVoucherPdf(supplier(), payment(), 700, shop()));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.pageSize(1), QSizeF(420, 595));
    const QString text = pdf.text();
    for (const QString& expected : {
             QStringLiteral("Sri Sai Medicals"),
             QStringLiteral("12, MG Road, Bengaluru 560001"),
             QStringLiteral("Phone: 9876543210"),
             QStringLiteral("GSTIN: 29ABCDE1234F1Z5"),
             QStringLiteral("PAYMENT OUT / VOUCHER RECEIPT"),
             QStringLiteral("Paid To (Supplier):"),
             QStringLiteral("Apollo Distributors"),
             QStringLiteral("Contact: 080-2222222"),
             QStringLiteral("GSTIN: 29XYZAB1234C1Z9"),
             QStringLiteral("DL No: KA-DL-777"),
         })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QVERIFY(hasLine(text, QStringLiteral("Voucher Ref: VOUCH-4821\\s+Date: 14 Mar 2025, 04:40 PM")));
    QVERIFY(hasLine(text, QStringLiteral("Description\\s+Mode\\s+Amount \\(INR\\)")));
    // No notes: the standard description; amounts as plain figures.
    QVERIFY(hasLine(text, QStringLiteral("Supplier Payable Settlement\\s+UPI / QR\\s+700.00")));
    QVERIFY(hasLine(text, QStringLiteral("Previous Balance: INR 700.00$")));
    QVERIFY(hasLine(text, QStringLiteral("Amount Paid: INR 700.00$")));
    QVERIFY(hasLine(text, QStringLiteral("Remaining Balance: INR 0.00$")));
    QVERIFY(hasLine(text, QStringLiteral("Authorized Signatory\\s+Supplier Receiver Sign")));
    QVERIFY(!text.contains(QStringLiteral("₹")));
    QCOMPARE(pdf.layoutFaults(24), QStringList());
}

void TestSupplierVoucher::optionalLines_data() {
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("shopPhone");
    QTest::addColumn<QString>("supplierPhone");
    QTest::addColumn<std::optional<QString>>("supplierGstin");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("bare details") << QString() << QString() << QString() << std::optional<QString>()
                                  << std::optional<QString>(QStringLiteral("  "))
                                  << QStringList{"Kestora Pharmacy", "Supplier Payable Settlement"}
                                  << QStringList{"Phone: ", "Contact: ", "GSTIN: 29XYZ"};
    QTest::newRow("notes as description")
        << QStringLiteral("Sri Sai Medicals") << QString() << QStringLiteral("080-1")
        << std::optional<QString>(QString()) << std::optional<QString>(QStringLiteral("Cleared March bills"))
        << QStringList{"Cleared March bills", "Contact: 080-1"}
        << QStringList{"Kestora Pharmacy", "Supplier Payable Settlement", "Phone: ", "GSTIN: 29XYZ"};
}

void TestSupplierVoucher::optionalLines() {
    QFETCH(QString, shopName);
    QFETCH(QString, shopPhone);
    QFETCH(QString, supplierPhone);
    QFETCH(std::optional<QString>, supplierGstin);
    QFETCH(std::optional<QString>, notes);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ShopDetails details = shop();
    details.name = shopName;
    details.phone = shopPhone;
    SupplierModel party = supplier();
    party.phone = supplierPhone;
    party.gstin = supplierGstin;
    LedgerEntryModel entry = payment();
    entry.notes = notes;
    const QString text = PdfReader(PdfService::generateSupplierVoucherPdf(party, entry, 700, details)).text();
    for (const QString& expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
}

void TestSupplierVoucher::longTextsStayOnItsPage() {
    const QString longText = QStringLiteral("Sree Lakshmi Venkateswara Pharma Distributors ").repeated(10);
    ShopDetails details = shop();
    details.name = longText;
    details.address = longText;
    SupplierModel party = supplier();
    party.name = longText;
    LedgerEntryModel entry = payment();
    entry.notes = longText;
    entry.paymentMode = longText;
    entry.amount = 98765432.1;
    const PdfReader pdf(PdfService::generateSupplierVoucherPdf(party, entry, 98765432.1, details));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.layoutFaults(24), QStringList());
    QVERIFY(pdf.text().contains(QStringLiteral("98765432.10")));
}

void TestSupplierVoucher::documentName_data() {
    QTest::addColumn<std::optional<QString>>("referenceId");
    QTest::addColumn<QString>("name");
    QTest::newRow("stored voucher") << std::optional<QString>(QStringLiteral("VOUCH-4821"))
                                    << QStringLiteral("Voucher_VOUCH-4821.pdf");
    QTest::newRow("no reference: the entry's id")
        << std::optional<QString>() << QStringLiteral("Voucher_led-1.pdf");
    QTest::newRow("reference with a slash")
        << std::optional<QString>(QStringLiteral("VCH/9")) << QStringLiteral("Voucher_VCH_9.pdf");
}

void TestSupplierVoucher::documentName() {
    QFETCH(std::optional<QString>, referenceId);
    QFETCH(QString, name);
    LedgerEntryModel entry = payment();
    entry.referenceId = referenceId;
    QCOMPARE(PdfService::supplierVoucherDocumentName(entry), name);
    // The voucher prints the same reference its name carries.
    const QString text =
        PdfReader(PdfService::generateSupplierVoucherPdf(supplier(), entry, 700, shop())).text();
    QVERIFY(text.contains(QStringLiteral("Voucher Ref: ") + referenceId.value_or(QStringLiteral("led-1"))));
}

QTEST_MAIN(TestSupplierVoucher)
#include "tst_suppliervoucher.moc"
