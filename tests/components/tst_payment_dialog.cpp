// The payment dialog on a real store: the cash panel's figures and chips, the UPI code a phone can
// read, the credit limit question, one invoice per completion, and a checkout that fails.
#include "components/common/BottomNotice.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/PaymentDialog.h"
#include "core/Config.h"
#include "core/Formatters.h"
#include "screens/CounterFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kCredit = QStringLiteral("Credit (Khata)");

// Finds a descendant by type and object name, and ends the test program with qFatal when there is
// none. Callers can therefore chain on the result, but a renamed widget stops the remaining tests
// too.
template <class T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Reads the text of a label by object name; the widget must be a QLabel, or child ends the run.
QString textOf(QWidget& parent, const char* name) {
    return child<QLabel>(parent, name)->text();
}

// The worked bill: 2 strips at 100.00 (12 %), 5 loose tablets of a 15-strip at 45.00 (5 %), 10 % off:
// 215.00 less 21.50 is 193.50, GST included; net payable 194.00.
void fillWorkedBill(CounterFixture& f) {
    const MedicineModel amoxy = f.addMedicine(QStringLiteral("Amoxy 500"), QStringLiteral("Strip"), 10);
    const BatchModel a = f.addBatch(amoxy, QStringLiteral("AM-1"), QStringLiteral("11/2027"), 100, 40, 12);
    const MedicineModel metfo = f.addMedicine(QStringLiteral("Metfo 500"), QStringLiteral("Tablet"), 15);
    const BatchModel m = f.addBatch(metfo, QStringLiteral("MF-1"), QStringLiteral("11/2027"), 45, 40, 5);
    // Adding the same batch twice gives one line with quantity 2, not two lines. The bill
    // therefore has two items, and the tablets sit at index 1.
    f.pos().addItem(amoxy, a);
    f.pos().addItem(amoxy, a);
    f.pos().addItem(metfo, m, QStringLiteral("Tablet"));
    // Index 1 is the loose tablet line. One tablet costs 45 / 15 = 3.00, so five add 15.00 to the
    // 200.00 for the strips.
    f.pos().updateQuantity(1, 5);
    // 10 % of 215.00 is 21.50. The remaining 193.50 is rounded to whole rupees, which is where the
    // 194 used throughout the tests comes from.
    f.pos().setOverallDiscount(10);
}

// One line without GST, so the net payable is the rate itself.
void fillFlatBill(CounterFixture& f, double amount) {
    // A pack size of 1 and a GST rate of 0 keep the amount free of splitting and tax. Pass whole
    // rupees, so that rounding does not change it either.
    const MedicineModel syrup = f.addMedicine(QStringLiteral("Cofsils Syrup"), QStringLiteral("Bottle"), 1);
    const BatchModel b = f.addBatch(syrup, QStringLiteral("CS-1"), QStringLiteral("11/2027"), amount, 10, 0);
    f.pos().addItem(syrup, b);
}

// What zbarimg reads in the picture, one symbol per line.
QString scan(const QPixmap& picture) {
    // The directory and the picture are deleted when the function returns, so the scanner has to
    // finish before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(path))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    // Needs the zbarimg program on the PATH. With --raw it prints the bare content without the
    // symbol type. If it cannot start, the output is empty and the caller's comparison fails.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // Waits up to 30 seconds; reading the output earlier could return only part of it.
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test fills the fixture's cart, opens the dialog on that cart and its settings, and drives
// it with clicks or keys. Results are checked at three levels: the dialog's labels and signals,
// the cart, and the rows in the store. Questions the dialog would put to the user are answered by
// a function given to ConfirmDialog, which has to be installed before the press that triggers
// them.
class TestPaymentDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. The answer functions capture
    // local variables by reference, so none may stay installed once its test has returned.
    void cleanup() { ConfirmDialog::setNextAnswer({}); }

    void cashPanelCountsTheChange() {
        CounterFixture f;
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QCOMPARE(textOf(dialog, "payTotalPayable"), QStringLiteral("₹194.00"));
        QCOMPARE(textOf(dialog, "payBillFor"), QStringLiteral("Bill for Walk-in Customer (2 items)"));
        auto* cash = child<QLineEdit>(dialog, "payTendered");
        // The field opens filled with the exact payable, and the cart already holds that amount
        // before anything is typed.
        QCOMPARE(cash->text(), QStringLiteral("194"));
        QCOMPARE(f.pos().tenderedAmount(), 194.0);
        QCOMPARE(textOf(dialog, "payChange"), QStringLiteral("₹0.00"));
        QCOMPARE(textOf(dialog, "payCashStatus"), QStringLiteral("Cash collected cleanly"));

        // The chip adds to what is in the field instead of replacing it: 194 + 500 = 694, and 694
        // - 194 leaves 500 in change.
        QTest::mouseClick(child<QPushButton>(dialog, "payPlus500"), Qt::LeftButton);
        QCOMPARE(cash->text(), QStringLiteral("694"));
        QCOMPARE(textOf(dialog, "payChange"), QStringLiteral("₹500.00"));

        // Selecting first makes the keys replace the old amount; otherwise the digits would be
        // added to "694".
        cash->selectAll();
        QTest::keyClicks(cash, QStringLiteral("180"));
        QCOMPARE(f.pos().tenderedAmount(), 180.0);
        // Short cash never shows negative change. The change stays at zero and the status line
        // carries the gap, 194 - 180 = 14.
        QCOMPARE(textOf(dialog, "payChange"), QStringLiteral("₹0.00"));
        QCOMPARE(textOf(dialog, "payCashStatus"), QStringLiteral("Remaining: ₹14.00"));

        cash->selectAll();
        // Letters count as no cash at all, so the cart must drop from 180 to 0 rather than keep
        // the last good amount.
        QTest::keyClicks(cash, QStringLiteral("abc"));
        QCOMPARE(f.pos().tenderedAmount(), 0.0);
        // With no usable number in the field the chip starts from zero, giving 100.
        QTest::mouseClick(child<QPushButton>(dialog, "payPlus100"), Qt::LeftButton);
        QCOMPARE(cash->text(), QStringLiteral("100"));
        QTest::mouseClick(child<QPushButton>(dialog, "payExact"), Qt::LeftButton);
        QCOMPARE(cash->text(), QStringLiteral("194"));
        QCOMPARE(f.pos().tenderedAmount(), 194.0);
    }

    void reopeningKeepsModeAndTenderedAmount() {
        CounterFixture f;
        fillWorkedBill(f);
        {
            PaymentDialog dialog(f.pos(), f.settings());
            dialog.show();
            // 500 plus the 100 chip makes 600, an amount that differs from the prefilled 194, so
            // the last check can tell a kept value from a fresh default.
            child<QLineEdit>(dialog, "payTendered")->setText(QStringLiteral("500"));
            QTest::mouseClick(child<QPushButton>(dialog, "payPlus100"), Qt::LeftButton);
            QTest::mouseClick(child<QToolButton>(dialog, "payMode3"), Qt::LeftButton);
            // Going back rejects the dialog, yet the mode and the cash amount stay on the cart.
            // Only the completion is abandoned.
            QTest::mouseClick(child<QPushButton>(dialog, "payBack"), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(f.pos().paymentMode(), QStringLiteral("Card / POS"));
        PaymentDialog again(f.pos(), f.settings());
        again.show();
        QVERIFY(child<QToolButton>(again, "payMode3")->isChecked());
        // Panels count from 0 and tiles from 1, so the third tile shows panel 2.
        QCOMPARE(child<QStackedWidget>(again, "payPanels")->currentIndex(), 2);
        QCOMPARE(child<QLineEdit>(again, "payTendered")->text(), QStringLiteral("600"));
    }

    void keysChooseModesAndComplete() {
        CounterFixture f;
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        QSignalSpy completed(&dialog, &PaymentDialog::saleCompleted);
        dialog.show();
        // Until the window is active, focusWidget() may be null, and the lines below use it
        // directly.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("payMode1"));
        // Each mode key moves the focus to its tile; none of them reaches the cash field.
        const struct {
            Qt::Key key;
            const char* mode;
            const char* tile;
        } presses[] = {{Qt::Key_4, "Credit (Khata)", "payMode4"},
                       {Qt::Key_2, "UPI / QR", "payMode2"},
                       {Qt::Key_1, "Cash", "payMode1"},
                       {Qt::Key_4, "Credit (Khata)", "payMode4"},
                       {Qt::Key_Right, "Cash", "payMode1"},
                       {Qt::Key_Left, "Credit (Khata)", "payMode4"},
                       {Qt::Key_1, "Cash", "payMode1"}};
        for (const auto& press : presses) {
            // The key goes to whichever widget has the focus, so every press starts where the
            // previous one ended and the order of the table matters. Right on the fourth tile
            // wraps round to the first, and Left on the first wraps back to the fourth.
            QTest::keyClick(QApplication::focusWidget(), press.key);
            QCOMPARE(f.pos().paymentMode(), QString::fromUtf8(press.mode));
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(press.tile));
            QVERIFY(child<QToolButton>(dialog, press.tile)->isChecked());
        }
        // The digits 4, 2 and 1 chose modes and must not have leaked into the amount.
        QCOMPARE(child<QLineEdit>(dialog, "payTendered")->text(), QStringLiteral("194"));
        QCOMPARE(f.pos().tenderedAmount(), 194.0);
        // Typing an amount takes a deliberate Tab into the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "payTendered"));
        // Tabbing into a line edit selects its text, so 500 replaces the prefilled 194 instead of
        // extending it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
        QCOMPARE(f.pos().tenderedAmount(), 500.0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(completed.count(), 1);
        // The second signal argument tells whether a bill preview is wanted. Enter in the cash
        // field completes without one.
        QCOMPARE(completed.at(0).at(1).toBool(), false);
        QCOMPARE(CounterFixture::count("invoices"), 1);
        QVERIFY(!dialog.isVisible());
    }

    // Less cash than the payable is completed only on an explicit answer; enough cash is not asked.
    void shortCashAsksFirst_data() {
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("invoices");
        // Inside the cash field the 4 is an amount, not the key for the credit tile. It leaves 190
        // missing.
        QTest::newRow("4 of 194, cancelled") << "4" << true << false << 0;
        QTest::newRow("4 of 194, completed anyway") << "4" << true << true << 1;
        // A gap of a single rupee is enough to be asked.
        QTest::newRow("193 of 194, cancelled") << "193" << true << false << 0;
        // The boundary case: cash equal to the payable goes through without a question.
        QTest::newRow("exactly 194") << "194" << false << false << 1;
        QTest::newRow("500") << "500" << false << false << 1;
    }

    void shortCashAsksFirst() {
        QFETCH(QString, tendered);
        QFETCH(bool, asked);
        QFETCH(bool, answer);
        QFETCH(int, invoices);
        CounterFixture f;
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), tendered);
        // Stays empty unless the dialog asks, which lets one test cover both the rows with a
        // question and those without.
        std::optional<ConfirmDialog::Question> question;
        // Has to be in place before Enter, since it answers instead of a person. It records the
        // question for the checks below and returns the row's answer, where true means to go on.
        ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& q) {
            question = q;
            return answer;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(question.has_value(), asked);
        if (asked) {
            QCOMPARE(question->title, QStringLiteral("Cash Short"));
            // The expected gap is worked out from the row: for "4" it is 194 - 4 = 190.
            QVERIFY2(question->text.contains(QStringLiteral("Remaining: ") +
                                             Formatters::currency(194 - tendered.toDouble())),
                     qPrintable(question->text));
            QCOMPARE(question->cancelText, QStringLiteral("Cancel"));
        }
        QCOMPARE(CounterFixture::count("invoices"), invoices);
        // The dialog closes exactly when an invoice was written.
        QCOMPARE(dialog.isVisible(), invoices == 0);
        if (invoices == 0) {
            // Still open with the cart as it was: a second Enter with enough cash goes through.
            QCOMPARE(f.pos().items().size(), 2);
            child<QLineEdit>(dialog, "payTendered")->selectAll();
            QTest::keyClicks(child<QLineEdit>(dialog, "payTendered"), QStringLiteral("194"));
            QTest::keyClick(child<QLineEdit>(dialog, "payTendered"), Qt::Key_Return);
            // A total of one also proves that the cancelled attempt wrote nothing.
            QCOMPARE(CounterFixture::count("invoices"), 1);
        }
    }

    // Enter on a focused button presses that button.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("invoices");
        QTest::addColumn<bool>("preview");
        // Back to Cart sends no signal, so its preview value is not looked at.
        QTest::newRow("Back to Cart") << "payBack" << 0 << false;
        QTest::newRow("Print Bill") << "payPrintBill" << 1 << true;
        QTest::newRow("Direct Complete") << "payDirectComplete" << 1 << false;
    }

    void enterPressesTheFocusedButton() {
        QFETCH(QString, button);
        QFETCH(int, invoices);
        QFETCH(bool, preview);
        CounterFixture f;
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        QSignalSpy completed(&dialog, &PaymentDialog::saleCompleted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Tabs forward until the wanted button has the focus. The limit of 20 stops the loop if
        // the button cannot be reached, and the next check then reports it.
        for (int i = 0; i < 20 && QApplication::focusWidget()->objectName() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), button);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(CounterFixture::count("invoices"), invoices);
        // One signal for each invoice, and none when going back.
        QCOMPARE(completed.count(), invoices);
        if (invoices)
            QCOMPARE(completed.at(0).at(1).toBool(), preview);
    }

    void upiCodePaysTheShop() {
        // The shop name contains spaces and an ampersand on purpose: an unescaped "&" would end
        // the name and start a new parameter in the payment text.
        CounterFixture f(QStringLiteral("srisai.medicals@okaxis"), QStringLiteral("Sri Sai Medicals & Co"));
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QTest::mouseClick(child<QToolButton>(dialog, "payMode2"), Qt::LeftButton);
        QCOMPARE(textOf(dialog, "payUpiVpa"), QStringLiteral("Shop VPA: srisai.medicals@okaxis"));
        QCOMPARE(textOf(dialog, "payUpiAmount"),
                 QStringLiteral(
                     "Amount: ₹194.00\nAsk customer to scan with Google Pay / PhonePe / Paytm / BHIM."));
        QVERIFY(!child<QLabel>(dialog, "payUpiMissing")->isVisible());
        const QPixmap code = child<QLabel>(dialog, "payUpiQr")->pixmap();
        QVERIFY(!code.isNull());
        // Decodes the drawn picture instead of trusting the text behind it. Spaces must arrive as
        // %20 and "&" as %26, and the amount is the rounded payable with two decimals.
        QCOMPARE(
            scan(code),
            QStringLiteral(
                "upi://pay?pa=srisai.medicals@okaxis&pn=Sri%20Sai%20Medicals%20%26%20Co&am=194.00&cu=INR"));

        // Completing stores the mode with the whole amount paid.
        QTest::mouseClick(child<QPushButton>(dialog, "payDirectComplete"), Qt::LeftButton);
        // Read from the store, because the cart no longer has to hold the sale once it is
        // complete.
        const QList<Json> invoices =
            CounterFixture::rows("SELECT payment_mode, paid_amount, due_amount FROM invoices");
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices[0]["payment_mode"].get<std::string>(), std::string("UPI / QR"));
        QCOMPARE(invoices[0]["paid_amount"].get<double>(), 194.0);
        QCOMPARE(invoices[0]["due_amount"].get<double>(), 0.0);
    }

    void noShopUpiIdShowsNoCode_data() {
        QTest::addColumn<QString>("upiId");
        QTest::newRow("none saved") << QString();
        QTest::newRow("only spaces") << QStringLiteral("   ");
        // Taken from Config, so the row follows the placeholder if it changes. A shop still on the
        // placeholder is treated as having no id.
        QTest::newRow("the built-in placeholder") << Config::instance().defaultUpiId();
    }

    void noShopUpiIdShowsNoCode() {
        QFETCH(QString, upiId);
        CounterFixture f(upiId);
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QTest::mouseClick(child<QToolButton>(dialog, "payMode2"), Qt::LeftButton);
        QVERIFY(child<QLabel>(dialog, "payUpiMissing")->isVisible());
        QCOMPARE(textOf(dialog, "payUpiMissing"),
                 QStringLiteral("Add the shop's UPI id in Settings to accept UPI."));
        QVERIFY(!child<QLabel>(dialog, "payUpiQr")->isVisible());
        // Hiding the label is not enough: no code may have been drawn at all.
        QVERIFY(child<QLabel>(dialog, "payUpiQr")->pixmap().isNull());
    }

    void creditLimit_data() {
        QTest::addColumn<double>("bill");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("recorded");
        // 4,800 + 200 = 5,000 equals the limit and is still allowed without a question. The other
        // rows bring the balance to 5,001.
        QTest::newRow("reaching the limit exactly") << 200.0 << false << false << true;
        QTest::newRow("one rupee over, cancelled") << 201.0 << false << true << false;
        QTest::newRow("one rupee over, overridden") << 201.0 << true << true << true;
    }

    void creditLimit() {
        QFETCH(double, bill);
        QFETCH(bool, override);
        QFETCH(bool, asked);
        QFETCH(bool, recorded);
        CounterFixture f;
        fillFlatBill(f, bill);
        // The last two arguments are the current dues and the credit limit, as the details label
        // below shows.
        const CustomerModel meera =
            f.addCustomer(QStringLiteral("Meera Iyer"), QStringLiteral("9800011111"), 4800, 5000);
        f.pos().selectCustomer(meera);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QTest::mouseClick(child<QToolButton>(dialog, "payMode4"), Qt::LeftButton);
        QCOMPARE(textOf(dialog, "payCreditAccount"), QStringLiteral("Credit Account: Meera Iyer"));
        QCOMPARE(textOf(dialog, "payCreditDetails"),
                 QStringLiteral("Current Dues: ₹4,800.00 | Credit Limit: ₹5,000.00"));
        // The expected text knows only the two bill amounts in the table; a row with a third
        // amount needs this line changed.
        QCOMPARE(textOf(dialog, "payCreditBalance"),
                 QStringLiteral("New Balance after this sale: ") +
                     (bill == 200 ? QStringLiteral("₹5,000.00") : QStringLiteral("₹5,001.00")));

        std::optional<ConfirmDialog::Question> question;
        ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& q) {
            question = q;
            return override;
        });
        QTest::mouseClick(child<QPushButton>(dialog, "payDirectComplete"), Qt::LeftButton);
        QCOMPARE(question.has_value(), asked);
        if (asked) {
            QCOMPARE(question->title, QStringLiteral("Credit Limit Exceeded"));
            // The bill of 201 is written into the expected text, which holds because only the 201
            // rows expect a question.
            QCOMPARE(question->text,
                     QStringLiteral("Meera Iyer currently owes ₹4,800.00. Adding this bill of ₹201.00 "
                                    "exceeds the credit limit of ₹5,000.00.\n\nDo you want to "
                                    "override and proceed?"));
            QCOMPARE(question->cancelText, QStringLiteral("Cancel"));
            QCOMPARE(question->confirmText, QStringLiteral("Override Credit Limit"));
        }
        QCOMPARE(CounterFixture::count("invoices"), recorded ? 1 : 0);
        QCOMPARE(dialog.isVisible(), !recorded);
        // The cart is emptied only by a recorded sale; after a cancel it must still hold the bill.
        QCOMPARE(f.pos().isEmpty(), recorded);
        // The fixture added one customer, so the first row is the account being billed.
        const double balance =
            CounterFixture::rows("SELECT outstanding_balance FROM customers")[0]["outstanding_balance"]
                .get<double>();
        // An override takes the balance to 4,800 + 201 = 5,001, while a cancel leaves it at 4,800.
        QCOMPARE(balance, recorded ? 4800 + bill : 4800.0);
    }

    // Credit without a linked customer can still be chosen as a mode, and the panel explains what
    // is needed. The refusal comes on completing, through the failed signal, and leaves the dialog
    // open with nothing recorded.
    void creditNeedsAnAccount() {
        CounterFixture f;
        fillFlatBill(f, 150);
        PaymentDialog dialog(f.pos(), f.settings());
        dialog.show();
        QTest::mouseClick(child<QToolButton>(dialog, "payMode4"), Qt::LeftButton);
        QCOMPARE(textOf(dialog, "payCreditAccount"), QStringLiteral("Credit Account: No Customer Linked"));
        QCOMPARE(textOf(dialog, "payCreditDetails"),
                 QStringLiteral(
                     "Please close this dialog and select a registered customer to bill on credit (Khata)."));
        // The spy must exist before the click, as it only records signals sent after it was made.
        QSignalSpy failed(&dialog, &PaymentDialog::failed);
        QTest::mouseClick(child<QPushButton>(dialog, "payDirectComplete"), Qt::LeftButton);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Please select an existing customer to sell on Credit (Khata)."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(CounterFixture::count("invoices"), 0);
    }

    void completingTwiceRecordsOneInvoice() {
        CounterFixture f;
        fillWorkedBill(f);
        PaymentDialog dialog(f.pos(), f.settings());
        QSignalSpy completed(&dialog, &PaymentDialog::saleCompleted);
        dialog.show();
        auto* complete = child<QPushButton>(dialog, "payDirectComplete");
        // click() works on a hidden widget unless the button is disabled, so the repeats can still
        // reach a dialog that has already closed. The other completing button is tried as well,
        // since both must share one guard.
        complete->click();
        complete->click();
        child<QPushButton>(dialog, "payPrintBill")->click();
        QCOMPARE(CounterFixture::count("invoices"), 1);
        QCOMPARE(completed.count(), 1);
    }

    void failingCheckoutKeepsTheCart() {
        CounterFixture f;
        fillWorkedBill(f);
        // The second write of the sale fails inside its transaction.
        store().database().exec("DROP TABLE invoice_items");
        PaymentDialog dialog(f.pos(), f.settings());
        QSignalSpy failed(&dialog, &PaymentDialog::failed);
        dialog.show();
        auto* complete = child<QPushButton>(dialog, "payDirectComplete");
        QTest::mouseClick(complete, Qt::LeftButton);
        QCOMPARE(failed.count(), 1);
        // Only the prefix is fixed. The reason after it comes from the failure itself, so the test
        // asks just that it is not empty.
        QVERIFY2(failed.at(0).at(0).toString().startsWith(QStringLiteral("Checkout failed: ")),
                 qPrintable(failed.at(0).at(0).toString()));
        QVERIFY(failed.at(0).at(0).toString().size() > QStringLiteral("Checkout failed: ").size());
        QVERIFY(dialog.isVisible());
        // The button must be usable again so that the user can retry from the same dialog.
        QVERIFY(complete->isEnabled());
        // Both lines and the total of 194 must survive, since the cart may be cleared only after
        // the sale is stored.
        QCOMPARE(f.pos().items().size(), 2);
        QCOMPARE(f.pos().grandTotal(), 194.0);
        // The invoice row is written before the items, so finding none shows that the transaction
        // was rolled back.
        QCOMPARE(CounterFixture::count("invoices"), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output follows because the
// test class is defined in this .cpp file.
QTEST_MAIN(TestPaymentDialog)
#include "tst_payment_dialog.moc"
