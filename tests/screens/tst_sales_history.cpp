/*
 * Puts sales into a store, through the counter's checkout or as invoice rows written directly,
 * then drives the sales history screen with keys and clicks and compares its rows, cards and
 * messages. Before each test a new context is built and the clock pinned; the test stores its rows
 * and then opens the screen on that context, which loads them as it is shown. Row checks mostly
 * read invoice numbers from the model in its own order, newest first, and totals are read from
 * cards found by object name. Afterwards the windows are closed and the screen destroyed before
 * the context they work on.
 */
#include "components/common/BottomNotice.h"
#include "components/common/MetricCard.h"
#include "components/common/OverlayScreen.h"
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/PosProvider.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "screens/pos/SalesHistoryDelegate.h"
#include "screens/pos/SalesHistoryModel.h"
#include "screens/pos/SalesHistoryScreen.h"
#include "support/NoticeChecks.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

// The sales history page over a real store: a sale made at the counter, the filters, the totals and
// the way back to a bill.

namespace {

// A stored invoice without going through the counter, for the filter tables.
InvoiceModel storedInvoice(const QString& number, const QDateTime& at, const QString& mode, double total,
                           double due = 0, const QString& customer = QStringLiteral("Walk-in Customer"),
                           const QString& phone = QString()) {
    // The paid amount is worked out from the other two: a total of 218.5 with 218.5 due is a bill
    // with nothing paid. The creation time decides the bill's place in the list and the day it is
    // filtered under.
    InvoiceModel invoice;
    invoice.invoiceNumber = number;
    invoice.customerName = customer;
    invoice.customerPhone = phone;
    invoice.paymentMode = mode;
    invoice.subtotal = total;
    invoice.totalAmount = total;
    invoice.paidAmount = total - due;
    invoice.dueAmount = due;
    invoice.createdAt = at;
    invoice.updatedAt = at;
    // Writes the invoice row alone, with the number given by the caller; no bill lines go in with
    // it.
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
    return invoice;
}

// A card that is not found gives a marker text, so the comparison fails with a readable value
// instead of a crash on a null pointer.
QString cardValue(QWidget* screen, const char* name) {
    auto* card = screen->findChild<MetricCard*>(QString::fromLatin1(name));
    return card ? card->value() : QStringLiteral("<no card>");
}

} // namespace

// Each private slot is run as a test, except init, cleanup and the slot ending in _data, which
// supplies the rows for the test of the same name.
class TestSalesHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aCounterSaleIsListed();
    void emptyStoreShowsItsMessage();
    void searchFindsNumberNameAndPhone_data();
    void searchFindsNumberNameAndPhone();
    void searchWaitsForAPauseInTyping();
    void creditFilterAndTotals();
    void dateFilterCoversTheWholeDay();
    void datePickerCancelChangesNothing();
    void onlyTheNewest200();
    void failedLoadKeepsTheList();
    void shellPageOffersTheCounter();
    void separatePageHasNoWayToTheCounter();
    void printButtonOpensThePreview();

private:
    // Left empty, the argument gives a screen with no way to the counter.
    SalesHistoryScreen* openScreen(std::function<void()> openPos = {});
    QStringList numbersShown() const;

    // Declared before the screen, so it is also destroyed after it if cleanup has not run.
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<SalesHistoryScreen> _screen;
};

void TestSalesHistory::init() {
    _fixture = std::make_unique<ScreenContext>();
    Clock::setNowForTesting(pinnedNow());
}

void TestSalesHistory::cleanup() {
    // A bill preview is a window of its own that the test does not own, so it is looked for among
    // the top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<InvoicePreviewScreen*>(window) || qobject_cast<SalesHistoryScreen*>(window))
            window->close();
    }
    _screen.reset();
    // Objects waiting for deleteLater are normally deleted by a running event loop. They are
    // deleted here by hand, while the context still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _fixture.reset();
}

// The rows are loaded by the time this returns, so the tests read the model without waiting. The
// fixed size gives the table and buttons real positions for mouse clicks.
SalesHistoryScreen* TestSalesHistory::openScreen(std::function<void()> openPos) {
    _screen = std::make_unique<SalesHistoryScreen>(_fixture->context(), std::move(openPos));
    _screen->resize(1280, 720);
    _screen->show();
    return _screen.get();
}

// Keeps the model's order, so comparing with a list checks the sorting as well as the contents.
QStringList TestSalesHistory::numbersShown() const {
    QStringList numbers;
    for (const InvoiceModel& invoice : _screen->model()->invoices())
        numbers << invoice.invoiceNumber;
    return numbers;
}

void TestSalesHistory::aCounterSaleIsListed() {
    MedicineModel medicine;
    medicine.name = QStringLiteral("Dolo 650");
    medicine.packSize = 15;
    store().insertMedicine(medicine);
    BatchModel batch;
    batch.medicineId = medicine.id;
    batch.batchNumber = QStringLiteral("DL1");
    batch.expiryDate = QStringLiteral("12/26");
    batch.saleRate = 30;
    batch.mrp = 32;
    batch.gstPercent = 12;
    batch.stockQuantity = 20;
    store().insertBatch(batch);
    CustomerModel customer;
    customer.name = QStringLiteral("Ravi Kumar");
    customer.phone = QStringLiteral("9876543210");
    customer.creditLimit = 5000;
    store().insertCustomer(customer);

    // Taken from the same context as the screen, so both work on one store.
    PosProvider& pos = _fixture->context().get<PosProvider>();
    // The same batch goes in twice, once in the default unit and once as a tablet. These stay two
    // lines of the bill, hence the "2 items" below.
    pos.addItem(medicine, batch);
    pos.addItem(medicine, batch, QStringLiteral("Tablet"));
    pos.selectCustomer(customer);
    pos.setPaymentMode(QStringLiteral("Credit (Khata)"));
    // The returned invoice supplies the expected number and total for the checks that follow.
    const InvoiceModel sale = pos.checkout();

    openScreen();
    QTableView* table = _screen->table();
    // The stack holds the table and the empty message; with one sale stored the table has to be in
    // front.
    QCOMPARE(_screen->findChild<QStackedWidget*>()->currentWidget(), table);
    SalesHistoryModel* model = _screen->model();
    QCOMPARE(model->rowCount(), 1);
    // Reads row 0, the one sale so far; the second-line role gives the smaller text under the main
    // one, such as the time under the date.
    auto cell = [model](int column, int role = Qt::DisplayRole) {
        return model->index(0, column).data(role).toString();
    };
    QCOMPARE(cell(SalesHistoryModel::DateColumn), QStringLiteral("14 Mar 2025"));
    QCOMPARE(cell(SalesHistoryModel::DateColumn, SalesHistoryModel::SecondLineRole),
             QStringLiteral("10:00 AM"));
    QCOMPARE(cell(SalesHistoryModel::NumberColumn), sale.invoiceNumber);
    QCOMPARE(cell(SalesHistoryModel::NumberColumn), QStringLiteral("INV-2025-0001"));
    QCOMPARE(cell(SalesHistoryModel::CustomerColumn), QStringLiteral("Ravi Kumar"));
    QCOMPARE(cell(SalesHistoryModel::CustomerColumn, SalesHistoryModel::SecondLineRole),
             QStringLiteral("9876543210"));
    QCOMPARE(cell(SalesHistoryModel::ModeColumn), QStringLiteral("Credit (Khata)"));
    QCOMPARE(cell(SalesHistoryModel::ItemsColumn), QStringLiteral("2 items"));
    // The total is printed without decimals and ".00" is added, so this expects a whole number of
    // rupees below 1,000, where no thousands comma is needed.
    QCOMPARE(cell(SalesHistoryModel::TotalColumn), QStringLiteral("₹%1.00").arg(sale.totalAmount, 0, 'f', 0));
    QCOMPARE(cell(SalesHistoryModel::PaidColumn), QStringLiteral("₹0.00"));
    // The due amount in the status is rounded to whole rupees, unlike the amounts in the columns.
    QCOMPARE(cell(SalesHistoryModel::StatusColumn),
             QStringLiteral("Due ₹") + QString::number(qRound(sale.totalAmount)));
    QCOMPARE(model->headerData(SalesHistoryModel::TotalColumn, Qt::Horizontal).toString(),
             QStringLiteral("Total (₹)"));
    QCOMPARE(cardValue(_screen.get(), "totalInvoicesCard"), QStringLiteral("1"));
    QCOMPARE(cardValue(_screen.get(), "totalReceivedCard"), QStringLiteral("₹0.00"));
    // Nothing was paid on the one sale, so the whole revenue is still due and the two cards must
    // agree.
    QCOMPARE(cardValue(_screen.get(), "pendingDueCard"), cardValue(_screen.get(), "totalRevenueCard"));

    // Coming back to the page after another sale lists that one too.
    _screen->hide();
    pos.addItem(medicine, batch);
    pos.setPaymentMode(QStringLiteral("Cash"));
    pos.checkout();
    // The hidden page does not take up the new sale by itself; being shown again is what reloads
    // it.
    QCOMPARE(model->rowCount(), 1);
    _screen->show();
    QStringList shown = numbersShown();
    // Both sales carry the same pinned time, so newest first does not settle which leads; sorting
    // the numbers makes the check independent of that.
    shown.sort();
    QCOMPARE(shown, QStringList({QStringLiteral("INV-2025-0001"), QStringLiteral("INV-2025-0002")}));
    QCOMPARE(cardValue(_screen.get(), "totalInvoicesCard"), QStringLiteral("2"));
}

void TestSalesHistory::emptyStoreShowsItsMessage() {
    openScreen();
    // The store has no invoices, so the stack shows the message page in place of the table.
    QWidget* shown = _screen->findChild<QStackedWidget*>()->currentWidget();
    QCOMPARE(shown->objectName(), QStringLiteral("historyEmpty"));
    // The comparison is exact: the page may hold these two labels and no others, in this order.
    QStringList texts;
    for (QLabel* label : shown->findChildren<QLabel*>())
        texts << label->text();
    QCOMPARE(texts,
             QStringList({QStringLiteral("No sales invoices found"),
                          QStringLiteral("Invoices generated in the Sales POS terminal will appear here "
                                         "automatically.")}));
    // With nothing to add up the cards show zero, not a blank.
    QCOMPARE(cardValue(_screen.get(), "totalInvoicesCard"), QStringLiteral("0"));
    QCOMPARE(cardValue(_screen.get(), "totalRevenueCard"), QStringLiteral("₹0.00"));
}

void TestSalesHistory::searchFindsNumberNameAndPhone_data() {
    // The column names are looked up by text in the test, so they must match the names used there.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("number part") << "0042" << QStringList{QStringLiteral("INV-2025-0042")};
    // The other two bills are for a walk-in customer without a phone, so a name or phone search
    // can match just the third.
    QTest::newRow("name, any case") << "sharma" << QStringList{QStringLiteral("INV-2025-0043")};
    QTest::newRow("phone part") << "98450" << QStringList{QStringLiteral("INV-2025-0043")};
    QTest::newRow("spaces around") << "  0041 " << QStringList{QStringLiteral("INV-2025-0041")};
    // The typed sign is looked for as a plain character. Taken as an SQL wildcard it would match
    // all three bills.
    QTest::newRow("like wildcard typed") << "%" << QStringList{};
    // An empty search is no filter: all three come back, newest first.
    QTest::newRow("nothing typed") << ""
                                   << QStringList{QStringLiteral("INV-2025-0043"),
                                                  QStringLiteral("INV-2025-0042"),
                                                  QStringLiteral("INV-2025-0041")};
}

void TestSalesHistory::searchFindsNumberNameAndPhone() {
    QFETCH(QString, typed);
    storedInvoice(QStringLiteral("INV-2025-0041"), pinnedNow().addDays(-2), QStringLiteral("Cash"), 100);
    storedInvoice(QStringLiteral("INV-2025-0042"), pinnedNow().addDays(-1), QStringLiteral("UPI / QR"), 200);
    storedInvoice(QStringLiteral("INV-2025-0043"), pinnedNow(), QStringLiteral("Cash"), 300, 0,
                  QStringLiteral("Anita Sharma"), QStringLiteral("9845012345"));
    openScreen();
    auto* search = _screen->findChild<QLineEdit*>(QStringLiteral("historySearch"));
    // An empty text sends no keys, so in that row the Enter below is the sole input.
    QTest::keyClicks(search, typed);
    QTest::keyClick(search, Qt::Key_Return); // Enter does not wait for the pause in typing
    QVERIFY(!_screen->isSearchPending());
    // Compares with the "found" column of the current data row, so that column is not fetched
    // above.
    QTEST(numbersShown(), "found");
}

// Typing waits for a pause before the store is asked; each keystroke only restarts the wait.
void TestSalesHistory::searchWaitsForAPauseInTyping() {
    storedInvoice(QStringLiteral("INV-2025-0041"), pinnedNow().addDays(-2), QStringLiteral("Cash"), 100);
    storedInvoice(QStringLiteral("INV-2025-0043"), pinnedNow(), QStringLiteral("Cash"), 300, 0,
                  QStringLiteral("Anita Sharma"), QStringLiteral("9845012345"));
    openScreen();
    const QStringList all{QStringLiteral("INV-2025-0043"), QStringLiteral("INV-2025-0041")};
    QCOMPARE(numbersShown(), all);
    auto* search = _screen->findChild<QLineEdit*>(QStringLiteral("historySearch"));
    // The second pass shows that clearing the field leaves the wait usable: typing starts it again
    // and the filter works as before.
    for (int pass = 0; pass < 2; ++pass) {
        QTest::keyClicks(search, QStringLiteral("shar"));
        QVERIFY(_screen->isSearchPending());
        QCOMPARE(numbersShown(), all); // nothing asked yet
        // Polls until the pause has run out and the search has been made; eight times the pause
        // leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(numbersShown(), QStringList{QStringLiteral("INV-2025-0043")},
                                  SalesHistoryScreen::kSearchPauseMs * 8);
        QVERIFY(!_screen->isSearchPending());
        // Emptying the field shows everything again at once.
        search->clear();
        // Clearing also ends the wait, so no late search can change the list afterwards.
        QVERIFY(!_screen->isSearchPending());
        QCOMPARE(numbersShown(), all);
    }
}

// One cash bill of 500 and two unpaid credit bills: revenue is 500 + 218.50 + 1,000 = 1,718.50,
// received is 500 and due is 1,218.50. The times are 100 seconds apart, so the order of the rows
// is certain.
void TestSalesHistory::creditFilterAndTotals() {
    storedInvoice(QStringLiteral("INV-2025-0001"), pinnedNow().addSecs(-300), QStringLiteral("Cash"), 500);
    storedInvoice(QStringLiteral("INV-2025-0002"), pinnedNow().addSecs(-200),
                  QStringLiteral("Credit (Khata)"), 218.5, 218.5);
    storedInvoice(QStringLiteral("INV-2025-0003"), pinnedNow().addSecs(-100),
                  QStringLiteral("Credit (Khata)"), 1000, 1000);
    openScreen();
    QCOMPARE(cardValue(_screen.get(), "totalInvoicesCard"), QStringLiteral("3"));
    QCOMPARE(cardValue(_screen.get(), "totalRevenueCard"), QStringLiteral("₹1,718.50"));
    QCOMPARE(cardValue(_screen.get(), "totalReceivedCard"), QStringLiteral("₹500.00"));
    QCOMPARE(cardValue(_screen.get(), "pendingDueCard"), QStringLiteral("₹1,218.50"));

    QComboBox* mode = _screen->findChild<QComboBox*>(QStringLiteral("paymentModeFilter"));
    QCOMPARE(mode->count(), 5);
    mode->setFocus();
    // Steps down with the keyboard, as a user would, until the credit entry is current, so the
    // test need not know how many entries lie before it.
    while (mode->currentText() != QStringLiteral("Credit (Khata)"))
        QTest::keyClick(mode, Qt::Key_Down);
    QCOMPARE(numbersShown(), QStringList({QStringLiteral("INV-2025-0003"), QStringLiteral("INV-2025-0002")}));
    // Row 1 is the older credit bill; its 218.50 is rounded up to 219 here, while the card keeps
    // the paise.
    QCOMPARE(_screen->model()->index(1, SalesHistoryModel::StatusColumn).data().toString(),
             QStringLiteral("Due ₹219"));
    QCOMPARE(_screen->model()
                 ->index(1, SalesHistoryModel::StatusColumn)
                 .data(SalesHistoryModel::IsDueRole)
                 .toBool(),
             true);
    // The cards follow the filter. The cash bill's 500 drops out of the received total, and the
    // due total stays because both credit bills are still listed.
    QCOMPARE(cardValue(_screen.get(), "totalReceivedCard"), QStringLiteral("₹0.00"));
    QCOMPARE(cardValue(_screen.get(), "pendingDueCard"), QStringLiteral("₹1,218.50"));

    // Cash stands three entries above credit.
    QTest::keyClick(mode, Qt::Key_Up);
    QTest::keyClick(mode, Qt::Key_Up);
    QTest::keyClick(mode, Qt::Key_Up);
    QCOMPARE(mode->currentText(), QStringLiteral("Cash"));
    QCOMPARE(numbersShown(), QStringList({QStringLiteral("INV-2025-0001")}));
    QCOMPARE(_screen->model()->index(0, SalesHistoryModel::StatusColumn).data().toString(),
             QStringLiteral("Paid"));
}

void TestSalesHistory::dateFilterCoversTheWholeDay() {
    const QDate march3(2025, 3, 3);
    // The four bills sit on the edges of 3 March: a millisecond before it, its first moment, its
    // last half second and the first moment of the next day. The third would be lost if the day
    // were taken to end at 23:59:59 exactly.
    storedInvoice(QStringLiteral("INV-2025-0001"), QDateTime(march3.addDays(-1), QTime(23, 59, 59, 999)),
                  QStringLiteral("Cash"), 10);
    storedInvoice(QStringLiteral("INV-2025-0002"), QDateTime(march3, QTime(0, 0)), QStringLiteral("Cash"),
                  20);
    // Backdated bills carry the chosen day.
    storedInvoice(QStringLiteral("INV-2025-0003"), QDateTime(march3, QTime(23, 59, 59, 500)),
                  QStringLiteral("Cash"), 30);
    storedInvoice(QStringLiteral("INV-2025-0004"), QDateTime(march3.addDays(1), QTime(0, 0)),
                  QStringLiteral("Cash"), 40);
    openScreen();
    auto* dateButton = _screen->findChild<QPushButton*>(QStringLiteral("dateFilterButton"));
    auto* clear = _screen->findChild<QToolButton*>(QStringLiteral("clearDateButton"));
    QCOMPARE(dateButton->text(), QStringLiteral("Filter by Date"));
    // There is no date to clear yet, so the clear button is hidden.
    QVERIFY(!clear->isVisible());

    // The click returns while the dialog is open, which lets the test work in it; a dialog run
    // with exec would hold the test here.
    QTest::mouseClick(dateButton, Qt::LeftButton);
    auto* dialog = _screen->findChild<QDialog*>(QStringLiteral("historyDateDialog"));
    QVERIFY(dialog && dialog->isVisible());
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    // With no filter set the calendar opens on the pinned day, and its last day is 365 days later,
    // 14 March 2026.
    QCOMPARE(calendar->selectedDate(), pinnedNow().date());
    QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
    QCOMPARE(calendar->maximumDate(), pinnedNow().date().addDays(365));
    calendar->setSelectedDate(march3);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(_screen->dateFilter(), std::optional<QDate>(march3));
    // The two bills inside the day remain, and the two just outside it are gone.
    QCOMPARE(numbersShown(), QStringList({QStringLiteral("INV-2025-0003"), QStringLiteral("INV-2025-0002")}));
    QCOMPARE(dateButton->text(), QStringLiteral("03 Mar 2025"));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->toolTip(), QStringLiteral("Clear Date Filter"));

    // Clearing brings back all four bills and the button's first text.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(_screen->dateFilter(), std::nullopt);
    QCOMPARE(numbersShown().size(), 4);
    QCOMPARE(dateButton->text(), QStringLiteral("Filter by Date"));
}

void TestSalesHistory::datePickerCancelChangesNothing() {
    storedInvoice(QStringLiteral("INV-2025-0001"), pinnedNow(), QStringLiteral("Cash"), 10);
    openScreen();
    // Set beforehand so that Cancel has a filter to keep. It is the pinned day, so the one bill is
    // listed.
    _screen->setDateFilter(QDate(2025, 3, 14));
    QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("dateFilterButton")), Qt::LeftButton);
    auto* dialog = _screen->findChild<QDialog*>(QStringLiteral("historyDateDialog"));
    QVERIFY(dialog);
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 14));
    // Had this choice been applied in spite of Cancel, the filter would be 1 January and the list
    // would be empty.
    calendar->setSelectedDate(QDate(2025, 1, 1));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(_screen->dateFilter(), std::optional<QDate>(QDate(2025, 3, 14)));
    QCOMPARE(numbersShown(), QStringList({QStringLiteral("INV-2025-0001")}));
}

void TestSalesHistory::onlyTheNewest200() {
    // Bill i is stored at i - 300 seconds from the pinned time, so a higher number is a newer
    // bill. The newest 200 of 205 run from 0205 down to 0006.
    for (int i = 1; i <= 205; ++i)
        storedInvoice(QStringLiteral("INV-2025-%1").arg(i, 4, 10, QLatin1Char('0')),
                      pinnedNow().addSecs(i - 300), QStringLiteral("Cash"), 10);
    openScreen();
    QCOMPARE(_screen->model()->rowCount(), 200);
    QCOMPARE(numbersShown().first(), QStringLiteral("INV-2025-0205"));
    QCOMPARE(numbersShown().last(), QStringLiteral("INV-2025-0006"));
    // The cards count the rows listed and not the whole store: 200 bills of 10 make 2,000, where
    // all 205 would make 2,050.
    QCOMPARE(cardValue(_screen.get(), "totalInvoicesCard"), QStringLiteral("200"));
    QCOMPARE(cardValue(_screen.get(), "totalRevenueCard"), QStringLiteral("₹2,000.00"));
}

void TestSalesHistory::failedLoadKeepsTheList() {
    storedInvoice(QStringLiteral("INV-2025-0001"), pinnedNow(), QStringLiteral("Cash"), 10);
    openScreen();
    QCOMPARE(_screen->model()->rowCount(), 1);
    // Dropped after the first load has worked, so the list has a row to keep when the refresh
    // fails.
    store().database().exec("DROP TABLE invoice_items");
    QTest::mouseClick(_screen->findChild<QToolButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    // A failed load must also end the loading state.
    QVERIFY(!_screen->isLoading());
    QCOMPARE(numbersShown(), QStringList({QStringLiteral("INV-2025-0001")}));
    // The table stays in front; the empty message would suggest that there are no sales.
    QCOMPARE(_screen->findChild<QStackedWidget*>()->currentWidget(), _screen->table());
    // The user is told, in the screen's words followed by the store's.
    const QString problem = errorNoticeProblem(
        _screen.get(), QStringLiteral("Could not load the sales history: "), QStringLiteral("invoice_items"));
    // The helper gives an empty text when the notice is as expected; otherwise its text tells what
    // is wrong.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSalesHistory::shellPageOffersTheCounter() {
    int opened = 0;
    // The handler counts its calls, so the button and the F1 key can each be seen to call it once.
    openScreen([&opened] { ++opened; });
    auto* button = _screen->findChild<QPushButton*>(QStringLiteral("openPosButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Open POS Terminal (F1)"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, 1);
    // Qt passes a shortcut to the active window, so the window is activated and waited for before
    // F1 is pressed.
    _screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
    // The focus is put in the search field to show that F1 works while the user is typing there.
    _screen->findChild<QLineEdit*>(QStringLiteral("historySearch"))->setFocus();
    QTest::keyClick(_screen->findChild<QLineEdit*>(QStringLiteral("historySearch")), Qt::Key_F1);
    QCOMPARE(opened, 2);
}

void TestSalesHistory::separatePageHasNoWayToTheCounter() {
    storedInvoice(QStringLiteral("INV-2025-0001"), pinnedNow(), QStringLiteral("Cash"), 10);
    // The page opens over this plain widget, which stands in for the screen it is called from.
    QWidget anchor;
    anchor.resize(1000, 700);
    anchor.show();
    auto* page = qobject_cast<OverlayScreen*>(SalesHistoryScreen::openAsPage(_fixture->context(), &anchor));
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Sales History"));
    // The history screen is the content of the overlay, so it is reached through the page; the
    // fixture's own screen pointer stays empty in this test.
    auto* history = qobject_cast<SalesHistoryScreen*>(page->content());
    QVERIFY(history);
    QVERIFY(history->isVisible());
    QCOMPARE(history->model()->rowCount(), 1);
    // No handler for the counter is passed in, so the button is not made at all.
    QVERIFY(!history->findChild<QPushButton*>(QStringLiteral("openPosButton")));
    // This pointer turns null when the page is deleted. The wait below allows for a deletion that
    // happens later, in the event loop.
    QPointer<OverlayScreen> guard(page);
    page->closeScreen();
    QTRY_VERIFY(guard.isNull());
}

void TestSalesHistory::printButtonOpensThePreview() {
    storedInvoice(QStringLiteral("INV-2025-0001"), pinnedNow().addSecs(-60), QStringLiteral("Cash"), 10);
    storedInvoice(QStringLiteral("INV-2025-0002"), pinnedNow(), QStringLiteral("Cash"), 20);
    openScreen();
    QTableView* table = _screen->table();
    // Row 1 is the older bill, 0001. Using it and not the first row shows that the click opens the
    // bill of its own row.
    const QModelIndex action = _screen->model()->index(1, SalesHistoryModel::ActionColumn);
    QCOMPARE(action.data(Qt::ToolTipRole).toString(), QStringLiteral("Reprint / Preview Bill"));
    // A cell outside the visible part of the table could not be clicked, so it is scrolled into
    // view before its position is read.
    table->scrollTo(action);
    const QRect cell = table->visualRect(action);
    // The button is painted by the delegate and is no widget, so the click goes to the table's
    // viewport at the middle of the rectangle the delegate works out for that cell.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RowButtonDelegate::buttonRect(cell).center());

    InvoicePreviewScreen* preview = nullptr;
    // The preview opens as a separate window, so it is picked out by type from the top-level
    // windows, and it must be visible.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<InvoicePreviewScreen*>(window);
            candidate && candidate->isVisible())
            preview = candidate;
    }
    QVERIFY(preview);
    // The preview starts in the thermal layout and already has a document to show.
    QVERIFY(preview->isThermal());
    QVERIFY(!preview->document().isEmpty());
    // The bill number may stand in the window title or in a label; either is enough to show that
    // the right bill was opened.
    bool titled = preview->windowTitle().contains(QStringLiteral("INV-2025-0001"));
    for (QLabel* label : preview->findChildren<QLabel*>())
        titled = titled || label->text().contains(QStringLiteral("INV-2025-0001"));
    QVERIFY(titled);
}

// Supplies main with an application object. The generated source is included after it because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSalesHistory)
#include "tst_sales_history.moc"
