/*
 * Prints NRX vouchers and inspection registers through PdfService and checks the PDFs by reading
 * their text, page sizes and word positions back. Most tests start from one standard shop and one
 * standard record and change only the fields they are about. The last test takes the long way: it
 * fills a temporary store, sells through PosProvider, fetches the rows with NrxProvider and prints
 * those. The clock is fixed for the whole run, because the report date, the register's file name
 * and the bill of the last test depend on it.
 */
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "providers/NrxProvider.h"
#include "providers/PosProvider.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QRegularExpression>
#include <QtTest>
#include <nlohmann/json.hpp>

// The NRX voucher and the Form 35 inspection register, read back with poppler.

namespace {

// The present moment and the dispensing moment lie two days apart, so a document that printed one
// in place of the other would fail.
const QDateTime kNow(QDate(2025, 3, 14), QTime(18, 30), Qt::LocalTime);
const QDateTime kDispensed(QDate(2025, 3, 12), QTime(11, 15), Qt::LocalTime);
// 20 mm in points, about 56.7; a point is 1/72 inch and an inch 25.4 mm.
constexpr double kRegisterMargin = 20 * 72.0 / 25.4;

// No pharmacist name is set here, so the register must leave that line out unless a test adds one.
ShopDetails shop() {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals");
    details.address = QStringLiteral("12, MG Road, Bengaluru 560001");
    details.gstin = QStringLiteral("29ABCDE1234F1Z5");
    details.dlNumber = QStringLiteral("KA-BLR-20B-12345");
    return details;
}

// A complete record except for the patient's phone and the prescription reference, which are left
// unset for the tests that need them. Only the bill number and the schedule vary, so rows in a
// register are told apart by their bill.
NrxRecordModel record(const QString& bill, const QString& schedule = QStringLiteral("Schedule H1")) {
    NrxRecordModel row;
    row.invoiceId = QStringLiteral("inv-") + bill;
    row.invoiceNumber = bill;
    row.medicineId = QStringLiteral("med-1");
    row.medicineName = QStringLiteral("Alprazolam 0.5");
    row.scheduleType = schedule;
    row.batchNumber = QStringLiteral("AL123");
    row.quantity = 10;
    row.patientName = QStringLiteral("Ramesh Kumar");
    row.patientAge = 45;
    row.patientGender = QStringLiteral("M");
    row.patientAddress = QStringLiteral("4th Cross, Jayanagar");
    row.doctorName = QStringLiteral("Dr. Anita Rao");
    row.doctorRegNo = QStringLiteral("KMC-55555");
    row.doctorAddress = QStringLiteral("Rao Clinic, Basavanagudi");
    row.dispensingDate = kDispensed;
    row.unit = QStringLiteral("Strip");
    return row;
}

// The register of March 2025.
QByteArray registerPdf(const QList<NrxRecordModel>& rows, const ShopDetails& details) {
    // The period is passed on its own and not worked out from the rows, so a register without rows
    // still has one to print.
    return PdfService::generateInspectionRegisterPdf(rows, details, QDate(2025, 3, 1), QDate(2025, 3, 31));
}

// Searches anywhere in the text. A $ in the pattern means the end of a line, which stops "Total
// Records: 3" from also accepting 30.
bool hasLine(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

} // namespace

class TestNrxDocuments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Clock::setNowForTesting(kNow); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void voucherPageAndTexts();
    void voucherScheduleBadge_data();
    void voucherScheduleBadge();
    void voucherOptionalLines_data();
    void voucherOptionalLines();
    void voucherLongTextsStayOnItsPage();
    void registerOfNoRows();
    void registerOfThreeRows();
    void registerContinuesOnFurtherPages();
    void registerWithoutShopName();
    void documentNames();
    void checkoutToVoucherAndRegister();
};

void TestNrxDocuments::voucherPageAndTexts() {
    NrxRecordModel row = record(QStringLiteral("INV-2025-0042"));
    row.patientPhone = QStringLiteral("9000000001");
    row.prescriptionRxNumber = QStringLiteral("RX-889");
    const PdfReader pdf(PdfService::generateNrxVoucherPdf(row, shop()));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.pageSize(1), QSizeF(420, 595)); // A5: 148 x 210 mm in whole points
    const QString text = pdf.text();
    for (const QString& expected : {
             QStringLiteral("Sri Sai Medicals"),
             QStringLiteral("12, MG Road, Bengaluru 560001"),
             QStringLiteral("D.L. No: KA-BLR-20B-12345 | GSTIN: 29ABCDE1234F1Z5"),
             QStringLiteral("PATIENT DETAILS"),
             QStringLiteral("Name: Ramesh Kumar (45 Yrs / M)"),
             QStringLiteral("Address: 4th Cross, Jayanagar"),
             QStringLiteral("Phone: 9000000001"),
             QStringLiteral("PRESCRIBING DOCTOR DETAILS"),
             QStringLiteral("Doctor Name: Dr. Anita Rao"),
             QStringLiteral("Medical Council Reg No: KMC-55555"),
             QStringLiteral("Prescription Rx Ref: RX-889"),
             QStringLiteral("Address: Rao Clinic, Basavanagudi"),
             QStringLiteral("Batch: AL123"),
         })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // The date comes from the record, 12 March at 11:15, and not from the fixed clock, which
    // stands at 14 March.
    QVERIFY(hasLine(text,
                    QStringLiteral("Invoice Ref: INV-2025-0042\\s+Dispensing Date: 12 Mar 2025, 11:15 AM")));
    QVERIFY(hasLine(text, QStringLiteral("MEDICINE DISPENSED\\s+QUANTITY DISPENSED")));
    QVERIFY(hasLine(text, QStringLiteral("Alprazolam 0.5\\s+10 Strip")));
    // The record names its own unit, Strip, so no general word for the quantity may appear.
    QVERIFY(!text.contains(QStringLiteral("Units")));
    QVERIFY(hasLine(text, QStringLiteral("Pharmacist Signature: _+\\s+Drug Inspector Seal: _+")));
    QVERIFY(pdf.allFontsEmbedded());
    QCOMPARE(pdf.layoutFaults(20), QStringList());
    // The signatures sit at the foot of the page.
    for (const PdfReader::Word& word : pdf.words()) {
        // With a page height of 595 points, the word's lower edge must lie below 560, that is
        // within 15 points of the 20 point margin. If the word were missing this loop would check
        // nothing, but the signature line was already found above.
        if (word.text == QStringLiteral("Pharmacist"))
            QVERIFY(word.box.bottom() > 595 - 20 - 15);
    }
}

void TestNrxDocuments::voucherScheduleBadge_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("badge");
    // The badge repeats the record's schedule in capitals, whatever its wording.
    QTest::newRow("narcotic") << QStringLiteral("Narcotic / NRX")
                              << QStringLiteral("REGULATORY FORM 35 COMPLIANCE VOUCHER (NARCOTIC / NRX)");
    QTest::newRow("schedule H1") << QStringLiteral("Schedule H1")
                                 << QStringLiteral("REGULATORY FORM 35 COMPLIANCE VOUCHER (SCHEDULE H1)");
}

void TestNrxDocuments::voucherScheduleBadge() {
    QFETCH(QString, schedule);
    QFETCH(QString, badge);
    const QString text =
        PdfReader(PdfService::generateNrxVoucherPdf(record(QStringLiteral("INV-1"), schedule), shop()))
            .text();
    QVERIFY2(text.contains(badge), qPrintable(text));
}

void TestNrxDocuments::voucherOptionalLines_data() {
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("dlNumber");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<std::optional<QString>>("rxRef");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // A missing prescription reference is printed as missing, never made up from the bill.
    QTest::newRow("no phone, no prescription reference")
        << QStringLiteral("Sri Sai Medicals") << QStringLiteral("KA-1") << QString()
        << std::optional<QString>()
        << QStringList{"Sri Sai Medicals", "D.L. No: KA-1", "Prescription Rx Ref: \u2014"}
        << QStringList{"Phone: ", "RX-"};
    // Blank is treated like absent: three spaces as a phone print no phone line, and a reference
    // that is set but empty prints the same dash as one that is not set.
    QTest::newRow("empty prescription reference")
        << QStringLiteral("Sri Sai Medicals") << QStringLiteral("KA-1") << QStringLiteral("   ")
        << std::optional<QString>(QString()) << QStringList{"Prescription Rx Ref: \u2014"}
        << QStringList{"Phone: ", "RX-"};
    // An empty shop name gives way to a general heading. The GSTIN is still set in the shop
    // details here, yet without a licence number the whole line is expected to be gone.
    QTest::newRow("no shop name, no licence number")
        << QString() << QString() << QString() << std::optional<QString>() << QStringList{"Kestora Pharmacy"}
        << QStringList{"D.L. No:", "GSTIN"};
}

void TestNrxDocuments::voucherOptionalLines() {
    QFETCH(QString, shopName);
    QFETCH(QString, dlNumber);
    QFETCH(QString, phone);
    QFETCH(std::optional<QString>, rxRef);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Starting from the full shop details keeps the address and GSTIN filled in for all rows of
    // the table.
    ShopDetails details = shop();
    details.name = shopName;
    details.dlNumber = dlNumber;
    NrxRecordModel row = record(QStringLiteral("INV-1"));
    row.patientPhone = phone;
    row.prescriptionRxNumber = rxRef;
    const QString text = PdfReader(PdfService::generateNrxVoucherPdf(row, details)).text();
    for (const QString& expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // The unwanted texts include "RX-", which would show up if a reference had been invented.
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
}

void TestNrxDocuments::voucherLongTextsStayOnItsPage() {
    // 42 characters repeated 12 times give 504, far more than one line of an A5 page can hold.
    const QString longText = QStringLiteral("Sree Lakshmi Venkateswara Nagar Extension ").repeated(12);
    ShopDetails details = shop();
    details.name = longText;
    details.address = longText;
    NrxRecordModel row = record(QStringLiteral("INV-1"));
    row.patientName = longText;
    row.patientAddress = longText;
    row.patientPhone = longText;
    row.doctorName = longText;
    row.doctorRegNo = longText;
    row.prescriptionRxNumber = longText;
    // 180 characters without a single space, so breaking lines at spaces is not enough to keep the
    // name within its column.
    row.medicineName = QStringLiteral("Dextropropoxyphene").repeated(10);
    row.quantity = 123456789;
    const PdfReader pdf(PdfService::generateNrxVoucherPdf(row, details));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.layoutFaults(20), QStringList());
    // However much the other texts are shortened or wrapped, the quantity must be printed in full.
    QVERIFY(pdf.text().contains(QStringLiteral("123456789 Strip")));
}

void TestNrxDocuments::registerOfNoRows() {
    // An empty list is valid input: the register still has its title, period, column heads and
    // signature line, all on one page.
    const PdfReader pdf(registerPdf({}, shop()));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.pageSize(1), QSizeF(842, 595)); // A4 landscape in whole points
    const QString text = pdf.text();
    QVERIFY(text.contains(QStringLiteral("Sri Sai Medicals")));
    QVERIFY(text.contains(QStringLiteral("OFFICIAL SCHEDULE H1 / NARCOTIC DISPENSING REGISTER (FORM 35)")));
    QVERIFY(text.contains(QStringLiteral("D.L. No: KA-BLR-20B-12345 | GSTIN: 29ABCDE1234F1Z5")));
    QVERIFY(hasLine(text, QStringLiteral("Report Date: 14 Mar 2025")));
    // Both ends are the dates handed to registerPdf, since there are no rows to take them from.
    QVERIFY(hasLine(text, QStringLiteral("Period: 01 Mar 2025 \u2013 31 Mar 2025$")));
    QVERIFY(hasLine(text, QStringLiteral("Total Records: 0$")));
    QVERIFY(!text.contains(QStringLiteral("Registered Pharmacist:"))); // none set
    QVERIFY(hasLine(
        text,
        QStringLiteral("Date\\s+Bill #\\s+Drug / Medicine\\s+Sch\\s+Batch\\s+Qty\\s+Patient Name & Age\\s+"
                       "Patient Address\\s+Doctor Name & Reg\\. No\\.\\s+Rx Ref")));
    // "Reg: " stands in front of the doctor's number in a row, so its absence shows that no row
    // was printed. The column head has "Reg. No." and does not match.
    QVERIFY(!text.contains(QStringLiteral("Reg: ")));
    QVERIFY(hasLine(
        text,
        QStringLiteral("Registered Pharmacist Sign & Stamp: _+\\s+Drug Inspector Verification Seal: _+")));
    QCOMPARE(pdf.layoutFaults(kRegisterMargin), QStringList());
}

void TestNrxDocuments::registerOfThreeRows() {
    // The three records differ in bill number, and this one also in schedule and reference, so
    // each row can be matched to its source.
    NrxRecordModel narcotic = record(QStringLiteral("INV-2025-0003"), QStringLiteral("Narcotic / NRX"));
    narcotic.prescriptionRxNumber = QStringLiteral("RX-7");
    const NrxRecordModel h1 = record(QStringLiteral("INV-2025-0002"));
    NrxRecordModel female = record(QStringLiteral("INV-2025-0001"));
    female.patientName = QStringLiteral("Lakshmi");
    female.patientAge = 62;
    female.patientGender = QStringLiteral("F");
    female.unit = QStringLiteral("Tablet");
    // One record without a doctor's address: the count of two addresses below, against three
    // registration numbers, proves that the gap does not drop the row or borrow a neighbour's
    // address.
    female.doctorAddress.reset();
    ShopDetails details = shop();
    details.pharmacistName = QStringLiteral("K. Srinivas");
    const PdfReader pdf(registerPdf({narcotic, h1, female}, details));
    QCOMPARE(pdf.pageCount(), 1);
    const QString text = pdf.text();
    QVERIFY(hasLine(text, QStringLiteral("Total Records: 3$")));
    QVERIFY(hasLine(text, QStringLiteral("Period: 01 Mar 2025 \u2013 31 Mar 2025$")));
    QVERIFY(text.contains(QStringLiteral("Registered Pharmacist: K. Srinivas")));
    QCOMPARE(text.count(QStringLiteral("Reg: KMC-55555")), 3);
    QCOMPARE(text.count(QStringLiteral("Rao Clinic, Basavanagudi")), 2);
    // The register shortens the schedule: Narcotic / NRX is printed as NRX, and Schedule H1 in the
    // next check as H1.
    QVERIFY(hasLine(
        text, QStringLiteral("12 Mar 2025\\s+INV-2025-0003\\s+Alprazolam 0.5\\s+NRX\\s+AL123\\s+10 Strip\\s+"
                             "Ramesh Kumar \\(45y/M\\)\\s+4th Cross, Jayanagar\\s+Dr. Anita Rao\\s+RX-7")));
    // A record without a prescription reference must end its line with a dash in the last column.
    QVERIFY(hasLine(
        text, QStringLiteral("INV-2025-0002\\s+Alprazolam 0.5\\s+H1\\s+AL123\\s+10 Strip\\s+Ramesh Kumar "
                             "\\(45y/M\\)\\s+4th Cross, Jayanagar\\s+Dr. Anita Rao\\s+\u2014$")));
    // The dot does not match a line break, so the bill number and the quantity have to stand on
    // the same line.
    QVERIFY(hasLine(text, QStringLiteral("INV-2025-0001\\s+.*10 Tablet\\s+Lakshmi \\(62y/F\\)")));
    // In the order given: newest first, as the screen shows them.
    QVERIFY(text.indexOf(QStringLiteral("INV-2025-0003")) < text.indexOf(QStringLiteral("INV-2025-0002")));
    // Comparing positions in the extracted text shows the order in which the rows were printed.
    QVERIFY(text.indexOf(QStringLiteral("INV-2025-0002")) < text.indexOf(QStringLiteral("INV-2025-0001")));
    QCOMPARE(pdf.layoutFaults(kRegisterMargin), QStringList());
}

void TestNrxDocuments::registerContinuesOnFurtherPages() {
    QList<NrxRecordModel> rows;
    // Four digits with leading zeros keep one bill number from being part of another. Unpadded,
    // INV-2025-1 would also be found in INV-2025-10 and the count of one below would fail.
    for (int i = 1; i <= 120; ++i)
        rows.append(record(QStringLiteral("INV-2025-%1").arg(i, 4, 10, QLatin1Char('0'))));
    const PdfReader pdf(registerPdf(rows, shop()));
    const int pages = pdf.pageCount();
    // More than two pages are needed so that there is at least one page between the first and the
    // last.
    QVERIFY(pages > 2);
    const QString all = pdf.text();
    QVERIFY(hasLine(all, QStringLiteral("Total Records: 120$")));
    // Exactly one hit per bill means that no row is lost or printed twice where a page ends.
    for (int i = 1; i <= 120; ++i)
        QCOMPARE(all.count(QStringLiteral("INV-2025-%1").arg(i, 4, 10, QLatin1Char('0'))), 1);
    for (int page = 1; page <= pages; ++page) {
        QCOMPARE(pdf.pageSize(page), QSizeF(842, 595));
        // The column heads are required only on pages with rows, since the last page may hold
        // nothing but the signature line.
        const QString text = pdf.text(page);
        if (text.contains(QStringLiteral("INV-2025-")))
            QVERIFY2(text.contains(QStringLiteral("Patient Address")), qPrintable(QString::number(page)));
    }
    // The title block once, on the first page; the signature line once, after the last row.
    QCOMPARE(all.count(QStringLiteral("FORM 35")), 1);
    QCOMPARE(all.count(QStringLiteral("Drug Inspector Verification Seal")), 1);
    // Together with the single hit in the whole text, this places the signature line on the last
    // page and nowhere else.
    QVERIFY(pdf.text(pages).contains(QStringLiteral("Drug Inspector Verification Seal")));
    QCOMPARE(pdf.layoutFaults(kRegisterMargin), QStringList());
}

// Unlike the voucher, the register does not put a general heading in place of a missing shop name;
// it starts with its own title.
void TestNrxDocuments::registerWithoutShopName() {
    ShopDetails details = shop();
    details.name.clear();
    const QString text = PdfReader(registerPdf({}, details)).text();
    QVERIFY(!text.contains(QStringLiteral("Kestora Pharmacy")));
    QVERIFY(text.contains(QStringLiteral("OFFICIAL SCHEDULE H1 / NARCOTIC DISPENSING REGISTER (FORM 35)")));
}

void TestNrxDocuments::documentNames() {
    QCOMPARE(PdfService::nrxVoucherDocumentName(record(QStringLiteral("INV-2025-0042"))),
             QStringLiteral("NRX_Receipt_INV-2025-0042.pdf"));
    // The register's name takes no argument and carries the clock's time in milliseconds, so it
    // can be predicted only while the clock is fixed.
    QCOMPARE(PdfService::inspectionRegisterDocumentName(),
             QStringLiteral("NRX_Inspection_Register_%1.pdf").arg(kNow.toMSecsSinceEpoch()));
}

// From the counter to paper: a bill with two Schedule H1 drugs and an ordinary line gives two
// register rows, and both documents print what an inspector looks for.
void TestNrxDocuments::checkoutToVoucherAndRegister() {
    // Has to exist before the first call to store() below, which then works on temporary data.
    TempStore temp;
    Clock::setNowForTesting(kNow); // the store starts on the real clock
    // Stores a medicine and one batch of it and returns both, because the cart takes the two
    // objects. The batch points to its medicine through medicineId, so it is filled in after the
    // medicine has been created.
    const auto product = [](const QString& name, const QString& schedule, const QString& batchNumber) {
        MedicineModel medicine;
        medicine.name = name;
        medicine.scheduleType = schedule;
        medicine.unit = QStringLiteral("Strip");
        medicine.packSize = 10;
        store().insertRow(QStringLiteral("medicines"), medicine.toMap());
        BatchModel batch;
        batch.medicineId = medicine.id;
        batch.batchNumber = batchNumber;
        batch.expiryDate = QStringLiteral("11/2027");
        batch.mrp = 80;
        batch.saleRate = 75;
        batch.stockQuantity = 30;
        store().insertRow(QStringLiteral("batches"), batch.toMap());
        return std::pair{medicine, batch};
    };
    const auto [alprax, alpraxBatch] =
        product(QStringLiteral("Alprax 0.5"), QStringLiteral("Schedule H1"), QStringLiteral("AL-77"));
    const auto [zolpidem, zolpidemBatch] =
        product(QStringLiteral("Zolfresh 10"), QStringLiteral("Schedule H1"), QStringLiteral("ZF-12"));
    // The ordinary drug is there to be left out: it is on the bill but must not reach the
    // register.
    const auto [dolo, doloBatch] =
        product(QStringLiteral("Dolo 650"), QStringLiteral("Normal"), QStringLiteral("DL-1"));
    PosProvider pos;
    pos.addItem(alprax, alpraxBatch);
    // Adding the same batch again raises the quantity of the first line to 2 and adds no second
    // line, so the cart ends with three lines.
    pos.addItem(alprax, alpraxBatch);
    pos.addItem(dolo, doloBatch);
    // Sold by the tablet although the medicine's own unit is Strip; the record has to carry the
    // unit of the sale.
    pos.addItem(zolpidem, zolpidemBatch, QStringLiteral("Tablet"));
    // Lines count from 0: Alprax is 0, Dolo 1 and Zolfresh 2, so this sets Zolfresh to 7 tablets.
    // A change in the order of the addItem calls would need another index here.
    pos.updateQuantity(2, 7);
    // One set of doctor and patient details serves the whole bill, so both register rows must
    // repeat it. The empty rxNumber has to come out as a dash in both documents.
    pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Anita Rao"),
                                .doctorRegNo = QStringLiteral("KMC-55555"),
                                .doctorAddress = QStringLiteral("Rao Clinic, Basavanagudi"),
                                .patientName = QStringLiteral("Ramesh Kumar"),
                                .patientAddress = QStringLiteral("4th Cross, Jayanagar"),
                                .patientAge = 45,
                                .patientGender = QStringLiteral("M"),
                                .rxNumber = QString()});
    // The name given here is expected on each voucher as the person who dispensed.
    const InvoiceModel invoice = pos.checkout(QStringLiteral("K. Srinivas"));

    NrxProvider nrx;
    // The period starts and ends on the same day and must still include a bill made at 18:30, so
    // the end date counts as a whole day.
    const QList<NrxRecordModel> rows = nrx.recordsForPeriod(kNow.date(), kNow.date());
    QCOMPARE(rows.size(), 2);
    QStringList quantities;
    for (const NrxRecordModel& row : rows) {
        const QString voucher = PdfReader(PdfService::generateNrxVoucherPdf(row, shop())).text();
        // The batch, medicine and quantity are taken from the row itself, while the other values
        // are those typed in at the counter, so a loss anywhere between sale and paper shows up.
        for (const QString& expected :
             {QStringLiteral("Doctor Name: Dr. Anita Rao"),
              QStringLiteral("Address: Rao Clinic, Basavanagudi"),
              QStringLiteral("Name: Ramesh Kumar (45 Yrs / M)"),
              QStringLiteral("Address: 4th Cross, Jayanagar"), QStringLiteral("Batch: ") + row.batchNumber,
              QStringLiteral("Prescription Rx Ref: \u2014"),
              QStringLiteral("Invoice Ref: ") + invoice.invoiceNumber,
              QStringLiteral("Dispensing Date: 14 Mar 2025"), QStringLiteral("Dispensed by: K. Srinivas"),
              row.medicineName, row.quantityText()})
            QVERIFY2(voucher.contains(expected), qPrintable(expected + QStringLiteral(" in ") + voucher));
        quantities << row.quantityText();
    }
    // Sorted first, so that the check does not depend on the order in which the two rows come
    // back.
    quantities.sort();
    QCOMPARE(quantities, (QStringList{"2 Strip", "7 Tablet"}));

    const QString text =
        PdfReader(PdfService::generateInspectionRegisterPdf(rows, shop(), kNow.date(), kNow.date())).text();
    QVERIFY(hasLine(text, QStringLiteral("Total Records: 2$")));
    QVERIFY(hasLine(text, QStringLiteral("Period: 14 Mar 2025 \u2013 14 Mar 2025$")));
    // The row must carry the bill number that checkout gave out, which is known only at run time
    // and is therefore put into the pattern here.
    QVERIFY(hasLine(
        text, QStringLiteral("14 Mar 2025\\s+") + invoice.invoiceNumber +
                  QStringLiteral("\\s+Alprax 0.5\\s+H1\\s+AL-77\\s+2 Strip\\s+Ramesh Kumar \\(45y/M\\)\\s+"
                                 "4th Cross, Jayanagar\\s+Dr. Anita Rao\\s+\u2014$")));
    QVERIFY(hasLine(text, QStringLiteral("Zolfresh 10\\s+H1\\s+ZF-12\\s+7 Tablet")));
    // Both rows name the doctor's address, once each, although it was entered only once for the
    // bill.
    QCOMPARE(text.count(QStringLiteral("Rao Clinic, Basavanagudi")), 2);
    // The register must not mention the ordinary drug at all, in keeping with the two rows counted
    // above.
    QVERIFY(!text.contains(QStringLiteral("Dolo")));
}

QTEST_MAIN(TestNrxDocuments)
#include "tst_nrxdocuments.moc"
