/*
 * Drives saving and printing of PDF documents without opening a dialog: each test hands
 * DocumentOutput an answer that plays the user, then looks at the file that was or wasn't written.
 * Most tests build an invoice PDF with PdfService from a small made-up sale. Results are checked
 * byte for byte where the document should pass through unchanged, and through PdfReader where
 * pages are painted again. Files go into a temporary folder that is new for each test.
 */
#include "components/common/DocumentOutput.h"
#include "core/Errors.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

// Printing and saving documents, with the dialogs answered through their seams.

namespace {

// PDF sizes are in points, 72 to an inch of 25.4 mm, so a 58 mm roll is about 164.4 points wide.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The totals follow the line count and the bill is fully paid: 2 lines give a subtotal of 20 and a
// total of 22.4. More lines are the way to get a longer document.
InvoiceModel sale(int lines) {
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-0042");
    invoice.subtotal = 10.0 * lines;
    invoice.totalAmount = 11.2 * lines;
    invoice.paidAmount = invoice.totalAmount;
    for (int i = 0; i < lines; ++i) {
        InvoiceItemModel item;
        item.medicineName = QStringLiteral("Item%1").arg(i);
        item.batchNumber = QStringLiteral("B1");
        item.expiryDate = QStringLiteral("03/26");
        item.quantity = 1;
        item.unitPrice = 10;
        item.totalAmount = 11.2;
        invoice.items.append(item);
    }
    return invoice;
}

ShopDetails shop(int thermalWidth) {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals");
    details.thermalWidth = thermalWidth;
    return details;
}

// A file that is missing or can't be opened reads as empty, so a comparison with the expected
// bytes fails instead of stopping the run.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDocumentOutput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveOffersTheDocumentName();
    void saveCancelledWritesNothing();
    void saveIntoMissingFolderFails();
    void printToFileKeepsTheDocument();
    void printCancelled();
    void printedPagesKeepTheirSizes_data();
    void printedPagesKeepTheirSizes();
    void printedPageRange();
    void printNowPrintsTheChosenLayout_data();
    void printNowPrintsTheChosenLayout();

private:
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestDocumentOutput::init() {
    _dir = std::make_unique<QTemporaryDir>();
}

// The answers hold references to locals of the test that set them, so they must be gone before
// another test runs. Resetting the folder deletes it with its files.
void TestDocumentOutput::cleanup() {
    DocumentOutput::setNextPrintAnswer({});
    DocumentOutput::setNextSaveAnswer({});
    _dir.reset();
}

void TestDocumentOutput::saveOffersTheDocumentName() {
    const QByteArray pdf = PdfService::generateInvoicePdf(sale(2), false, shop(80));
    const QString chosen = _dir->filePath(QStringLiteral("copy.pdf"));
    QString suggested;
    // The answer receives the path the dialog would have suggested and returns the one the user
    // picked, here a different name in a different folder.
    DocumentOutput::setNextSaveAnswer([&](const QString& path) {
        suggested = path;
        return chosen;
    });
    DocumentOutput output;
    QVERIFY(output.save(pdf, QStringLiteral("Invoice_INV-2025-0042.pdf")));
    // The suggested folder is read from the environment, so the expected path follows whatever the
    // test run sets there.
    QCOMPARE(suggested, QDir(qEnvironmentVariable("KESTORA_DOCUMENTS_DIR"))
                            .filePath(QStringLiteral("Invoice_INV-2025-0042.pdf")));
    QCOMPARE(readFile(chosen), pdf);
}

void TestDocumentOutput::saveCancelledWritesNothing() {
    // An empty path is how the dialog reports a cancel; save then returns false and doesn't throw.
    DocumentOutput::setNextSaveAnswer([](const QString&) { return QString(); });
    DocumentOutput output;
    QVERIFY(!output.save(QByteArrayLiteral("%PDF"), QStringLiteral("Voucher_VOUCH-1.pdf")));
    QVERIFY(QDir(_dir->path()).isEmpty());
}

// Missing parent folders are not created. The failure comes as an AppError, which keeps it apart
// from the false of a cancel.
void TestDocumentOutput::saveIntoMissingFolderFails() {
    const QString path = _dir->filePath(QStringLiteral("missing/folder/Voucher.pdf"));
    DocumentOutput::setNextSaveAnswer([&](const QString&) { return path; });
    DocumentOutput output;
    QVERIFY_THROWS_EXCEPTION(AppError, output.save(QByteArrayLiteral("%PDF"), QStringLiteral("Voucher.pdf")));
    QVERIFY(!QFile::exists(path));
}

void TestDocumentOutput::printToFileKeepsTheDocument() {
    const QByteArray pdf = PdfService::generateInvoicePdf(sale(2), true, shop(58));
    const QString target = _dir->filePath(QStringLiteral("printed.pdf"));
    QString docName;
    QSizeF pageSize;
    // The answer sees the printer already set up for the document, so the name and page size are
    // read first and the output is then turned to a PDF file.
    DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
        docName = printer.docName();
        pageSize = printer.pageLayout().fullRectPoints().size();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    DocumentOutput output;
    QVERIFY(output.print(pdf, QStringLiteral("Invoice_INV-2025-0042.pdf")));
    // The dialog showed the document's name and its own page; the file is the document itself.
    QCOMPARE(docName, QStringLiteral("Invoice_INV-2025-0042.pdf"));
    QCOMPARE(pageSize, PdfReader(pdf).pageSize(1));
    QCOMPARE(readFile(target), pdf);
}

// Returning false cancels even though a file name was set, and nothing is written to it. Bytes
// that are no PDF raise an AppError instead of returning false.
void TestDocumentOutput::printCancelled() {
    const QString target = _dir->filePath(QStringLiteral("printed.pdf"));
    DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
        printer.setOutputFileName(target);
        return false;
    });
    DocumentOutput output;
    QVERIFY(!output.print(PdfService::generateInvoicePdf(sale(1), false, shop(80)),
                          QStringLiteral("Invoice_X.pdf")));
    QVERIFY(!QFile::exists(target));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             output.print(QByteArrayLiteral("not a document"), QStringLiteral("X.pdf")));
}

void TestDocumentOutput::printedPagesKeepTheirSizes_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("lines");
    QTest::newRow("58 mm receipt") << true << 3;
    // Sixty lines are enough to spill over one A4 page, so page count and later pages are compared
    // too.
    QTest::newRow("A4 bill over several pages") << false << 60;
}

// What a printer receives: every page drawn at its own size, readable down to the barcode.
void TestDocumentOutput::printedPagesKeepTheirSizes() {
    QFETCH(bool, thermal);
    QFETCH(int, lines);
    const QByteArray pdf = PdfService::generateInvoicePdf(sale(lines), thermal, shop(58));
    const PdfReader source(pdf);

    const QString printedPath = _dir->filePath(QStringLiteral("printer.pdf"));
    {
        // The inner block ends the writer before the file is read back. The writer and paintPages
        // get the same resolution, so that drawn sizes match the page.
        QPdfWriter printer(printedPath);
        printer.setResolution(300);
        DocumentOutput::paintPages(pdf, printer, 300);
    }
    const PdfReader printed(readFile(printedPath));
    QCOMPARE(printed.pageCount(), source.pageCount());
    for (int page = 1; page <= source.pageCount(); ++page)
        QCOMPARE(printed.pageSize(page), source.pageSize(page));
    if (thermal)
        QCOMPARE(printed.barcodes(1, 300), QStringList{QStringLiteral("INV-2025-0042")});
}

void TestDocumentOutput::printedPageRange() {
    const QByteArray pdf = PdfService::generateInvoicePdf(sale(60), false, shop(80));
    // With a single page, the range below would prove nothing.
    QVERIFY(PdfReader(pdf).pageCount() > 1);
    const QString printedPath = _dir->filePath(QStringLiteral("printer.pdf"));
    {
        QPdfWriter printer(printedPath);
        printer.setResolution(72);
        // The last two arguments are the first and last page, counted from 1.
        DocumentOutput::paintPages(pdf, printer, 72, 1, 1);
    }
    QCOMPARE(PdfReader(readFile(printedPath)).pageCount(), 1);
}

void TestDocumentOutput::printNowPrintsTheChosenLayout_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("thermalWidth");
    QTest::addColumn<double>("width");
    // The expected width is in points: 80 mm gives about 226.8. The A4 row still passes a 58 mm
    // roll, which must not affect the page.
    QTest::newRow("thermal at 58 mm") << true << 58 << 58 * kPointsPerMm;
    QTest::newRow("thermal at 80 mm") << true << 80 << 80 * kPointsPerMm;
    QTest::newRow("A4") << false << 58 << 595.28;
}

void TestDocumentOutput::printNowPrintsTheChosenLayout() {
    QFETCH(bool, thermal);
    QFETCH(int, thermalWidth);
    QFETCH(double, width);
    const QString target = _dir->filePath(QStringLiteral("printed.pdf"));
    DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
        // A name ending in .pdf makes QPrinter write a PDF, so no format is set here.
        printer.setOutputFileName(target);
        return true;
    });
    DocumentOutput output;
    QVERIFY(PdfService::printOrShareInvoice(sale(2), thermal, shop(thermalWidth), output));
    const PdfReader printed(readFile(target));
    // Half a point of slack absorbs rounding of the page size, such as 595 for 595.28.
    QVERIFY(qAbs(printed.pageSize(1).width() - width) <= 0.5);
    QVERIFY(printed.text().contains(thermal ? QStringLiteral("Bill: INV-2025-0042")
                                            : QStringLiteral("Tax Invoice")));
}

QTEST_MAIN(TestDocumentOutput)
#include "tst_documentoutput.moc"
