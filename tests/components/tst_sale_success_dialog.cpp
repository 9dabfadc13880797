// The sale success dialog: its texts, its confirmation animation moved by hand, and its two ways out.
#include "components/dialogs/SaleSuccessDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Nothing is paid and the whole 1218 is due, so a dialog that showed the paid amount as its total
// would fail the text check.
InvoiceModel creditSale() {
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-0042");
    invoice.customerName = QStringLiteral("Meera Iyer");
    invoice.paymentMode = QStringLiteral("Credit (Khata)");
    invoice.totalAmount = 1218;
    invoice.paidAmount = 0;
    invoice.dueAmount = 1218;
    return invoice;
}

// Searches the whole tree below the parent by object name. The name must belong to an existing
// QLabel, because the result is used without a null check.
QString textOf(QWidget& parent, const char* name) {
    return parent.findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

class TestSaleSuccessDialog : public QObject {
    Q_OBJECT

private slots:
    void showsTheBillTotalForACreditSale() {
        SaleSuccessDialog dialog(creditSale());
        QCOMPARE(textOf(dialog, "saleSuccessTitle"), QStringLiteral("Sale Completed!"));
        QCOMPARE(textOf(dialog, "saleSuccessNumber"), QStringLiteral("Invoice #INV-2025-0042"));
        QCOMPARE(textOf(dialog, "saleSuccessCustomer"), QStringLiteral("Meera Iyer"));
        QCOMPARE(textOf(dialog, "saleSuccessMode"), QStringLiteral("Credit (Khata)"));
        QCOMPARE(textOf(dialog, "saleSuccessTotal"), QStringLiteral("₹1,218.00"));
    }

    // The expected values fit texts that fade in evenly over the second half of 1100 ms: at 825
    // ms, (825 - 550) / 550 = 0.5. Up to 550 ms they stay invisible, and after the end they stay
    // at 1.
    void animationRunsOnceOverItsTime_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0 << 0.0;
        QTest::newRow("half way: texts not yet") << 550 << 0.0;
        QTest::newRow("three quarters") << 825 << 0.5;
        QTest::newRow("end") << 1100 << 1.0;
        QTest::newRow("past the end") << 5000 << 1.0;
    }

    void animationRunsOnceOverItsTime() {
        QFETCH(int, ms);
        QFETCH(double, opacity);
        SaleSuccessDialog dialog(creditSale());
        QCOMPARE(dialog.textOpacity(), 0.0);
        dialog.show();
        // Showing starts it; the test moves it instead of waiting.
        dialog.setAnimationTime(ms);
        // A time past the end is held at the end: 5000 comes back as kAnimationMs. The cast gives
        // std::min two arguments of the same type.
        QCOMPARE(dialog.animationTime(), std::min(ms, int(SaleSuccessDialog::kAnimationMs)));
        QVERIFY(qAbs(dialog.textOpacity() - opacity) < 1e-6);
        // The mark draws at every moment without trouble.
        QVERIFY(!dialog.grab().isNull());
    }

    void doneClosesAndPrintAsksForThePreview() {
        {
            // The inner block destroys the first dialog and its spy before the second pair is
            // made, so each way out starts from a fresh dialog and a count of zero.
            SaleSuccessDialog dialog(creditSale());
            QSignalSpy print(&dialog, &SaleSuccessDialog::printRequested);
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saleSuccessDone")),
                              Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            // Closing with this button must not ask for a print as well.
            QCOMPARE(print.count(), 0);
        }
        SaleSuccessDialog dialog(creditSale());
        QSignalSpy print(&dialog, &SaleSuccessDialog::printRequested);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saleSuccessPrint")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(print.count(), 1);
        // The signal carries the invoice itself, so a receiver can build the preview without
        // asking the dialog, which is already hidden by then.
        QCOMPARE(print.at(0).at(0).value<InvoiceModel>().invoiceNumber, QStringLiteral("INV-2025-0042"));
    }

    // Enter presses the button that has the focus, not always "Direct Done".
    void enterPressesTheFocusedButton_data() {
        // "tabs" is how often Tab is pressed before Enter. "prints" is the expected number of
        // print requests, and it also selects which button should have the focus.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("prints");
        QTest::newRow("Direct Done, focused on opening") << 0 << 0;
        QTest::newRow("Print Bill") << 1 << 1;
    }

    void enterPressesTheFocusedButton() {
        QFETCH(int, tabs);
        QFETCH(int, prints);
        SaleSuccessDialog dialog(creditSale());
        QSignalSpy print(&dialog, &SaleSuccessDialog::printRequested);
        dialog.show();
        // Until the window is active the application may have no focus widget, and the key clicks
        // below are sent to whatever focusWidget() returns.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Checking the focus first separates a wrong tab order from a wrong reaction to Enter.
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QLatin1String(prints ? "saleSuccessPrint" : "saleSuccessDone"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(print.count(), prints);
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestSaleSuccessDialog)
#include "tst_sale_success_dialog.moc"
