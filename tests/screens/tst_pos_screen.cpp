// The counter through its widgets on a real store: one whole credit sale by keyboard and mouse, and
// the edge cases of the product side, the batch and unit steps, the cart station and the pay action.
#include "components/common/BottomNotice.h"
#include "components/common/OverlayScreen.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/NrxComplianceDialog.h"
#include "components/dialogs/PaymentDialog.h"
#include "components/dialogs/SaleSuccessDialog.h"
#include "screens/CounterFixture.h"
#include "screens/pos/BatchListModel.h"
#include "screens/pos/BatchSelectorDialog.h"
#include "screens/pos/BillDateDialog.h"
#include "screens/pos/CartLineDelegate.h"
#include "screens/pos/CartStation.h"
#include "screens/pos/CustomerListModel.h"
#include "screens/pos/CustomerSelectDialog.h"
#include "screens/pos/DiscountDialog.h"
#include "screens/pos/HeldCartsDialog.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "screens/pos/MobileCartBar.h"
#include "screens/pos/NewCustomerDialog.h"
#include "screens/pos/PosScreen.h"
#include "screens/pos/ProductListModel.h"
#include "screens/pos/ProductSide.h"
#include "screens/pos/SalesHistoryModel.h"
#include "screens/pos/SalesHistoryScreen.h"
#include "screens/pos/UnitChoiceDialog.h"
#include "support/NoticeChecks.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the point-of-sale window with simulated keys and clicks, then checks the sale state, the
// label texts and the rows in the database. Each test gets a new fixture and a pinned clock, seeds
// medicines, batches or customers, and then opens the window, because the catalogue is loaded at
// opening. Dialogs are found by type among the window's visible children and their controls by
// object name. Confirmation questions are answered by a handler that has to be installed before
// the key that raises them. Some tests skip the window and work on one dialog or one list model.
const QString kCredit = QStringLiteral("Credit (Khata)");

// The one visible widget of that type under `parent` (closed dialogs linger until deleted).
template <class T> T* shown(QWidget& parent) {
    // findChildren searches the whole tree under parent and also matches subclasses, so
    // shown<QDialog> stands for a dialog of whichever class. The tests use that to prove that no
    // step has opened.
    for (T* candidate : parent.findChildren<T*>()) {
        if (candidate->isVisible())
            return candidate;
    }
    // A null result is a normal answer: tests check for it to show that a dialog stayed away, and
    // check for non-null before using one they expect.
    return nullptr;
}

// Finds by object name whether or not the widget is visible, so a test can also ask whether a
// hidden label or button is hidden. A missing name ends the whole run through qFatal. The function
// returns a value, so QVERIFY, which leaves with a bare return, could not be used in it.
template <class T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Reads the label's text even while it is hidden; where visibility matters the tests ask isVisible
// themselves.
QString textOf(QWidget& parent, const char* name) {
    return child<QLabel>(parent, name)->text();
}

// Takes a JSON string. A column that may be NULL has to be tested with is_null first, as
// newCustomerGstin does for the GSTIN.
std::string str(const Json& value) {
    return value.get<std::string>();
}

} // namespace

// Qt Test calls each private slot as a test, with init before and cleanup after it, and does so
// again for each row that a matching _data slot supplies. One object serves the whole run, so
// state left in a member passes to the next test unless init, cleanup or seedCrocin replaces it.
class TestPosScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<CounterFixture> _f;
    // Built from the context of _f, so it has to be destroyed first. The declaration order gives
    // that as well, since members are destroyed in reverse.
    std::unique_ptr<PosScreen> _screen;
    // The Crocin medicine and its three batches are filled by seedCrocin. A test that reads them
    // has to call it first, or it sees values from an earlier test whose database is gone.
    MedicineModel _crocin;
    BatchModel _expired, _december, _january;

    // Call this after seeding. The wait for an active window matters because focus checks and key
    // presses depend on it. The default width of 1280 gives the desktop layout;
    // narrowLayoutHasTheCartBar passes 1000 for the other one.
    void openCounter(int width = 1280) {
        _screen = std::make_unique<PosScreen>(_f->context());
        _screen->resize(width, 720);
        _screen->show();
        QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
        // The catalogue and customers load after the first frame.
        QCoreApplication::processEvents();
        // Comparing the loaded list with the table's row count shows that one round of events was
        // enough, so the tests can search at once without waiting.
        QCOMPARE(_f->inventory().medicines().size(), CounterFixture::count("medicines"));
    }

    // Looked up at each call, so it follows the current _screen. The pointer must not be kept
    // beyond cleanup.
    QLineEdit* search() { return _screen->productSide()->searchField(); }

    // Clears first, so a text left by an earlier step is not extended, then sends one key event
    // per character, as a cashier or a scanner would.
    void type(const QString& text) {
        search()->clear();
        QTest::keyClicks(search(), text);
    }

    // Crocin with three batches whose expiry texts sort differently from their dates.
    void seedCrocin() {
        // Packs of 15 tablets. The price of 100 a strip and the stock of 50, 40 and 5 are the
        // figures behind the totals checked later: one loose tablet costs 100 / 15 = 6.67.
        _crocin = _f->addMedicine(QStringLiteral("Crocin 650"), QStringLiteral("Strip"), 15);
        // As plain text the expiries would sort 01/26, 03/25, 12/25; as dates they run 03/25,
        // 12/25, 01/26. At the pinned date of 15 June 2025 the 03/25 batch has expired and the
        // other two have not.
        _january = _f->addBatch(_crocin, QStringLiteral("CR-JAN"), QStringLiteral("01/26"), 100, 50);
        _december = _f->addBatch(_crocin, QStringLiteral("CR-DEC"), QStringLiteral("12/25"), 100, 40);
        _expired = _f->addBatch(_crocin, QStringLiteral("CR-OLD"), QStringLiteral("03/25"), 90, 5);
    }

    // The parts of a cart line are painted and are no widgets, so there is nothing to look up by
    // name. The pointer to member picks one rectangle, such as plus or chip, from the geometry
    // computed for that row.
    void clickLinePart(int row, QRect CartLineDelegate::Geometry::*part) {
        QListView* lines = _screen->cartStation()->lines();
        // The same row number is used for the view and for the sale's items, so both have to be in
        // the same order and the row has to exist.
        const QModelIndex index = lines->model()->index(row, 0);
        const CartItem item = _f->pos().items().at(row);
        // The geometry depends on the row's rectangle, the font, the item and the compact flag.
        // All four are read from the live view, so the click still lands when the layout changes.
        const CartLineDelegate::Geometry g = CartLineDelegate::geometry(
            lines->visualRect(index), lines->font(), item, _screen->cartStation()->isCompact());
        // An item view takes mouse events on its viewport, and visualRect gives viewport
        // coordinates, so the click goes there and not to the view itself.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, (g.*part).center());
    }

private slots:
    void init() {
        _f = std::make_unique<CounterFixture>();
        // Pins the clock to Sunday 15 June 2025, 10:30. The invoice number's year, which batches
        // count as expired, the "Today" tag and the time on a held cart all follow from it.
        Clock::setNowForTesting(*DateTimeText::read(QStringLiteral("2025-06-15T10:30:00.000")));
        // An empty handler clears whatever an earlier test installed.
        ConfirmDialog::setNextAnswer({});
    }

    void cleanup() {
        // The screen goes before the fixture whose context it was built on; the other order would
        // leave it referring to destroyed objects while it closes.
        _screen.reset();
        _f.reset();
        // The handlers installed by the tests capture local variables by reference. Clearing here
        // keeps none of them in place once the test that owned those locals has ended.
        ConfirmDialog::setNextAnswer({});
    }

    // One chain in which each step relies on the one before. Two strips at 100.00 less 10% leave
    // 180.00. Meera owes 4900 against a limit of 5000, so 4900 + 180 = 5080 goes over it and
    // raises the limit question. The last part reads the database directly, to show that what the
    // widgets displayed was also stored.
    void wholeCreditSale() {
        seedCrocin();
        const CustomerModel meera =
            _f->addCustomer(QStringLiteral("Meera Iyer"), QStringLiteral("9800011111"), 4900, 5000);
        _f->addCustomer(QStringLiteral("Ravi Kumar"), QStringLiteral("9123400000"));
        openCounter();
        QCOMPARE(QApplication::focusWidget(), search());

        // Search and Enter on the only match: the batch selector, earliest true expiry first.
        type(QStringLiteral("croc"));
        QTest::keyClick(search(), Qt::Key_Return);
        BatchSelectorDialog* batches = shown<BatchSelectorDialog>(*_screen);
        QVERIFY(batches);
        // The search is cleared as soon as the selector opens, so the field is ready for the next
        // medicine once the dialogs close.
        QCOMPARE(search()->text(), QString());
        QCOMPARE(batches->model().batchAt(0).batchNumber, QStringLiteral("CR-OLD"));
        QCOMPARE(batches->model().batchAt(1).batchNumber, QStringLiteral("CR-DEC"));
        QCOMPARE(batches->model().batchAt(2).batchNumber, QStringLiteral("CR-JAN"));
        // Row 1 is preselected because row 0, CR-OLD, has expired. A plain Enter therefore sells
        // CR-DEC, the batch that expires soonest among those still good.
        QCOMPARE(batches->list()->currentIndex().row(), 1);
        // Focus moves through the event loop after the dialog is shown. QTRY_COMPARE keeps
        // processing events until it has arrived; a plain comparison could run too early and the
        // next key would go to the wrong widget.
        QTRY_COMPARE(QApplication::focusWidget(), batches->list());
        QTest::keyClick(batches->list(), Qt::Key_Return);

        // The unit step: Enter is the full strip.
        UnitChoiceDialog* units = shown<UnitChoiceDialog>(*_screen);
        QVERIFY(units);
        QCOMPARE(textOf(*units, "unitPackText"), QStringLiteral("Pack configuration: 15 tablets per strip"));
        QTRY_COMPARE(QApplication::focusWidget(), units->stripButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(_f->pos().items().size(), 1);
        QCOMPARE(_f->pos().items()[0].batch.batchNumber, QStringLiteral("CR-DEC"));
        QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Strip"));
        // Focus has to return to the search without a click, so that the next medicine can be
        // typed or scanned straight away.
        QTRY_COMPARE(QApplication::focusWidget(), search());

        // Quantity by the stepper, discount by its dialog.
        clickLinePart(0, &CartLineDelegate::Geometry::plus);
        // The line began at quantity 1, and one click on plus makes it 2.
        QCOMPARE(_f->pos().items()[0].quantity, 2);
        QTest::mouseClick(child<QPushButton>(*_screen, "posDiscountChip"), Qt::LeftButton);
        DiscountDialog* discount = shown<DiscountDialog>(*_screen);
        QVERIFY(discount);
        auto* percent = child<QLineEdit>(*discount, "discountPercent");
        QCOMPARE(percent->text(), QStringLiteral("0"));
        // The field opens with the current discount, here 0. Selecting it first makes the typed 10
        // replace that text and not join it.
        percent->selectAll();
        QTest::keyClicks(percent, QStringLiteral("10"));
        QTest::keyClick(percent, Qt::Key_Return);
        QCOMPARE(_f->pos().overallDiscountPercent(), 10.0);
        QCOMPARE(child<QPushButton>(*_screen, "posDiscountChip")->text(), QStringLiteral("10% Edit"));
        // 2 strips × 100.00 = 200.00; 10% of that is 20.00, which leaves 180.00 to pay.
        QCOMPARE(textOf(*_screen, "posSubtotal"), QStringLiteral("₹200.00"));
        QCOMPARE(textOf(*_screen, "posDiscount"), QStringLiteral("-₹20.00"));
        // 180.00 to pay, GST included: 180 × 12 / 112 = 19.29 of it is tax.
        QCOMPARE(textOf(*_screen, "posTax"), QStringLiteral("₹19.29"));
        QCOMPARE(textOf(*_screen, "posNetPayable"), QStringLiteral("₹180.00"));

        // The customer by a phone search.
        QTest::mouseClick(child<QPushButton>(*_screen, "posCustomerRow"), Qt::LeftButton);
        CustomerSelectDialog* customers = shown<CustomerSelectDialog>(*_screen);
        QVERIFY(customers);
        QTest::keyClicks(customers->searchField(), QStringLiteral("98000"));
        // 98000 occurs in 9800011111 but not in Ravi's 9123400000, so one customer remains and
        // Enter can take that one.
        QCOMPARE(customers->model().rowCount(), 1);
        QTest::keyClick(customers->searchField(), Qt::Key_Return);
        QCOMPARE(_f->pos().selectedCustomer()->id, meera.id);
        QCOMPARE(textOf(*_screen, "posCustomerName"), QStringLiteral("Meera Iyer"));
        QCOMPARE(textOf(*_screen, "posCustomerPhone"), QStringLiteral("9800011111"));

        // F4, credit by its key, the limit question, Enter completes.
        QTRY_COMPARE(QApplication::focusWidget(), search());
        QTest::keyClick(search(), Qt::Key_F4);
        PaymentDialog* payment = shown<PaymentDialog>(*_screen);
        QVERIFY(payment);
        // The dialog opens with the first payment mode focused. The number keys then choose a
        // mode, and 4 is credit.
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(*payment, "payMode1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
        QCOMPARE(_f->pos().paymentMode(), kCredit);
        std::optional<ConfirmDialog::Question> asked;
        // Installed before Return because the question is asked and answered while that key press
        // is being handled; asked is checked right after it with no waiting. Storing the question
        // lets its wording be checked once the handler has returned true.
        ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& q) {
            asked = q;
            return true;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(asked);
        QCOMPARE(asked->confirmText, QStringLiteral("Override Credit Limit"));

        SaleSuccessDialog* success = shown<SaleSuccessDialog>(*_screen);
        QVERIFY(success);
        // Moves the dialog to the end of its animation, so the test does not wait for it to play.
        success->setAnimationTime(SaleSuccessDialog::kAnimationMs);
        QCOMPARE(textOf(*success, "saleSuccessNumber"), QStringLiteral("Invoice #INV-2025-0001"));
        QCOMPARE(textOf(*success, "saleSuccessMode"), kCredit);
        QCOMPARE(textOf(*success, "saleSuccessTotal"), QStringLiteral("₹180.00"));
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(*success, "saleSuccessDone"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Closing the success dialog leaves the counter ready for the next customer: an empty
        // bill, the empty-cart view shown and focus in the search.
        QVERIFY(!success->isVisible());
        QVERIFY(_f->pos().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), search());
        QCOMPARE(child<QWidget>(*_screen, "posCartEmpty")->isVisible(), true);

        // What reached the store.
        const QList<Json> invoices = CounterFixture::rows("SELECT * FROM invoices");
        QCOMPARE(invoices.size(), 1);
        const Json& invoice = invoices[0];
        // The invoice id is read back because it is not known beforehand. It turns up again in the
        // ledger entry's id, in the queue's entity ids and in the id of the first queue row.
        const QString invoiceId = QString::fromStdString(str(invoice["id"]));
        QCOMPARE(str(invoice["invoice_number"]), std::string("INV-2025-0001"));
        QCOMPARE(str(invoice["customer_id"]), meera.id.toStdString());
        QCOMPARE(str(invoice["payment_mode"]), kCredit.toStdString());
        QCOMPARE(invoice["total_amount"].get<double>(), 180.0);
        // A credit sale takes no money now: nothing is paid and the full 180.00 is due. The
        // discount is stored as an amount, 20.00, and not as the 10 percent that was typed.
        QCOMPARE(invoice["paid_amount"].get<double>(), 0.0);
        QCOMPARE(invoice["due_amount"].get<double>(), 180.0);
        QCOMPARE(invoice["discount_amount"].get<double>(), 20.0);
        const QList<Json> items = CounterFixture::rows("SELECT * FROM invoice_items");
        QCOMPARE(items.size(), 1);
        QCOMPARE(str(items[0]["batch_id"]), _december.id.toStdString());
        QCOMPARE(items[0]["quantity"].get<int>(), 2);
        QCOMPARE(str(items[0]["unit"]), std::string("Strip"));
        // Reads the stock from the table by batch id, so a figure changed in memory alone would
        // not pass. It takes the first row, so the batch has to exist.
        const auto stock = [](const BatchModel& b) {
            return CounterFixture::rows("SELECT stock_quantity FROM batches WHERE id = ?",
                                        {b.id})[0]["stock_quantity"]
                .get<int>();
        };
        // 40 strips less the 2 sold is 38. January stays at 50, which shows that only the chosen
        // batch was drawn from.
        QCOMPARE(stock(_december), 38);
        QCOMPARE(stock(_january), 50);
        QCOMPARE(CounterFixture::rows("SELECT outstanding_balance FROM customers WHERE id = ?",
                                      {meera.id})[0]["outstanding_balance"]
                     .get<double>(),
                 5080.0);
        const QList<Json> ledger = CounterFixture::rows("SELECT * FROM ledger_entries");
        // One entry in all: the opening balance of 4900 given while seeding made none, so this one
        // belongs to the sale. Its balance_after has to equal the customer's new balance, 5080.
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(QString::fromStdString(str(ledger[0]["id"])), QStringLiteral("led-") + invoiceId);
        QCOMPARE(str(ledger[0]["transaction_type"]), std::string("debit"));
        QCOMPARE(ledger[0]["amount"].get<double>(), 180.0);
        QCOMPARE(ledger[0]["balance_after"].get<double>(), 5080.0);
        QCOMPARE(str(ledger[0]["notes"]), std::string("Bill #INV-2025-0001 (Credit Sale)"));
        // The sale's row, then the sold batch and the customer as they now stand, then the ledger
        // entry, so the cloud copy has the credit too.
        const QList<Json> queue = CounterFixture::rows("SELECT * FROM sync_queue ORDER BY rowid");
        QStringList queued;
        for (const Json& row : queue)
            queued << QString::fromStdString(str(row["entity_type"]) + " " + str(row["entity_id"]));
        // The whole list is compared, in the order the rows were inserted, so an extra, missing or
        // reordered entry fails. It also shows that seeding the medicine, batches and customers
        // queued nothing.
        QCOMPARE(queued,
                 QStringList({QStringLiteral("invoice ") + invoiceId, QStringLiteral("batch ") + _december.id,
                              QStringLiteral("customer ") + meera.id,
                              QStringLiteral("ledger_entry led-") + invoiceId}));
        QCOMPARE(QString::fromStdString(str(queue[0]["id"])), QStringLiteral("sync-inv-") + invoiceId);
        QCOMPARE(str(queue[0]["status"]), std::string("pending"));
        const Json payload = Json::parse(str(queue[0]["payload_json"]));
        QCOMPARE(payload["items"].size(), std::size_t(1));
        // Crocin was seeded without a schedule, so the payload must carry no "nrx" part at all,
        // not even an empty one.
        QVERIFY(!payload.contains("nrx"));

        // The sales history, opened from the counter, lists it.
        QTest::mouseClick(child<QToolButton>(*_screen, "posViewHistory"), Qt::LeftButton);
        // The history is an overlay laid over the counter with the real screen as its content, so
        // it is reached through OverlayScreen and then cast.
        OverlayScreen* page = OverlayScreen::top(_screen.get());
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Sales History"));
        auto* history = qobject_cast<SalesHistoryScreen*>(page->content());
        QVERIFY(history);
        // The history loads after it opens; counting rows before the loading has ended could find
        // an empty list.
        QTRY_VERIFY(!history->isLoading());
        QCOMPARE(history->model()->rowCount(), 1);
        QCOMPARE(history->model()->invoiceAt(0).invoiceNumber, QStringLiteral("INV-2025-0001"));
        QCOMPARE(history->model()->invoiceAt(0).items.size(), 1);
    }
    // With one batch there is nothing to choose, and a bottle with a pack size of 1 cannot be
    // split, so both the selector and the unit step are skipped. Crocin is seeded too, so the
    // later search for "c" has two matches.
    void enterOnASingleBatchSyrupAddsAtOnce() {
        const MedicineModel syrup =
            _f->addMedicine(QStringLiteral("Cofsils Syrup"), QStringLiteral("Bottle"), 1);
        _f->addBatch(syrup, QStringLiteral("CS-1"), QStringLiteral("11/2027"), 85, 10);
        seedCrocin();
        openCounter();
        type(QStringLiteral("cofs"));
        QTest::keyClick(search(), Qt::Key_Return);
        QCOMPARE(_f->pos().items().size(), 1);
        QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Bottle"));
        QCOMPARE(_f->pos().items()[0].quantity, 1);
        QCOMPARE(search()->text(), QString());
        // The inventory's query has to be cleared along with the field, or the product list would
        // stay filtered under an empty search box.
        QCOMPARE(_f->inventory().searchQuery(), QString());
        QVERIFY(!shown<QDialog>(*_screen));

        // With several matches Enter does nothing.
        type(QStringLiteral("c"));
        QTest::keyClick(search(), Qt::Key_Return);
        QVERIFY(!shown<QDialog>(*_screen));
        // The text stays, so the cashier can go on typing to narrow the matches.
        QCOMPARE(search()->text(), QStringLiteral("c"));
    }

    // A scanned code (the whole barcode, then Enter) of one medicine with one saleable batch puts a
    // strip on the bill at once, even where a longer code contains it; otherwise the usual steps.
    void scannedPackAddsAStripAtOnce_data() {
        QTest::addColumn<bool>("secondBatch");
        QTest::addColumn<bool>("secondExpired");
        QTest::addColumn<bool>("atOnce");
        // With a single batch the secondExpired column is not used. In the other rows it gives the
        // second batch an expiry of 01/25, past at the pinned date, or 06/27, still good; an
        // expired batch does not count as a choice.
        QTest::newRow("one batch") << false << false << true;
        QTest::newRow("one saleable and one expired") << true << true << true;
        QTest::newRow("two saleable batches: the selector") << true << false << false;
    }

    void scannedPackAddsAStripAtOnce() {
        QFETCH(bool, secondBatch);
        QFETCH(bool, secondExpired);
        QFETCH(bool, atOnce);
        // Filled by hand because the fixture's addMedicine is not given a barcode in these tests.
        // The unit is Tablet with 15 to a pack, yet the scan is expected to bill a Strip without
        // asking.
        MedicineModel dolo;
        dolo.name = QStringLiteral("Dolo 650");
        dolo.unit = QStringLiteral("Tablet");
        dolo.packSize = 15;
        dolo.barcode = QStringLiteral("8901234567890");
        store().insertRow(QStringLiteral("medicines"), dolo.toMap());
        MedicineModel longer;
        longer.name = QStringLiteral("Dolo 650 Family Pack");
        // The 13 digits of the first code followed by a 1. A search by part of the code finds both
        // medicines, and Enter with several matches does nothing, so the scan works only if an
        // exact code wins over a partial one.
        longer.barcode = QStringLiteral("89012345678901");
        store().insertRow(QStringLiteral("medicines"), longer.toMap());
        // The longer pack is in stock as well, so if it were taken by mistake the batch id check
        // below would show it.
        _f->addBatch(longer, QStringLiteral("FP-1"), QStringLiteral("11/27"), 300, 5);
        const BatchModel main = _f->addBatch(dolo, QStringLiteral("DL-1"), QStringLiteral("11/27"), 30, 50);
        if (secondBatch)
            _f->addBatch(dolo, QStringLiteral("DL-0"),
                         secondExpired ? QStringLiteral("01/25") : QStringLiteral("06/27"), 30, 10);
        openCounter();
        QLabel* badge = child<QLabel>(*_screen, "posScannerReady");
        QCOMPARE(badge->text(), QStringLiteral("Scanner Ready"));

        // The second scan has to raise the same line to 2 and not add another, which is why the
        // item count stays 1 while the quantity equals the scan number.
        for (int scan = 1; scan <= 2; ++scan) {
            type(QStringLiteral("8901234567890"));
            QTest::keyClick(search(), Qt::Key_Return);
            QCOMPARE(search()->text(), QString());
            if (!atOnce) {
                // Two batches can be sold, so the cashier has to choose. Until then nothing is on
                // the bill and the badge keeps its ready text. The open selector ends this row
                // after one scan.
                QVERIFY(shown<BatchSelectorDialog>(*_screen));
                QVERIFY(_f->pos().isEmpty());
                QCOMPARE(badge->text(), QStringLiteral("Scanner Ready"));
                return;
            }
            QVERIFY(!shown<QDialog>(*_screen));
            QCOMPARE(_f->pos().items().size(), 1);
            QCOMPARE(_f->pos().items()[0].batch.id, main.id);
            QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Strip"));
            QCOMPARE(_f->pos().items()[0].quantity, scan);
            QCOMPARE(badge->text(), QStringLiteral("Added: Dolo 650"));
            // The flash is exposed as a property, so it can be checked without looking at colours.
            QCOMPARE(badge->property("flashing").toBool(), true);
        }
    }

    // A category with "&" shows it on its chip (no shortcut letter made of it), and choosing it filters.
    void categoryChipShowsItsAmpersand() {
        MedicineModel syrup;
        syrup.name = QStringLiteral("Benadryl Syrup");
        syrup.category = QStringLiteral("Cough & Cold");
        // Stored before the counter opens, since the chips are made from the categories of the
        // loaded medicines.
        store().insertRow(QStringLiteral("medicines"), syrup.toMap());
        seedCrocin();
        openCounter();
        QPushButton* chip = nullptr;
        for (QPushButton* candidate :
             _screen->findChildren<QPushButton*>(QStringLiteral("posCategoryChip"))) {
            // The accessible name holds the category as it is, while the button text holds it with
            // the ampersand escaped, so the chip is found by the former.
            if (candidate->accessibleName() == QStringLiteral("Cough & Cold"))
                chip = candidate;
        }
        QVERIFY(chip);
        // In a button's text a single "&" marks the next character as a shortcut, and "&&" draws
        // one ampersand. The text must therefore give no mnemonic, and must read as the category
        // again once the doubling is undone.
        QVERIFY(QKeySequence::mnemonic(chip->text()).isEmpty());
        QCOMPARE(QString(chip->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                 QStringLiteral("Cough & Cold"));
        // The second click falls on a chip that is already chosen. It has to stay checked and keep
        // its filter, not switch off as a plain checkable button would.
        for (int pass = 0; pass < 2; ++pass) {
            QTest::mouseClick(chip, Qt::LeftButton);
            QCOMPARE(_f->inventory().selectedCategory(), QStringLiteral("Cough & Cold"));
            QVERIFY(chip->isChecked());
            QCOMPARE(_screen->productSide()->productList()->model()->rowCount(), 1);
        }

        // A screen reader's toggle on a chip filters exactly as a click does, the second time too.
        const auto chipNamed = [this](const QString& name) -> QPushButton* {
            for (QPushButton* candidate :
                 _screen->findChildren<QPushButton*>(QStringLiteral("posCategoryChip")))
                if (candidate->accessibleName() == name)
                    return candidate;
            return nullptr;
        };
        // Cough & Cold is selected when the loop starts, so going to All and back makes both
        // toggles real changes. All lists the syrup and Crocin, two rows; the category lists the
        // syrup alone.
        for (const QString& name : {QStringLiteral("All"), QStringLiteral("Cough & Cold")}) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chipNamed(name));
            QVERIFY(face && face->actionInterface());
            QVERIFY(
                face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCOMPARE(_f->inventory().selectedCategory(), name);
            QVERIFY(face->state().checked);
            QCOMPARE(_screen->productSide()->productList()->model()->rowCount(),
                     name == QLatin1String("All") ? 2 : 1);
        }
    }

    // A category changed on another screen reaches the counter's chips with the change notice, the
    // second change as well as the first, and the old chip goes with its last medicine.
    void chipsFollowACategoryChangedElsewhere() {
        seedCrocin();
        openCounter();
        // Reads the accessible names of the chips as they stand at each call, so it can be used
        // again inside QTRY_VERIFY while the chips are being changed.
        const auto chipNames = [this] {
            QStringList names;
            for (QPushButton* chip : _screen->findChildren<QPushButton*>(QStringLiteral("posCategoryChip")))
                names << chip->accessibleName();
            names.sort();
            return names;
        };
        // Crocin is the only medicine seeded, so moving it empties its old category. The change
        // goes through the store and not the inventory, as one made on another screen would.
        MedicineModel crocin = _f->inventory().medicines().first();
        const QString before = crocin.category;
        for (const char* category : {"Pain Relief", "Fever"}) {
            crocin.category = QString::fromLatin1(category);
            store().updateMedicine(crocin);
            // The change notice reaches the chips through the event loop, so the new chip is
            // waited for. The old one must already be gone once the new one is there.
            QTRY_VERIFY(chipNames().contains(QString::fromLatin1(category)));
            QVERIFY(!chipNames().contains(before));
        }
        // The variable before still holds the category from seeding, so the loop does not check
        // that the first new category went away with the second change. This line does.
        QVERIFY(!chipNames().contains(QStringLiteral("Pain Relief")));
    }

    // Walk-in after a customer with a consulting doctor: the bill and its invoice name no doctor.
    void walkInTakesTheCustomersDoctorAway() {
        CustomerModel meera;
        meera.name = QStringLiteral("Meera Iyer");
        meera.phone = QStringLiteral("9800011111");
        meera.doctorName = QStringLiteral("Dr. Rao");
        meera.address = QStringLiteral("12 Lake Road");
        // The row is written directly because the doctor and the address are not among the details
        // passed to addCustomer in these tests.
        store().insertRow(QStringLiteral("customers"), meera.toMap());
        seedCrocin();
        openCounter();
        // The second pass shows that choosing the customer again after a walk-in brings the doctor
        // and the address back, and that the next walk-in clears them again.
        for (int pass = 0; pass < 2; ++pass) {
            QTest::mouseClick(child<QPushButton>(*_screen, "posCustomerRow"), Qt::LeftButton);
            CustomerSelectDialog* customers = shown<CustomerSelectDialog>(*_screen);
            QTest::keyClicks(customers->searchField(), QStringLiteral("Meera"));
            QTest::keyClick(customers->searchField(), Qt::Key_Return);
            QCOMPARE(_f->pos().doctorName(), QStringLiteral("Dr. Rao"));
            QCOMPARE(_f->pos().patientAddress(), QStringLiteral("12 Lake Road"));

            QTest::mouseClick(child<QPushButton>(*_screen, "posCustomerRow"), Qt::LeftButton);
            customers = shown<CustomerSelectDialog>(*_screen);
            QTest::mouseClick(child<QPushButton>(*customers, "customerWalkIn"), Qt::LeftButton);
            QCOMPARE(textOf(*_screen, "posCustomerName"), QStringLiteral("Walk-in Customer"));
            QCOMPARE(_f->pos().doctorName(), QString());
            QCOMPARE(_f->pos().patientAddress(), QString());
        }
        // The item and the checkout go straight to the sale model; this test is about what the
        // bill carries, not how it is filled. No scheduled drug is involved, so no doctor is
        // needed.
        _f->pos().addItem(_crocin, _december);
        const InvoiceModel invoice = _f->pos().checkout();
        QCOMPARE(invoice.customerName, QStringLiteral("Walk-in Customer"));
        QVERIFY(!invoice.doctorName);
        // A walk-in's doctor has to be stored as NULL and not as an empty text.
        QVERIFY(CounterFixture::rows("SELECT doctor_name FROM invoices")[0]["doctor_name"].is_null());
    }

    // Crocin is seeded first but Cofsils comes first by name, so row 0 shows that the list is
    // sorted. Down leaves the search for row 0, the next Down reaches Crocin, and Enter there acts
    // as it does in the search.
    void arrowsAndEnterFromTheList() {
        seedCrocin();
        const MedicineModel syrup =
            _f->addMedicine(QStringLiteral("Cofsils Syrup"), QStringLiteral("Bottle"), 1);
        _f->addBatch(syrup, QStringLiteral("CS-1"), QStringLiteral("11/2027"), 85, 10);
        openCounter();
        // Sent to the window and not to the search field, which shows that F2 works as a shortcut
        // of the whole screen.
        QTest::keyClick(_screen.get(), Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), search());
        QTest::keyClick(search(), Qt::Key_Down);
        QListView* list = _screen->productSide()->productList();
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0); // Cofsils Syrup, by name
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return); // Crocin: three batches
        BatchSelectorDialog* batches = shown<BatchSelectorDialog>(*_screen);
        QVERIFY(batches);
        QTest::keyClick(batches->list(), Qt::Key_Escape);
        QVERIFY(!batches->isVisible());
        // Escape in the selector has to leave the bill as it was and give focus back to the
        // search.
        QVERIFY(_f->pos().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), search());
    }

    // One batch at 45.00 a pack. The loose price is the pack price divided by the pack size: 45 /
    // 10 = 4.50, 45 / 1 = 45.00, 45 / 4 = 11.25. A strip asks even with one tablet in it, and a
    // bottle asks once it holds more than one; the button reads "Full Strip" for the bottle too.
    void unitStep_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("tablet");
        QTest::newRow("strip of 10") << "Strip" << 10 << "Full Strip\n(₹45.00)"
                                     << "Loose Tablet\n(₹4.50/tab)";
        QTest::newRow("strip of 1 still asks") << "Strip" << 1 << "Full Strip\n(₹45.00)"
                                               << "Loose Tablet\n(₹45.00/tab)";
        QTest::newRow("a bottle of 4 can be split") << "Bottle" << 4 << "Full Strip\n(₹45.00)"
                                                    << "Loose Tablet\n(₹11.25/tab)";
    }

    void unitStep() {
        QFETCH(QString, unit);
        QFETCH(int, pack);
        QFETCH(QString, strip);
        QFETCH(QString, tablet);
        const MedicineModel m = _f->addMedicine(QStringLiteral("Dolo 650"), unit, pack);
        _f->addBatch(m, QStringLiteral("DL-1"), QStringLiteral("11/2027"), 45, 30);
        openCounter();
        type(QStringLiteral("dolo"));
        QTest::keyClick(search(), Qt::Key_Return);
        UnitChoiceDialog* units = shown<UnitChoiceDialog>(*_screen);
        QVERIFY(units);
        QCOMPARE(units->windowTitle(), QStringLiteral("Add Dolo 650 to Cart"));
        QCOMPARE(units->stripButton()->text(), strip);
        QCOMPARE(units->tabletButton()->text(), tablet);
        // T takes the loose tablet without touching a button. The key goes to the dialog itself,
        // so it has to work whichever button is focused.
        QTest::keyClick(units, Qt::Key_T);
        QCOMPARE(_f->pos().items().size(), 1);
        QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Tablet"));
    }

    // A line is identified by its unit as well as its batch: adding the same batch and unit raises
    // the quantity, while another unit opens a second line.
    void stripThenLooseGivesTwoLines() {
        seedCrocin();
        openCounter();
        // Walks the whole path for one Crocin. Enter in the selector takes the preselected CR-DEC,
        // so the three calls differ in the unit key alone.
        const auto addCrocin = [this](Qt::Key unitKey) {
            type(QStringLiteral("crocin"));
            QTest::keyClick(search(), Qt::Key_Return);
            BatchSelectorDialog* batches = shown<BatchSelectorDialog>(*_screen);
            QTest::keyClick(batches->list(), Qt::Key_Return);
            QTest::keyClick(shown<UnitChoiceDialog>(*_screen), unitKey);
        };
        addCrocin(Qt::Key_T);
        addCrocin(Qt::Key_T);
        QCOMPARE(_f->pos().items().size(), 1);
        QCOMPARE(_f->pos().items()[0].quantity, 2);
        addCrocin(Qt::Key_S);
        QCOMPARE(_f->pos().items().size(), 2);
        QCOMPARE(_f->pos().items()[1].unit, QStringLiteral("Strip"));

        // The chips read the units; tapping one switches it (2 tablets make 1 strip: merged lines stay
        // apart).
        QCOMPARE(CartLineDelegate::chipText(_f->pos().items()[0]), QStringLiteral("Loose Tab"));
        QCOMPARE(CartLineDelegate::chipText(_f->pos().items()[1]), QStringLiteral("Strip (15t)"));
        // 100.00 / 15 is 6.666…, shown as 6.67 a tablet.
        QCOMPARE(CartLineDelegate::detailText(_f->pos().items()[0]),
                 QStringLiteral("Batch: CR-DEC • ₹6.67/tablet"));
        clickLinePart(0, &CartLineDelegate::Geometry::chip);
        QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Strip"));
        // Two loose tablets become one strip and not two, so the switch does not carry the number
        // over. The bill now has two Strip lines of the same batch.
        QCOMPARE(_f->pos().items()[0].quantity, 1);

        // "−" on quantity 1 removes the line; the close button removes too.
        clickLinePart(0, &CartLineDelegate::Geometry::minus);
        // Removing the first line moves the other one up to row 0, which is why the next click
        // uses row 0 again.
        QCOMPARE(_f->pos().items().size(), 1);
        clickLinePart(0, &CartLineDelegate::Geometry::close);
        QVERIFY(_f->pos().isEmpty());
    }

    // The line's stepper, chip and remove button are painted: a screen reader hears their keys,
    // and the keys do what it hears.
    void cartLineKeys() {
        seedCrocin();
        openCounter();
        type(QStringLiteral("crocin"));
        QTest::keyClick(search(), Qt::Key_Return);
        QTest::keyClick(shown<BatchSelectorDialog>(*_screen)->list(), Qt::Key_Return);
        QTest::keyClick(shown<UnitChoiceDialog>(*_screen), Qt::Key_T);
        QCOMPARE(_f->pos().items().size(), 1);

        QListView* lines = _screen->cartStation()->lines();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines);
        // The list's first accessible child stands for the first cart line. Its description is how
        // a screen reader learns the keys that the rest of this test presses.
        QVERIFY(list && list->childCount() > 0);
        QCOMPARE(list->child(0)->text(QAccessible::Description),
                 QStringLiteral("Plus or minus changes the quantity, U switches strip and loose, "
                                "Delete removes the line."));

        lines->setFocus();
        // The keys act on the current line, so one has to be current before they are sent.
        lines->setCurrentIndex(lines->model()->index(0, 0));
        QTest::keyClick(lines, Qt::Key_Plus);
        QTest::keyClick(lines, Qt::Key_Plus);
        // The line began with one tablet and two presses of plus make it 3; minus then takes it to
        // 2. The U key switches to Strip as a click on the chip does.
        QCOMPARE(_f->pos().items()[0].quantity, 3);
        QTest::keyClick(lines, Qt::Key_Minus);
        QCOMPARE(_f->pos().items()[0].quantity, 2);
        QTest::keyClick(lines, Qt::Key_U);
        QCOMPARE(_f->pos().items()[0].unit, QStringLiteral("Strip"));
        QTest::keyClick(lines, Qt::Key_Delete);
        QVERIFY(_f->pos().isEmpty());
    }

    // Refuses in the first pass and accepts in the second. The refusal has to leave the bill
    // empty, which the single line at the end proves.
    void expiredBatchAsksFirst() {
        seedCrocin();
        openCounter();
        for (const bool sell : {false, true}) {
            type(QStringLiteral("crocin"));
            QTest::keyClick(search(), Qt::Key_Return);
            BatchSelectorDialog* batches = shown<BatchSelectorDialog>(*_screen);
            // The selector starts on row 1, the first batch that has not expired, so one Up
            // reaches CR-OLD.
            QTest::keyClick(batches->list(), Qt::Key_Up); // the expired batch at the top
            // Declared inside the loop so each pass starts with no question recorded; otherwise
            // the first pass's question would satisfy the check in the second.
            std::optional<ConfirmDialog::Question> asked;
            ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& q) {
                asked = q;
                return sell;
            });
            QTest::keyClick(batches->list(), Qt::Key_Return);
            QVERIFY(asked);
            QCOMPARE(asked->text,
                     QStringLiteral("This batch expired on 03/25. Expired medicine should not be sold. "
                                    "Sell it anyway?"));
            QCOMPARE(asked->cancelText, QStringLiteral("Cancel"));
            QCOMPARE(asked->confirmText, QStringLiteral("Sell Anyway"));
            UnitChoiceDialog* units = shown<UnitChoiceDialog>(*_screen);
            // The unit step follows only a yes. After a no there is no unit dialog, so there is
            // none to answer.
            QCOMPARE(units != nullptr, sell);
            if (units)
                QTest::keyClick(units, Qt::Key_S);
        }
        QCOMPARE(_f->pos().items().size(), 1);
        QCOMPARE(_f->pos().items()[0].batch.batchNumber, QStringLiteral("CR-OLD"));
    }

    // A batch priced above its MRP (bills used to add GST on top of it) never reaches the bill as it
    // is: the counter says so and offers the MRP; only a yes sells, at the MRP.
    void aboveMrpOffersTheMrp() {
        const MedicineModel syrup =
            _f->addMedicine(QStringLiteral("Zincovit Syrup"), QStringLiteral("Bottle"), 1);
        _f->addBatch(syrup, QStringLiteral("ZV-1"), QStringLiteral("11/2027"), 112, 10);
        // Sets the MRP in the table to 100 while the batch is priced at 112. It runs before the
        // counter opens, so the counter meets the batch in this state.
        DatabaseHelper::instance().database().exec(
            "UPDATE batches SET mrp = 100 WHERE batch_number = 'ZV-1'");
        openCounter();
        for (const bool sell : {false, true}) {
            type(QStringLiteral("zinco"));
            std::optional<ConfirmDialog::Question> asked;
            ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& q) {
                asked = q;
                return sell;
            });
            QTest::keyClick(search(), Qt::Key_Return);
            // Here the question is waited for with QTRY_VERIFY, so it may come a moment after the
            // Enter key has been handled.
            QTRY_VERIFY(asked);
            QVERIFY2(asked->text.contains(QStringLiteral("₹112.00, is above its MRP of ₹100.00")),
                     qPrintable(asked->text));
            QCOMPARE(asked->confirmText, QStringLiteral("Sell at MRP"));
            // Nothing is sold on a no and one bottle on a yes. The syrup has a single batch and a
            // pack size of 1, so no other step comes between the question and the bill.
            QCOMPARE(_f->pos().items().size(), sell ? 1 : 0);
        }
        // The line takes the MRP itself, 100.00 in place of 112.00, and the payable total agrees,
        // so no tax is added on top.
        QCOMPARE(_f->pos().items()[0].unitPrice, 100.0);
        QCOMPARE(textOf(*_screen, "posNetPayable"), QStringLiteral("₹100.00"));
    }

    // A screen reader hears the stock the row draws, opened-pack tablets included.
    void rowsSpeakTheirLooseTablets_data() {
        QTest::addColumn<int>("packs");
        QTest::addColumn<int>("tablets");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("batch");
        QTest::newRow("only an opened pack") << 0 << 7 << "Low: 0 + 7 tabs"
                                             << "Stock: 0 + 7 tabs,";
        QTest::newRow("one pack and a tablet") << 1 << 1 << "Low: 1 + 1 tabs"
                                               << "Stock: 1 + 1 tabs,";
        QTest::newRow("packs and tablets") << 20 << 9 << "20 + 9 tabs In Stock"
                                           << "Stock: 20 + 9 tabs,";
        QTest::newRow("whole packs") << 20 << 0 << "20 In Stock"
                                     << "Stock: 20,";
        QTest::newRow("nothing") << 0 << 0 << "Out of Stock"
                                 << "Stock: 0,";
    }

    void rowsSpeakTheirLooseTablets() {
        QFETCH(int, packs);
        QFETCH(int, tablets);
        QFETCH(QString, product);
        QFETCH(QString, batch);
        MedicineModel medicine;
        // The two list models are filled by hand and asked for their accessible text, so no window
        // is opened.
        medicine.name = QStringLiteral("Dolo 650");
        medicine.minStockAlert = 10;
        medicine.currentStock = packs;
        medicine.looseTablets = tablets;
        ProductListModel products;
        products.setMedicines({medicine});
        const QString spokenProduct = products.index(0).data(Qt::AccessibleTextRole).toString();
        // The stock has to be the last part of the spoken text. The leading comma ties the match
        // to a whole part, so "20 In Stock" would not match inside a larger number such as 120.
        QVERIFY2(spokenProduct.endsWith(QStringLiteral(", ") + product), qPrintable(spokenProduct));

        BatchModel stocked;
        stocked.batchNumber = QStringLiteral("B1");
        stocked.expiryDate = QStringLiteral("12/2027");
        stocked.stockQuantity = packs;
        stocked.looseTablets = tablets;
        BatchListModel batches;
        batches.setBatches({stocked});
        const QString spokenBatch = batches.index(0).data(Qt::AccessibleTextRole).toString();
        // The expected text ends with a comma, so "Stock: 20," cannot match a row that goes on
        // with " + 9 tabs".
        QVERIFY2(spokenBatch.contains(batch), qPrintable(spokenBatch));
    }

    // The four batches are passed in exactly the reverse of the expected order, so an untouched
    // list fails. The dates come in three forms, one with spaces around it, and still have to
    // compare as dates. An expiry that cannot be read goes last.
    void batchOrderFollowsTheTrueExpiry() {
        BatchModel a, b, c, d;
        a.batchNumber = QStringLiteral("unreadable");
        a.expiryDate = QStringLiteral("soon");
        b.batchNumber = QStringLiteral("jan26");
        b.expiryDate = QStringLiteral("01/26");
        c.batchNumber = QStringLiteral("dec25");
        c.expiryDate = QStringLiteral("2025-12-31");
        d.batchNumber = QStringLiteral("nov25");
        d.expiryDate = QStringLiteral(" 30/11/2025 ");
        QStringList order;
        for (const BatchModel& batch : BatchListModel::sortedByExpiry({a, b, c, d}))
            order << batch.batchNumber;
        QCOMPARE(order, QStringList({"nov25", "dec25", "jan26", "unreadable"}));
    }

    // A failed load of the customers is told, not only logged.
    void unreadableCustomersSayWhy() {
        // Dropped before opening, because the customers are loaded when the counter opens. The
        // medicines table stays, so the check inside openCounter still holds.
        DatabaseHelper::instance().database().exec("DROP TABLE customers");
        openCounter();
        // The helper returns an empty text when the error notice is as expected, and otherwise the
        // reason, which becomes the failure message.
        const QString problem = errorNoticeProblem(
            _screen.get(), QStringLiteral("Could not load the customers: "), QStringLiteral("customers"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void outOfStockAndEmptyCartNotices() {
        // Zyrtec gets no batch at all, so it has no stock. The search still finds it, and Enter
        // answers with a notice in place of a dialog.
        const MedicineModel none = _f->addMedicine(QStringLiteral("Zyrtec"), QStringLiteral("Strip"), 10);
        openCounter();
        type(QStringLiteral("zyr"));
        QTest::keyClick(search(), Qt::Key_Return);
        QVERIFY(BottomNotice::current(_screen.get()));
        QCOMPARE(BottomNotice::current(_screen.get())->text(),
                 QStringLiteral("Zyrtec is currently OUT OF STOCK."));
        QCOMPARE(BottomNotice::current(_screen.get())->kind(), BottomNotice::Kind::Error);
        QVERIFY(_f->pos().isEmpty());

        // The pay button is disabled on an empty bill, but the F4 key still responds: it replaces
        // the earlier notice with one that says why no payment starts.
        QTest::keyClick(search(), Qt::Key_F4);
        QCOMPARE(BottomNotice::current(_screen.get())->text(),
                 QStringLiteral("Cart is empty. Add medicines to bill."));
        QVERIFY(!shown<PaymentDialog>(*_screen));
        QVERIFY(!child<QPushButton>(*_screen, "posPay")->isEnabled());
        QVERIFY(!child<QPushButton>(*_screen, "posHoldCart")->isEnabled());
    }

    // The details are asked for twice: when the drug is added, where cancelling is allowed and
    // keeps the line, and again before payment, where cancelling stops it. With one batch there is
    // no selector, so the unit step comes straight after Enter.
    void scheduledDrugAsksForDetailsTwice() {
        const MedicineModel alpra =
            _f->addMedicine(QStringLiteral("Alprax 0.5"), QStringLiteral("Strip"), 10,
                            QStringLiteral("Schedule H1"), QStringLiteral("Alprazolam"));
        _f->addBatch(alpra, QStringLiteral("AL-1"), QStringLiteral("11/2027"), 60, 10);
        openCounter();
        type(QStringLiteral("alprax"));
        QTest::keyClick(search(), Qt::Key_Return);
        QTest::keyClick(shown<UnitChoiceDialog>(*_screen), Qt::Key_S);
        NrxComplianceDialog* nrx = shown<NrxComplianceDialog>(*_screen);
        QVERIFY(nrx);
        QTest::mouseClick(child<QPushButton>(*nrx, "nrxCancel"), Qt::LeftButton);
        QCOMPARE(_f->pos().items().size(), 1); // "Cancel Sale" removes nothing
        QVERIFY(child<QLabel>(*_screen, "posNrxBanner")->isVisible());
        QCOMPARE(textOf(*_screen, "posNrxBanner"),
                 QStringLiteral("Controlled Drug in Cart: Doctor & Patient KYC required on checkout."));

        // Paying asks again; cancelled, no payment dialog.
        QTRY_COMPARE(QApplication::focusWidget(), search());
        QTest::keyClick(search(), Qt::Key_F4);
        nrx = shown<NrxComplianceDialog>(*_screen);
        QVERIFY(nrx);
        QTest::mouseClick(child<QPushButton>(*nrx, "nrxCancel"), Qt::LeftButton);
        // Without the details the payment dialog must not open. The drug stays on the bill, so the
        // next F4 asks again.
        QVERIFY(!shown<PaymentDialog>(*_screen));

        // Confirmed, the payment dialog follows.
        QTest::keyClick(search(), Qt::Key_F4);
        nrx = shown<NrxComplianceDialog>(*_screen);
        // Name, registration number and address for the doctor, and name, age and address for the
        // patient, are filled in before verifying. The payment dialog then opens without another
        // key.
        child<QLineEdit>(*nrx, "nrxDoctorName")->setText(QStringLiteral("Dr. Rao"));
        child<QLineEdit>(*nrx, "nrxDoctorRegNo")->setText(QStringLiteral("MCI-1"));
        nrx->findChild<QPlainTextEdit*>(QStringLiteral("nrxDoctorAddress"))
            ->setPlainText(QStringLiteral("Rao Clinic"));
        child<QLineEdit>(*nrx, "nrxPatientName")->setText(QStringLiteral("Ravi"));
        child<QLineEdit>(*nrx, "nrxPatientAge")->setText(QStringLiteral("41"));
        nrx->findChild<QPlainTextEdit*>(QStringLiteral("nrxPatientAddress"))
            ->setPlainText(QStringLiteral("Pune"));
        QTest::mouseClick(child<QPushButton>(*nrx, "nrxVerify"), Qt::LeftButton);
        QVERIFY(shown<PaymentDialog>(*_screen));
    }

    void billDateShowsBackdated() {
        openCounter();
        QCOMPARE(textOf(*_screen, "posBillDate"), QStringLiteral("Bill Date: 15 Jun 2025"));
        QCOMPARE(textOf(*_screen, "posBillDateTag"), QStringLiteral("Today"));
        // The clock moves on after the screen has opened, so the check below can tell the time of
        // picking, 14:05:09, from the time of opening, 10:30.
        Clock::setNowForTesting(*DateTimeText::read(QStringLiteral("2025-06-15T14:05:09.123")));
        QTest::mouseClick(child<QToolButton>(*_screen, "posEditBillDate"), Qt::LeftButton);
        BillDateDialog* picker = shown<BillDateDialog>(*_screen);
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
        // Dates may run up to one year past the pinned today, 15 June 2025.
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2026, 6, 15));
        picker->calendar()->setSelectedDate(QDate(2025, 3, 3));
        QTest::mouseClick(child<QPushButton>(*picker, "billDateOk"), Qt::LeftButton);
        // The chosen day gets the current time of day, cut to whole seconds: 14:05:09.123 becomes
        // 14:05:09.
        QCOMPARE(_f->pos().billDate(), QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9)));
        QCOMPARE(textOf(*_screen, "posBillDate"), QStringLiteral("Bill Date: 03 Mar 2025"));
        QCOMPARE(textOf(*_screen, "posBillDateTag"), QStringLiteral("Backdated"));

        QTest::mouseClick(child<QToolButton>(*_screen, "posEditBillDate"), Qt::LeftButton);
        picker = shown<BillDateDialog>(*_screen);
        // Choosing the current day again has to take the "Backdated" tag away.
        picker->calendar()->setSelectedDate(QDate(2025, 6, 15));
        QTest::mouseClick(child<QPushButton>(*picker, "billDateOk"), Qt::LeftButton);
        QCOMPARE(textOf(*_screen, "posBillDateTag"), QStringLiteral("Today"));
    }

    void discountText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("above 100") << "150" << 100.0;
        QTest::newRow("a fraction") << "12.5" << 12.5;
    }

    void discountText() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        openCounter();
        // Starts from 5, so the "letters" row shows that unreadable text sets the discount to 0
        // and does not keep the old value. A number above 100 is brought down to 100.
        _f->pos().setOverallDiscount(5);
        QTest::mouseClick(child<QPushButton>(*_screen, "posDiscountChip"), Qt::LeftButton);
        DiscountDialog* dialog = shown<DiscountDialog>(*_screen);
        auto* percent = child<QLineEdit>(*dialog, "discountPercent");
        QCOMPARE(percent->text(), QStringLiteral("5"));
        percent->selectAll();
        QTest::keyClicks(percent, typed);
        QTest::mouseClick(child<QPushButton>(*dialog, "discountApply"), Qt::LeftButton);
        QCOMPARE(_f->pos().overallDiscountPercent(), stored);
    }

    void heldCartsAndClear() {
        seedCrocin();
        openCounter();
        // Adds straight to the sale model. Holding a cart empties the bill, so each pass has to
        // fill it again before the next hold.
        const auto fill = [this] { _f->pos().addItem(_crocin, _january); };
        for (int i = 0; i < 3; ++i) {
            fill();
            QTest::mouseClick(child<QPushButton>(*_screen, "posHoldCart"), Qt::LeftButton);
        }
        QCOMPARE(_f->pos().heldCarts().size(), 3);
        QCOMPARE(_f->pos().heldCarts()[2].name, QStringLiteral("Hold #3"));
        QCOMPARE(textOf(*_screen, "posHeldBadge"), QStringLiteral("3"));

        QTest::mouseClick(child<QToolButton>(*_screen, "posResumeHeld"), Qt::LeftButton);
        HeldCartsDialog* held = shown<HeldCartsDialog>(*_screen);
        QVERIFY(held);
        QCOMPARE(held->list()->count(), 3);
        QCOMPARE(held->list()->item(0)->text(), QStringLiteral("Hold #1"));
        // The time is that of the hold, taken from the clock pinned at 10:30.
        QCOMPARE(held->list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("1 item • 10:30 AM"));
        // The delete button is painted inside the row, so its rectangle comes from the dialog and
        // the click goes to the viewport. The other carts keep their names: after Hold #1 is gone,
        // Hold #2 is first.
        QTest::mouseClick(held->list()->viewport(), Qt::LeftButton, {}, held->deleteButtonRect(0).center());
        QCOMPARE(_f->pos().heldCarts().size(), 2);
        QCOMPARE(_f->pos().heldCarts()[0].name, QStringLiteral("Hold #2"));

        QTest::mouseClick(child<QToolButton>(*_screen, "posResumeHeld"), Qt::LeftButton);
        held = shown<HeldCartsDialog>(*_screen);
        QTest::keyClick(held->list(), Qt::Key_Return);
        // Return resumes the current cart. It leaves the held list, 2 down to 1, and its one item
        // is back on the bill.
        QCOMPARE(_f->pos().heldCarts().size(), 1);
        QCOMPARE(_f->pos().items().size(), 1);

        // F1 empties the bill without asking, and so does the clear button.
        QTRY_COMPARE(QApplication::focusWidget(), search());
        QTest::keyClick(search(), Qt::Key_F1);
        QVERIFY(_f->pos().isEmpty());
        // Clearing the bill leaves the held carts alone. The clear button hides while the bill is
        // empty, which is why the cart is filled again before it is clicked.
        QCOMPARE(_f->pos().heldCarts().size(), 1);
        QVERIFY(!child<QToolButton>(*_screen, "posClearCart")->isVisible());
        fill();
        QTest::mouseClick(child<QToolButton>(*_screen, "posClearCart"), Qt::LeftButton);
        QVERIFY(_f->pos().isEmpty());
    }

    void customerSearchAndNewCustomer() {
        // The three cover the edges of the search and the detail text. 98 stands at the start of
        // Anil's number, inside Bina's 7000098000 and nowhere in Chetan's. A balance of 0.01 is
        // shown as no due, while 250 is.
        _f->addCustomer(QStringLiteral("Anil"), QStringLiteral("9812345678"), 0.01);
        _f->addCustomer(QStringLiteral("Bina"), QStringLiteral("7000098000"), 250);
        _f->addCustomer(QStringLiteral("Chetan"), QStringLiteral("7000000001"));
        openCounter();
        QTRY_COMPARE(_f->customers().customers().size(), 3);
        QTest::mouseClick(child<QPushButton>(*_screen, "posCustomerRow"), Qt::LeftButton);
        CustomerSelectDialog* dialog = shown<CustomerSelectDialog>(*_screen);
        QCOMPARE(dialog->model().rowCount(), 3);
        QTest::keyClicks(dialog->searchField(), QStringLiteral("98"));
        QCOMPARE(dialog->model().rowCount(), 2);
        QCOMPARE(dialog->model().customerAt(0).name, QStringLiteral("Anil"));
        // The space after the number is part of the text when no due follows it.
        QCOMPARE(CustomerListModel::detailText(dialog->model().customerAt(0)),
                 QStringLiteral("Ph: 9812345678 "));
        QCOMPARE(CustomerListModel::detailText(dialog->model().customerAt(1)),
                 QStringLiteral("Ph: 7000098000 • Due: ₹250.00"));
        dialog->searchField()->clear();
        // The typed capitals have to find Chetan, so names match without regard to case.
        QTest::keyClicks(dialog->searchField(), QStringLiteral("CHE"));
        QCOMPARE(dialog->model().rowCount(), 1);

        QTest::mouseClick(child<QPushButton>(*dialog, "customerNew"), Qt::LeftButton);
        QWidget* add = nullptr;
        // The new dialog may appear a moment after the click, so the lookup is repeated on each
        // try, and the pointer is kept once the dialog is visible.
        QTRY_VERIFY((add = _screen->findChild<QWidget*>(QStringLiteral("newCustomerDialog"))) &&
                    add->isVisible());
        auto* save = child<QPushButton>(*add, "newCustomerSave");
        child<QLineEdit>(*add, "newCustomerName")->setText(QStringLiteral("Divya"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(add->isVisible()); // no phone: nothing happens
        // The spaces around the phone must not be stored. "lots" is no number, so the limit falls
        // back to 5000.
        child<QLineEdit>(*add, "newCustomerPhone")->setText(QStringLiteral(" 9000000009 "));
        child<QLineEdit>(*add, "newCustomerCreditLimit")->setText(QStringLiteral("lots"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!add->isVisible());
        QCOMPARE(_f->pos().selectedCustomer()->name, QStringLiteral("Divya"));
        const QList<Json> stored = CounterFixture::rows("SELECT * FROM customers WHERE name = 'Divya'");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(str(stored[0]["phone"]), std::string("9000000009"));
        QCOMPARE(stored[0]["credit_limit"].get<double>(), 5000.0);

        // Walk-in puts the bill back on no account.
        QTest::mouseClick(child<QPushButton>(*_screen, "posCustomerRow"), Qt::LeftButton);
        dialog = shown<CustomerSelectDialog>(*_screen);
        QTest::mouseClick(child<QPushButton>(*dialog, "customerWalkIn"), Qt::LeftButton);
        QVERIFY(!_f->pos().selectedCustomer());
        QCOMPARE(textOf(*_screen, "posCustomerPhone"),
                 QStringLiteral("Tap to select patient / khata account"));
    }

    // 27AAPFU0939F1ZV is the accepted value. The hyphen row still has 15 characters, so its
    // message is about the character and not the length. In the "state 39" row the state code is
    // what gets named. Spaces alone count as no GSTIN and are accepted.
    void newCustomerGstin_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // under the field; empty when taken
        QTest::addColumn<QString>("stored");  // after the first save (a refused one corrected); empty: none
        const QString corrected = QStringLiteral("27AAPFU0939F1ZV");
        QTest::newRow("lower case, spaces around") << " 27aapfu0939f1zv "
                                                   << "" << corrected;
        QTest::newRow("none") << "  "
                              << ""
                              << "";
        QTest::newRow("a character short") << "27AAPFU0939F1Z"
                                           << "A GSTIN has 15 characters" << corrected;
        QTest::newRow("a hyphen") << "27AAPFU-939F1ZV"
                                  << "A GSTIN has only letters and digits" << corrected;
        QTest::newRow("state 39") << "39AAPFU0939F1ZV"
                                  << "The GSTIN's state code 39 is not a state (01 to 38)" << corrected;
        QTest::newRow("check character mistyped")
            << "27AAPFU0939F1ZW"
            << "This GSTIN's last character does not match: check it for a typing mistake" << corrected;
    }

    // A business customer's GSTIN: checked under its field (nothing stored, nothing on the bill while
    // it is wrong), stored upper-cased, and printed for the bill's customer.
    void newCustomerGstin() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // The dialog needs just the sale and the customers, so it is built alone, without the
        // counter window.
        NewCustomerDialog dialog(_f->pos(), _f->customers());
        dialog.show();
        // Focus moves by Tab only in an active window, and the order from the address to the GSTIN
        // is checked with a real Tab press.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* gstin = child<QLineEdit>(dialog, "newCustomerGstin");
        QCOMPARE(gstin->accessibleName(), QStringLiteral("GSTIN (business customers)"));
        auto* address = child<QLineEdit>(dialog, "newCustomerAddress");
        address->setFocus();
        QTest::keyClick(address, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), gstin);
        child<QLineEdit>(dialog, "newCustomerName")->setText(QStringLiteral("Mehta Traders"));
        child<QLineEdit>(dialog, "newCustomerPhone")->setText(QStringLiteral("9000000001"));
        QTest::keyClicks(gstin, typed);
        auto* save = child<QPushButton>(dialog, "newCustomerSave");
        QTest::mouseClick(save, Qt::LeftButton);
        auto* error = child<QLabel>(dialog, "newCustomerGstinError");
        // A hidden label counts as no message, whatever text it still holds, so one comparison
        // covers the accepted and the refused rows.
        QCOMPARE(error->isVisible() ? error->text() : QString(), message);
        if (!message.isEmpty()) {
            QVERIFY(dialog.isVisible());
            // A refused GSTIN must leave no trace: the dialog stays open, no customer is stored
            // and none is put on the bill. After the correction the same dialog saves.
            QCOMPARE(CounterFixture::count("customers"), 0);
            QVERIFY(!_f->pos().selectedCustomer());
            gstin->clear();
            QTest::keyClicks(gstin, QStringLiteral("27AAPFU0939F1ZV"));
            QVERIFY(!error->isVisible()); // typing takes the message away
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
        const QList<Json> rows = CounterFixture::rows("SELECT gstin FROM customers");
        QCOMPARE(rows.size(), 1);
        // A customer without a GSTIN may have NULL in the column, so NULL is read as empty text
        // before comparing; str is called on a real string alone.
        QCOMPARE(rows[0]["gstin"].is_null() ? QString() : QString::fromStdString(str(rows[0]["gstin"])),
                 stored);
        QCOMPARE(_f->pos().selectedCustomer()->gstin.value_or(QString()), stored);
    }

    // A phone of two spaces counts as missing. Each row leaves out one of the two details, so the
    // other field must show no message.
    void newCustomerNeedsNameAndPhone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("nameMessage");
        QTest::addColumn<QString>("phoneMessage");
        QTest::newRow("no phone") << "Divya"
                                  << "  "
                                  << ""
                                  << "Phone number is required";
        QTest::newRow("no name") << ""
                                 << "9000000009"
                                 << "Customer name is required"
                                 << "";
    }

    // What is missing is said under its field; nothing is stored.
    void newCustomerNeedsNameAndPhone() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, nameMessage);
        QFETCH(QString, phoneMessage);
        NewCustomerDialog dialog(_f->pos(), _f->customers());
        dialog.show();
        child<QLineEdit>(dialog, "newCustomerName")->setText(name);
        child<QLineEdit>(dialog, "newCustomerPhone")->setText(phone);
        QTest::mouseClick(child<QPushButton>(dialog, "newCustomerSave"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // Gives the message a user can see: a hidden label yields an empty text.
        const auto shownText = [&](const char* label) {
            auto* error = child<QLabel>(dialog, label);
            return error->isVisible() ? error->text() : QString();
        };
        QCOMPARE(shownText("newCustomerNameError"), nameMessage);
        QCOMPARE(shownText("newCustomerPhoneError"), phoneMessage);
        QCOMPARE(CounterFixture::count("customers"), 0);
    }

    void newCustomerCreditLimit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("paise") << "7500.50" << 7500.5;
        QTest::newRow("infinite reads as the default") << "inf" << 5000.0;
        QTest::newRow("words read as the default") << "lots" << 5000.0;
    }

    // A limit that is no number, infinity among them, stores the default limit.
    void newCustomerCreditLimit() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        NewCustomerDialog dialog(_f->pos(), _f->customers());
        dialog.show();
        child<QLineEdit>(dialog, "newCustomerName")->setText(QStringLiteral("Divya"));
        child<QLineEdit>(dialog, "newCustomerPhone")->setText(QStringLiteral("9000000009"));
        child<QLineEdit>(dialog, "newCustomerCreditLimit")->setText(typed);
        QTest::mouseClick(child<QPushButton>(dialog, "newCustomerSave"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(CounterFixture::rows("SELECT credit_limit FROM customers")[0]["credit_limit"].get<double>(),
                 stored);
    }

    // A width of 1000 gives the narrow layout and 1100 the desktop one. In the narrow one the cart
    // station is hidden, and the bar stands in for it once the bill has an item.
    void narrowLayoutHasTheCartBar() {
        seedCrocin();
        openCounter(1000);
        QVERIFY(!_screen->isDesktopLayout());
        QVERIFY(!_screen->cartStation()->isVisible());
        QVERIFY(!_screen->mobileCartBar()->isVisible());
        _f->pos().addItem(_crocin, _january);
        _f->pos().addItem(_crocin, _january, QStringLiteral("Tablet"));
        _f->pos().updateQuantity(1, 4);
        QVERIFY(_screen->mobileCartBar()->isVisible());
        QCOMPARE(textOf(*_screen, "posMobileCount"), QStringLiteral("5 Items in Cart"));
        QCOMPARE(textOf(*_screen, "posMobileTotal"), QStringLiteral("₹127.00"));
        QTest::mouseClick(child<QPushButton>(*_screen, "posMobileCheckout"), Qt::LeftButton);
        QVERIFY(shown<PaymentDialog>(*_screen));

        _screen->resize(1100, 720);
        // The layout follows the resize through events, so it is waited for; the station and the
        // bar must then have changed places.
        QTRY_VERIFY(_screen->isDesktopLayout());
        QVERIFY(_screen->cartStation()->isVisible());
        QVERIFY(!_screen->mobileCartBar()->isVisible());

        // A short window packs the station tighter; the content stays.
        QVERIFY(!_screen->cartStation()->isCompact());
        _screen->resize(1280, 500);
        // Height alone decides this: at the same width of 1280, 500 packs the station tighter and
        // 720 does not. The total has to stay the same through the change.
        QTRY_VERIFY(_screen->cartStation()->isCompact());
        QCOMPARE(textOf(*_screen, "posNetPayable"), QStringLiteral("₹127.00"));
        _screen->resize(1280, 720);
        QTRY_VERIFY(!_screen->cartStation()->isCompact());
    }
    // A bill can be printed from two places: the success dialog after the sale is completed, or
    // the payment dialog directly, which completes the sale as well. Each pass makes its own sale
    // and has to end in the preview.
    void printBillOpensThePreview() {
        seedCrocin();
        openCounter();
        for (const char* button : {"saleSuccessPrint", "payPrintBill"}) {
            _f->pos().addItem(_crocin, _january);
            QTest::keyClick(search(), Qt::Key_F4);
            PaymentDialog* payment = shown<PaymentDialog>(*_screen);
            QVERIFY(payment);
            // Wrapping the pointer in a QByteArray compares the characters; comparing two const
            // char pointers would compare addresses.
            if (QByteArray(button) == "payPrintBill") {
                QTest::mouseClick(child<QPushButton>(*payment, button), Qt::LeftButton);
            } else {
                QTest::mouseClick(child<QPushButton>(*payment, "payDirectComplete"), Qt::LeftButton);
                SaleSuccessDialog* success = shown<SaleSuccessDialog>(*_screen);
                QVERIFY(success);
                QTest::mouseClick(child<QPushButton>(*success, button), Qt::LeftButton);
            }
            InvoicePreviewScreen* preview = shown<InvoicePreviewScreen>(*_screen);
            QVERIFY2(preview, button);
            QVERIFY(preview->isThermal());
            // The first 13 characters are "Invoice #INV-"; the year and the number after them
            // differ between the two passes.
            QCOMPARE(preview->windowTitle().left(13), QStringLiteral("Invoice #INV-"));
            preview->close();
            // The next pass sends F4 to the search, so focus has to be back there after the
            // preview closes.
            QTRY_COMPARE(QApplication::focusWidget(), search());
        }
        // Two sales and two invoices: opening the preview stored no extra one.
        QCOMPARE(CounterFixture::count("invoices"), 2);
    }
};

// Creates the QApplication the widgets need and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPosScreen)
#include "tst_pos_screen.moc"
