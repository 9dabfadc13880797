#include "components/common/PdfPreviewWidget.h"
#include "core/Errors.h"
#include "services/PdfService.h"

#include <QImage>
#include <QPdfView>
#include <QScrollBar>
#include <QtTest>

// The preview draws the document's pages no wider than asked, and narrower when it has less room.

namespace {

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

ShopDetails shop() {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals");
    return details;
}

// The width of the white page in the band of the view just below the document's top margin, where
// every page of ours is blank: what the user sees of the page's width.
int shownPageWidth(QPdfView* view) {
    const QImage image = view->viewport()->grab().toImage();
    const int row = view->documentMargins().top() + 3;
    int white = 0;
    for (int x = 0; x < image.width(); ++x)
        white += image.pixel(x, row) == qRgb(255, 255, 255) ? 1 : 0;
    return white;
}

// True once the page's drawing has arrived: something dark inside the page.
bool pageDrawn(QPdfView* view) {
    const QImage image = view->viewport()->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                return true;
    return false;
}

} // namespace

class TestPdfPreviewWidget : public QObject {
    Q_OBJECT

private slots:
    void fitsTheGivenWidth_data();
    void fitsTheGivenWidth();
    void showsEveryPage();
    void refusesBytesThatAreNoPdf();
};

void TestPdfPreviewWidget::fitsTheGivenWidth_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("widgetWidth");
    QTest::addColumn<int>("expected"); // 0: as wide as the view allows
    QTest::newRow("thermal in a wide window") << true << PdfPreviewWidget::kThermalWidth << 1000 << 400;
    QTest::newRow("A4 in a wide window") << false << PdfPreviewWidget::kA4Width << 1000 << 700;
    QTest::newRow("A4 in a narrow window") << false << PdfPreviewWidget::kA4Width << 420 << 0;
}

void TestPdfPreviewWidget::fitsTheGivenWidth() {
    QFETCH(bool, thermal);
    QFETCH(int, maxWidth);
    QFETCH(int, widgetWidth);
    QFETCH(int, expected);
    PdfPreviewWidget preview;
    preview.resize(widgetWidth, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(PdfService::generateInvoicePdf(sale(3), thermal, shop()), maxWidth);
    auto* view = preview.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    QVERIFY(view);
    QCOMPARE(preview.pageCount(), 1);

    const QMargins margins = view->documentMargins();
    const int room = view->viewport()->width() - margins.left() - margins.right();
    const int width = expected > 0 ? expected : room;
    QVERIFY(expected == 0 || room > expected);
    QVERIFY2(qAbs(preview.pageWidth() - width) <= 1, qPrintable(QString::number(preview.pageWidth())));
    QTRY_VERIFY(pageDrawn(view));
    QVERIFY2(qAbs(shownPageWidth(view) - width) <= 2, qPrintable(QString::number(shownPageWidth(view))));
}

void TestPdfPreviewWidget::showsEveryPage() {
    PdfPreviewWidget preview;
    preview.resize(900, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(PdfService::generateInvoicePdf(sale(60), false, shop()), PdfPreviewWidget::kA4Width);
    QVERIFY(preview.pageCount() > 1);
    auto* view = preview.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    // The pages stand one under the other: the view scrolls through more than one page's height.
    const int pageHeight = preview.pageWidth() * 842 / 595;
    QVERIFY(view->verticalScrollBar()->maximum() + view->viewport()->height() >
            preview.pageCount() * pageHeight);

    // A new document replaces the old one.
    preview.setDocument(PdfService::generateInvoicePdf(sale(1), true, shop()),
                        PdfPreviewWidget::kThermalWidth);
    QCOMPARE(preview.pageCount(), 1);
    QVERIFY(qAbs(preview.pageWidth() - 400) <= 1);
}

void TestPdfPreviewWidget::refusesBytesThatAreNoPdf() {
    PdfPreviewWidget preview;
    preview.setDocument(PdfService::generateInvoicePdf(sale(1), true, shop()),
                        PdfPreviewWidget::kThermalWidth);
    QVERIFY_THROWS_EXCEPTION(AppError, preview.setDocument(QByteArrayLiteral("not a document"), 400));
    QCOMPARE(preview.pageCount(), 0);
    QCOMPARE(preview.pageWidth(), 0);
}

QTEST_MAIN(TestPdfPreviewWidget)
#include "tst_pdfpreviewwidget.moc"
