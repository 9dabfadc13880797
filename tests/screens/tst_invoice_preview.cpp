// The invoice preview page: thermal first, the layout switch, "Print Now" in the chosen layout, and the
// shop's details as they are at the moment of building.
#include "components/common/DocumentOutput.h"
#include "screens/CounterFixture.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "support/InkCheck.h"
#include "support/PdfReader.h"

#include <QAccessible>
#include <QImage>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

InvoiceModel sale() {
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-0042");
    invoice.subtotal = 200;
    invoice.taxAmount = 24;
    invoice.totalAmount = 224;
    invoice.paidAmount = 224;
    InvoiceItemModel item;
    item.medicineName = QStringLiteral("Amoxy 500");
    item.batchNumber = QStringLiteral("AM-1");
    item.expiryDate = QStringLiteral("11/2027");
    item.quantity = 2;
    item.unit = QStringLiteral("Strip");
    item.unitPrice = 100;
    item.totalAmount = 224;
    invoice.items.append(item);
    return invoice;
}

// What the preview shows on screen once its pages carry ink (they are drawn by a worker thread); a
// null image when they never do.
QImage shownWhenDrawn(QWidget& page) {
    QPdfView* view = page.findChild<QPdfView*>(QStringLiteral("pdfPreviewView"));
    QImage shown;
    const auto inked = [&] {
        shown = view->viewport()->grab().toImage();
        return hasInk(shown);
    };
    return QTest::qWaitFor(inked, 10000) ? shown : QImage();
}

double widthMm(const QByteArray& pdf) {
    return PdfReader(pdf).pageSize(1).width() / kPointsPerMm;
}

} // namespace

class TestInvoicePreview : public QObject {
    Q_OBJECT

private slots:
    void thermalFirstAndTheSwitch() {
        CounterFixture f;
        InvoicePreviewScreen page(f.context(), sale());
        page.resize(1000, 700);
        page.show();
        QCOMPARE(page.windowTitle(), QStringLiteral("Invoice #INV-2025-0042"));
        QVERIFY(page.isThermal());
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("previewThermal"))->isChecked());
        QVERIFY(qAbs(widthMm(page.document()) - 80) < 0.5);

        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("previewA4")), Qt::LeftButton);
        QVERIFY(!page.isThermal());
        QVERIFY(qAbs(widthMm(page.document()) - 210) < 0.5);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("previewThermal")), Qt::LeftButton);
        QVERIFY(page.isThermal());
        QVERIFY(qAbs(widthMm(page.document()) - 80) < 0.5);
    }

    // The screen shows the chosen layout, not only the document behind it: the roll and the A4 page
    // look different on screen, the second switch as well as the first, and each choice reads as
    // checked to a screen reader.
    void theScreenShowsTheChosenLayout() {
        CounterFixture f;
        InvoicePreviewScreen page(f.context(), sale());
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The chosen layout's button looks chosen: the same button, unchecked and checked, differs.
        auto* a4 = page.findChild<QPushButton*>(QStringLiteral("previewA4"));
        const QImage unchecked = a4->grab().toImage();
        a4->setChecked(true);
        QVERIFY(a4->grab().toImage() != unchecked);
        page.findChild<QPushButton*>(QStringLiteral("previewThermal"))->setChecked(true); // as it was

        QImage before = shownWhenDrawn(page);
        QVERIFY(!before.isNull());
        for (const char* choice : {"previewA4", "previewThermal", "previewA4"}) {
            auto* button = page.findChild<QPushButton*>(QString::fromLatin1(choice));
            QTest::mouseClick(button, Qt::LeftButton);
            QImage now;
            QTRY_VERIFY_WITH_TIMEOUT((now = shownWhenDrawn(page), !now.isNull() && now != before), 10000);
            QVERIFY(QAccessible::queryAccessibleInterface(button)->state().checked);
            before = now;
        }
    }

    void printNowPrintsTheChosenLayout_data() {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<double>("width");
        QTest::newRow("thermal") << false << 80.0;
        QTest::newRow("A4") << true << 210.0;
    }

    void printNowPrintsTheChosenLayout() {
        QFETCH(bool, a4);
        QFETCH(double, width);
        CounterFixture f;
        InvoicePreviewScreen page(f.context(), sale());
        page.show();
        if (a4)
            QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("previewA4")), Qt::LeftButton);
        const QString out = f.temp().documentsFolder() + QStringLiteral("/printed.pdf");
        QString documentName;
        DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
            documentName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("previewPrintNow")), Qt::LeftButton);
        QCOMPARE(documentName, QStringLiteral("Invoice_INV-2025-0042.pdf"));
        QFile printed(out);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(qAbs(widthMm(printed.readAll()) - width) < 0.5);
    }

    void buildsWithTheShopDetailsOfNow() {
        CounterFixture f;
        {
            InvoicePreviewScreen page(f.context(), sale());
            QVERIFY(PdfReader(page.document()).text().contains(QStringLiteral("12 MG Road, Pune")));
        }
        // A reprint after the shop moved and changed its roll shows the new details.
        QCoro::waitFor(f.settings().updateShopDetails(QStringLiteral("Sri Sai Medicals"),
                                                      QStringLiteral("7 Station Road, Nashik"), {}, {}, {},
                                                      {}, {}));
        QCoro::waitFor(f.settings().setThermalWidth(58));
        InvoicePreviewScreen page(f.context(), sale());
        QVERIFY(qAbs(widthMm(page.document()) - 58) < 0.5);
        const QString text = PdfReader(page.document()).text();
        QVERIFY2(text.contains(QStringLiteral("7 Station Road, Nashik")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("MG Road")));
    }
};

QTEST_MAIN(TestInvoicePreview)
#include "tst_invoice_preview.moc"
