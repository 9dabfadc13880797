#include "components/common/PdfPreviewWidget.h"
#include "core/Errors.h"
#include "services/PdfService.h"

#include <QImage>
#include <QPdfView>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// The preview draws a receipt at a readable width (never below its printed width) and a page at the
// width of the view, and zooms.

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
    void fitsAReadableWidth_data();
    void fitsAReadableWidth();
    void zooms();
    void showsEveryPage();
    void refusesBytesThatAreNoPdf();
};

// Printed width at 96 dpi of a roll this many millimetres wide.
static int printed(int mm) {
    return qRound(mm / 25.4 * 96);
}

void TestPdfPreviewWidget::fitsAReadableWidth_data() {
    QTest::addColumn<bool>("thermal");
    QTest::addColumn<int>("roll");
    QTest::addColumn<int>("widgetWidth");
    // 0: as wide as the view allows; 400: a roll, as wide as the view allows up to 400 pixels but
    // never narrower than its printed width (a narrow window scrolls instead).
    QTest::addColumn<int>("expected");
    QTest::newRow("80 mm roll in a wide window") << true << 80 << 1000 << 400;
    QTest::newRow("58 mm roll in a wide window") << true << 58 << 1000 << 400;
    QTest::newRow("80 mm roll in a narrow window: its printed width") << true << 80 << 200 << 400;
    QTest::newRow("58 mm roll in a narrow window: its printed width") << true << 58 << 160 << 400;
    QTest::newRow("A4 in a wide window") << false << 80 << 1000 << 0;
    QTest::newRow("A4 in a narrow window") << false << 80 << 420 << 0;
}

// The document is given before the widget is shown, as the invoice preview does, and the window is
// resized afterwards: the page follows the room the view has each time.
void TestPdfPreviewWidget::fitsAReadableWidth() {
    QFETCH(bool, thermal);
    QFETCH(int, roll);
    QFETCH(int, widgetWidth);
    QFETCH(int, expected);
    ShopDetails details = shop();
    details.thermalWidth = roll;
    PdfPreviewWidget preview;
    preview.setDocument(PdfService::generateInvoicePdf(sale(3), thermal, details),
                        thermal ? PdfPreviewWidget::Fit::Roll : PdfPreviewWidget::Fit::PageWidth);
    auto* view = preview.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    QVERIFY(view);
    QCOMPARE(preview.pageCount(), 1);
    // The page size is kept in whole points, so the printed width may be a pixel off the millimetres.
    const int printedWidth = thermal ? printed(roll) : printed(210);
    QVERIFY2(qAbs(preview.printedWidth() - printedWidth) <= 1,
             qPrintable(QString::number(preview.printedWidth())));
    for (const int width : {widgetWidth, widgetWidth + 150}) {
        preview.resize(width, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCoreApplication::processEvents();
        const QMargins margins = view->documentMargins();
        const int room = view->viewport()->width() - margins.left() - margins.right();
        const int want = expected == 0 ? room : std::max(std::min(400, room), preview.printedWidth());
        QVERIFY2(qAbs(preview.pageWidth() - want) <= 1,
                 qPrintable(QStringLiteral("%1 for %2").arg(preview.pageWidth()).arg(want)));
        QTRY_VERIFY(pageDrawn(view));
        if (want <= room)
            QVERIFY2(qAbs(shownPageWidth(view) - want) <= 2,
                     qPrintable(QString::number(shownPageWidth(view))));
    }
}

void TestPdfPreviewWidget::zooms() {
    PdfPreviewWidget preview;
    preview.resize(900, 700);
    preview.setDocument(PdfService::generateInvoicePdf(sale(3), true, shop()), PdfPreviewWidget::Fit::Roll);
    preview.show();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QCOMPARE(preview.pageWidth(), 400);
    auto* zoomIn = preview.findChild<QToolButton*>(QStringLiteral("pdfZoomIn"));
    auto* zoomOut = preview.findChild<QToolButton*>(QStringLiteral("pdfZoomOut"));
    QCOMPARE(zoomIn->accessibleName(), QStringLiteral("Zoom In"));
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QVERIFY(qAbs(preview.pageWidth() - 500) <= 1);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QVERIFY(qAbs(preview.pageWidth() - 625) <= 1);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    QVERIFY(qAbs(preview.pageWidth() - 500) <= 1);
    auto* view = preview.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(preview.pageWidth(), 400);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(qAbs(preview.pageWidth() - 320) <= 1);
    // A new document starts at its fitted size again.
    preview.setDocument(PdfService::generateInvoicePdf(sale(1), false, shop()),
                        PdfPreviewWidget::Fit::PageWidth);
    QCOMPARE(preview.zoom(), 1.0);
}

void TestPdfPreviewWidget::showsEveryPage() {
    PdfPreviewWidget preview;
    preview.resize(900, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setDocument(PdfService::generateInvoicePdf(sale(60), false, shop()),
                        PdfPreviewWidget::Fit::PageWidth);
    QVERIFY(preview.pageCount() > 1);
    auto* view = preview.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    // The pages stand one under the other: the view scrolls through more than one page's height.
    const int pageHeight = preview.pageWidth() * 842 / 595;
    QVERIFY(view->verticalScrollBar()->maximum() + view->viewport()->height() >
            preview.pageCount() * pageHeight);

    // A new document replaces the old one.
    preview.setDocument(PdfService::generateInvoicePdf(sale(1), true, shop()), PdfPreviewWidget::Fit::Roll);
    QCOMPARE(preview.pageCount(), 1);
    QVERIFY(qAbs(preview.pageWidth() - 400) <= 1);
}

void TestPdfPreviewWidget::refusesBytesThatAreNoPdf() {
    PdfPreviewWidget preview;
    preview.setDocument(PdfService::generateInvoicePdf(sale(1), true, shop()), PdfPreviewWidget::Fit::Roll);
    QVERIFY_THROWS_EXCEPTION(
        AppError, preview.setDocument(QByteArrayLiteral("not a document"), PdfPreviewWidget::Fit::Roll));
    QCOMPARE(preview.pageCount(), 0);
    QCOMPARE(preview.pageWidth(), 0);
}

QTEST_MAIN(TestPdfPreviewWidget)
#include "tst_pdfpreviewwidget.moc"
