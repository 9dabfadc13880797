// The accounts page driven through its widgets over a real store: collecting dues, paying a supplier
// with its voucher, the day book's figures and the expenses.
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/KhataStatementShare.h"
#include "components/common/MetricCard.h"
#include "components/dialogs/CollectDuesDialog.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/PaySupplierDialog.h"
#include "components/dialogs/SupplierPaymentReceiptDialog.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/ledger/AccountList.h"
#include "screens/ledger/AccountRowDelegate.h"
#include "screens/ledger/DaybookTab.h"
#include "screens/ledger/ExpenseDialog.h"
#include "screens/ledger/ExpensesTab.h"
#include "screens/ledger/KhataTab.h"
#include "screens/ledger/LedgerDashboardScreen.h"
#include "screens/ledger/PayablesTab.h"
#include "support/PdfReader.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Converts a JSON string to a QString. The value must really hold a string: nlohmann's
// get<std::string>() throws on a null or a number.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Writes the customer straight to the store, past the providers, so the tests call it before
// openScreen(). The phone depends only on the length of the id: "c-1" has 3 characters, 3 * 1111 =
// 3333, giving 982203333. Ids of equal length therefore share one number, and a test can't tell
// customers apart by phone. The default limit of 5000 is what the utilization percentages are
// worked out from.
CustomerModel addCustomer(const QString& id, const QString& name, double balance, double limit = 5000) {
    CustomerModel customer;
    customer.id = id;
    customer.name = name;
    customer.phone = QStringLiteral("98220%1").arg(id.size() * 1111);
    customer.outstandingBalance = balance;
    customer.creditLimit = limit;
    store().insertRow(QStringLiteral("customers"), customer.toMap());
    return customer;
}

// Like addCustomer(), this goes straight to the store before the screen opens. The phone and GSTIN
// are the same for each supplier, so only the id and the name tell two of them apart.
SupplierModel addSupplier(const QString& id, const QString& name, double balance) {
    SupplierModel supplier;
    supplier.id = id;
    supplier.name = name;
    supplier.phone = QStringLiteral("0224000000");
    supplier.gstin = QStringLiteral("27AAACS1234F1Z5");
    supplier.outstandingBalance = balance;
    store().insertRow(QStringLiteral("suppliers"), supplier.toMap());
    return supplier;
}

// A counter sale on the pinned day, paid in full unless it went on credit.
void addSale(const QString& id, const QString& mode, double total) {
    InvoiceModel invoice;
    invoice.id = id;
    invoice.invoiceNumber = QStringLiteral("INV-2025-") + id;
    invoice.totalAmount = total;
    invoice.paymentMode = mode;
    // The mode is compared letter for letter. Any other spelling counts as a paid sale, with the
    // full total in paidAmount and nothing in dueAmount.
    const bool credit = mode == QLatin1String("Credit (Khata)");
    invoice.paidAmount = credit ? 0 : total;
    invoice.dueAmount = credit ? total : 0;
    // An hour before the pinned time keeps the sale in the past but still on the same day. That
    // holds only while the pinned time is 01:00 or later; an earlier one would push the sale into
    // the previous day and out of today's figures.
    invoice.createdAt = invoice.updatedAt = pinnedNow().addSecs(-3600);
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
}

// Reads the balance from the stored row, not from a provider's list, so a check made with it
// proves the change was written and not just shown.
double balanceOf(const char* table, const QString& id) {
    return store().rowById(QString::fromLatin1(table), id)["outstanding_balance"].get<double>();
}

} // namespace

// Qt Test runs the private slots one by one, with init() before and cleanup() after each, so no
// test sees another's rows. The fixture exists from init() on, but _screen stays null until the
// test calls openScreen(), which leaves room to fill the store first.
class TestLedgerDashboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void collectAndPayThroughTheWidgets();
    void doubleClickedConfirmRecordsOnePayment();
    void failedPaymentKeepsTheDialogAndShowsTheError();
    void khataRowsAndTheirButtons();
    void khataFilterIsShownAndCleared();
    void daybookFiguresIncludeTheCounter();
    void expensesAddEditDelete();
    void expenseNeedsTitleAndAmount();
    void datePickersRangeFromToday();
    void shareStatementSavesTheCustomersKhata();

private:
    void openScreen();
    void clickRowButton(AccountList* list, int row, int which = 0);
    template <class Dialog> Dialog* visible() const;

    // The screen is built on the fixture's context, so the fixture has to outlive it. Members are
    // destroyed in reverse order, so keeping _screen declared second preserves this even without
    // cleanup().
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<LedgerDashboardScreen> _screen;
};

// Pins the clock before a test adds rows or opens the screen, so "today" is one fixed day and
// dates can be compared exactly.
void TestLedgerDashboard::init() {
    _fixture = std::make_unique<ScreenContext>();
    Clock::setNowForTesting(pinnedNow());
    ConfirmDialog::setNextAnswer({});
}

// Qt Test calls this after a failed test as well, so the pinned clock and a leftover confirm
// answer, both static state, don't reach the next test. The screen goes before the fixture whose
// context it was given.
void TestLedgerDashboard::cleanup() {
    _screen.reset();
    _fixture.reset();
    Clock::setNowForTesting(std::nullopt);
    ConfirmDialog::setNextAnswer({});
}

// Shows the screen at a fixed size and waits until it is exposed, because later steps click at
// positions taken from the laid-out views. By default a failed check here ends only this helper:
// the test is marked as failed but carries on with its next line.
void TestLedgerDashboard::openScreen() {
    _screen = std::make_unique<LedgerDashboardScreen>(_fixture->context());
    _screen->resize(1280, 720);
    _screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(_screen.get()));
    QCoreApplication::processEvents();
}

// Clicks a button that the delegate paints inside a list row. It is no child widget, so
// findChild() can't reach it and its place has to be worked out. `which` picks the button within
// the row: in the expenses list 0 edits and 1 deletes.
void TestLedgerDashboard::clickRowButton(AccountList* list, int row, int which) {
    // The list's tab must be in front and laid out before the row's rectangle is read. This relies
    // on the list's direct parent being the tab page itself, as setCurrentWidget() accepts nothing
    // but a page of the tab widget.
    _screen->tabs()->setCurrentWidget(list->parentWidget());
    QCoreApplication::processEvents();
    QListView* view = list->view();
    const QModelIndex index = view->model()->index(row, 0);
    // visualRect() answers in viewport coordinates, so the click below goes to the viewport and
    // not to the view. An invalid rectangle fails the test instead of clicking somewhere
    // arbitrary.
    const QRect rect = AccountRowDelegate::buttonRect(view->visualRect(index), index, which);
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Searches the screen's children at any depth and returns the first visible dialog of the type, or
// null. The visibility check matters because a closed dialog may still be a child until it is
// deleted. A dialog that isn't parented under the screen would not be found.
template <class Dialog> Dialog* TestLedgerDashboard::visible() const {
    for (Dialog* dialog : _screen->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Follows money through the whole page: two collections from one customer, then one supplier
// payment. Each step is checked in the store and on screen, and the day book and the sync queue at
// the end must agree with all three payments.
void TestLedgerDashboard::collectAndPayThroughTheWidgets() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"), 1200);
    addSupplier(QStringLiteral("s-1"), QStringLiteral("Shree Distributors"), 2000);
    openScreen();
    auto& ledger = _fixture->context().get<LedgerProvider>();

    // Collect 500 of 1,200, then (the second time) 200 more from the same customer.
    const QList<double> collections{500, 200};
    // What the customer should still owe, kept by the test itself: 1200, then 700 after the first
    // round and 500 after the second.
    double owed = 1200;
    int minute = 0;
    for (double amount : collections) {
        // A minute apart, so the day book's newest-first order is known.
        Clock::setNowForTesting(pinnedNow().addSecs(60 * ++minute));
        clickRowButton(_screen->khataTab()->list(), 0);
        // Held in a QPointer because confirming may delete the dialog. The check after the click
        // then accepts either outcome, deleted or merely hidden.
        QPointer<CollectDuesDialog> collect = visible<CollectDuesDialog>();
        QVERIFY(collect);
        auto* field = collect->findChild<QLineEdit*>(QStringLiteral("collectAmount"));
        // The field opens with the full dues, without decimals: "1200" in the first round and
        // "700" in the second. The second round thus also proves that the dialog sees the reduced
        // balance.
        QCOMPARE(field->text(), QString::number(owed, 'f', 0));
        field->setText(QString::number(amount));
        // Chosen by position, so a change in the order of the modes breaks the payment mode check
        // on the stored entry below.
        collect->findChild<QComboBox*>(QStringLiteral("collectMode"))->setCurrentIndex(1); // UPI / QR
        QTest::mouseClick(collect->findChild<QPushButton*>(QStringLiteral("collectConfirm")), Qt::LeftButton);
        QVERIFY(!collect || !collect->isVisible());
        owed -= amount;
        QCOMPARE(balanceOf("customers", QStringLiteral("c-1")), owed);
        // The provider's copy must follow the store at once, since the next dialog is opened from
        // the list on screen.
        QCOMPARE(_fixture->context().get<CustomerProvider>().customers().first().outstandingBalance, owed);
    }
    const QList<LedgerEntryModel> khata =
        store().getLedgerEntries(QStringLiteral("customer"), QStringLiteral("c-1"));
    // Entries come newest first, so index 0 is the second collection: 200 received, 1200 - 500 -
    // 200 = 500 left.
    QCOMPARE(khata.size(), 2);
    QCOMPARE(khata[0].amount, 200.0);
    QCOMPARE(khata[0].paymentMode, QStringLiteral("UPI / QR"));
    QCOMPARE(khata[0].notes.value_or(QString()), QStringLiteral("Payment Received from Meera Iyer"));
    QCOMPARE(khata[0].balanceAfter, 500.0);
    QVERIFY(khata[0].referenceId.value_or(QString()).startsWith(QStringLiteral("REC-")));

    // Pay 700 of 2,000 to the supplier: the voucher that follows shows the stored entry.
    Clock::setNowForTesting(pinnedNow().addSecs(60 * ++minute));
    clickRowButton(_screen->payablesTab()->list(), 0);
    auto* pay = visible<PaySupplierDialog>();
    QVERIFY(pay);
    auto* amount = pay->findChild<QLineEdit*>(QStringLiteral("payAmount"));
    // The payable is offered in full and with two decimals, unlike the whole number in the collect
    // dialog.
    QCOMPARE(amount->text(), QStringLiteral("2000.00"));
    amount->setText(QStringLiteral("700"));
    // The mode is read from the item's data, and the test doesn't touch the box, so this also
    // fixes the default. The stored entry is checked against the same value further down.
    QCOMPARE(pay->findChild<QComboBox*>(QStringLiteral("payMode"))->currentData().toString(),
             QStringLiteral("Bank Transfer"));
    QTest::mouseClick(pay->findChild<QPushButton*>(QStringLiteral("payConfirm")), Qt::LeftButton);
    QCOMPARE(balanceOf("suppliers", QStringLiteral("s-1")), 1300.0);
    const QList<LedgerEntryModel> payments =
        store().getLedgerEntries(QStringLiteral("supplier"), QStringLiteral("s-1"));
    QCOMPARE(payments.size(), 1);
    // The reference is generated during the payment, so the test takes it from the stored entry.
    // The receipt, the file name, the PDF and the queued payload are then all compared with this
    // one value.
    const QString reference = payments[0].referenceId.value_or(QString());
    QVERIFY(reference.startsWith(QStringLiteral("VOUCH-")));
    QCOMPARE(payments[0].paymentMode, QStringLiteral("Bank Transfer"));

    auto* receipt = visible<SupplierPaymentReceiptDialog>();
    QVERIFY(receipt);
    const auto value = [receipt](const char* name) {
        return receipt->findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    QCOMPARE(value("receiptReference"), reference);
    QCOMPARE(value("receiptSupplier"), QStringLiteral("Shree Distributors"));
    QCOMPARE(value("receiptPrevious"), QStringLiteral("₹2,000.00"));
    QCOMPARE(value("receiptAmount"), QStringLiteral("₹700.00"));
    QCOMPARE(value("receiptRemaining"), QStringLiteral("₹1,300.00"));
    QCOMPARE(value("receiptRemarks"), QStringLiteral("Payment Paid to Shree Distributors"));
    // A screen reader hears each value itself, described by its caption.
    for (const auto& [name, caption] :
         {std::pair{"receiptReference", "Voucher Reference"}, std::pair{"receiptAmount", "Amount Paid"}}) {
        QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(receipt->findChild<QLabel*>(QString::fromLatin1(name)));
        QCOMPARE(face->text(QAccessible::Name), value(name));
        QCOMPARE(face->text(QAccessible::Description), QString::fromLatin1(caption));
    }

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("voucher.pdf"));
    QString suggested;
    // Answers the save prompt in the user's place: it notes the suggested path and returns one in
    // the temporary folder. It must be set before the click on Save, and `suggested` and `file`
    // must live until then because the lambda holds them by reference.
    DocumentOutput::setNextSaveAnswer([&](const QString& path) {
        suggested = path;
        return file;
    });
    QTest::mouseClick(receipt->findChild<QPushButton*>(QStringLiteral("receiptSave")), Qt::LeftButton);
    // Only the end is compared, since the folder in front depends on the machine.
    QVERIFY(suggested.endsWith(QStringLiteral("Voucher_") + reference + QStringLiteral(".pdf")));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString pdfText = PdfReader(saved.readAll()).text();
    // The PDF writes amounts as "INR 2000.00", without the rupee sign or the thousands comma that
    // the dialog shows. On failure the whole extracted text is printed.
    QVERIFY2(pdfText.contains(QStringLiteral("Voucher Ref: ") + reference), qPrintable(pdfText));
    QVERIFY(pdfText.contains(QStringLiteral("Previous Balance: INR 2000.00")));
    QVERIFY(pdfText.contains(QStringLiteral("Amount Paid: INR 700.00")));
    QVERIFY(pdfText.contains(QStringLiteral("Remaining Balance: INR 1300.00")));
    QVERIFY(pdfText.contains(QStringLiteral("Shree Distributors")));

    // A reprint from the stored entry shows the same previous payable.
    QCOMPARE(_fixture->context().get<SupplierProvider>().payableBeforePayment(payments[0]), 2000.0);

    // The day book: both directions today, newest first.
    QCOMPARE(ledger.dayCashIn(), 700.0);
    // 500 + 200 came in and 700 went out, so the net is exactly zero. The cards must show the same
    // figures as the provider.
    QCOMPARE(ledger.dayCashOut(), 700.0);
    QCOMPARE(_screen->daybookTab()->cashIn()->value(), QStringLiteral("₹700.00"));
    QCOMPARE(_screen->daybookTab()->net()->value(), QStringLiteral("₹0.00"));
    QAbstractItemModel* daybook = _screen->daybookTab()->list()->view()->model();
    // Two collections and one supplier payment make three rows. The payment was made in the third
    // minute, so it is on top, and the collection of 200 from the second minute is in row 1.
    QCOMPARE(daybook->rowCount(), 3);
    QCOMPARE(daybook->index(0, 0).data(AccountRowDelegate::TitleRole).toString(),
             QStringLiteral("Shree Distributors"));
    QCOMPARE(daybook->index(0, 0).data(AccountRowDelegate::AmountRole).toString(),
             QStringLiteral("- ₹700.00"));
    QCOMPARE(daybook->index(0, 0).data(AccountRowDelegate::CaptionRole).toString(),
             QStringLiteral("Bal: ₹1,300.00"));
    QCOMPARE(daybook->index(1, 0).data(AccountRowDelegate::AmountRole).toString(),
             QStringLiteral("+ ₹200.00"));

    // Each payment queued its entry and the party as it now stands.
    QStringList queued;
    for (const Json& row : queueRows())
        queued << text(row["entity_type"]);
    // The order within each pair matters too: the ledger entry is queued first, then the party
    // whose balance it changed.
    QCOMPARE(queued, (QStringList{"ledger_entry", "customer", "ledger_entry", "customer", "ledger_entry",
                                  "supplier"}));
    // Index 4 is the supplier payment's entry: the two collections before it take rows 0 to 3.
    const Json lastEntry = Json::parse(queueRows()[4]["payload_json"].get<std::string>());
    QCOMPARE(text(lastEntry["reference_id"]), reference);
}

// Tries to record one payment several times: a double click, another click if the button still
// exists, then a direct confirm() if the dialog does. The QPointers turn null when their object is
// deleted, which makes those follow-ups possible. A second recording would leave two entries and a
// balance of 200 instead of 700.
void TestLedgerDashboard::doubleClickedConfirmRecordsOnePayment() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"), 1200);
    openScreen();
    QPointer<CollectDuesDialog> collect =
        _screen->openCollect(_fixture->context().get<CustomerProvider>().customers().first());
    collect->findChild<QLineEdit*>(QStringLiteral("collectAmount"))->setText(QStringLiteral("500"));
    QPointer<QPushButton> confirm = collect->findChild<QPushButton*>(QStringLiteral("collectConfirm"));
    QTest::mouseDClick(confirm, Qt::LeftButton);
    if (confirm)
        confirm->click();
    if (collect)
        collect->confirm();
    QCOMPARE(store().getLedgerEntries(QStringLiteral("customer"), QStringLiteral("c-1")).size(), 1);
    QCOMPARE(balanceOf("customers", QStringLiteral("c-1")), 700.0);
}

void TestLedgerDashboard::failedPaymentKeepsTheDialogAndShowsTheError() {
    addSupplier(QStringLiteral("s-1"), QStringLiteral("Shree Distributors"), 2000);
    openScreen();
    PaySupplierDialog* pay =
        _screen->openPay(_fixture->context().get<SupplierProvider>().suppliers().first());
    // Makes the payment fail partway through its writes. It is done once the dialog is open, so
    // that the confirm is the step that meets the error. The balance and ledger checks below then
    // show that entry, balance and queue rows are stored together or not at all.
    store().database().exec("DROP TABLE sync_queue");
    auto* confirm = pay->findChild<QPushButton*>(QStringLiteral("payConfirm"));
    QTest::mouseClick(confirm, Qt::LeftButton);

    QVERIFY(pay->isVisible());
    QVERIFY(confirm->isEnabled()); // may be tried again
    BottomNotice* notice = BottomNotice::current(pay);
    QVERIFY(notice);
    QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
    // The notice is a fixed opening followed by the store's own error. The table name checked next
    // proves that the real cause reaches the user.
    QVERIFY2(notice->text().startsWith(QStringLiteral("Could not record the payment: ")),
             qPrintable(notice->text()));
    QVERIFY(notice->text().contains(QStringLiteral("sync_queue")));
    // Nothing half-written: the balance and the ledger are as they were.
    QCOMPARE(balanceOf("suppliers", QStringLiteral("s-1")), 2000.0);
    QVERIFY(store().getLedgerEntries().isEmpty());
    // The voucher belongs to a stored payment only, so a failed one must not open it.
    QVERIFY(!visible<SupplierPaymentReceiptDialog>());
}

// Four customers cover the edges of a khata row: 84% and 80% of the limit used, a balance of one
// paisa, and a credit limit of zero.
void TestLedgerDashboard::khataRowsAndTheirButtons() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Asha"), 4200);
    addCustomer(QStringLiteral("c-2"), QStringLiteral("Bala"), 4000);
    addCustomer(QStringLiteral("c-3"), QStringLiteral("Chitra"), 0.01);
    addCustomer(QStringLiteral("c-4"), QStringLiteral("Dev"), 100, 0);
    openScreen();
    QAbstractItemModel* model = _screen->khataTab()->list()->view()->model();
    QCOMPARE(model->rowCount(), 4);
    const auto role = [model](int row, int role) { return model->index(row, 0).data(role); };
    // 4200 of 5000 is 84% and red, while 4000 of 5000 is exactly 80% and not yet red. The two rows
    // together hold the colour change above 80.
    QCOMPARE(role(0, AccountRowDelegate::RatioCaptionRole).toString(), QStringLiteral("Credit Utilized 84%"));
    QCOMPARE(role(0, AccountRowDelegate::RatioColorRole).value<QColor>(),
             AppTheme::status(AppTheme::Status::Red));
    QCOMPARE(role(1, AccountRowDelegate::RatioCaptionRole).toString(), QStringLiteral("Credit Utilized 80%"));
    QVERIFY(role(1, AccountRowDelegate::RatioColorRole).value<QColor>() !=
            AppTheme::status(AppTheme::Status::Red));
    // Dev owes 100 with a limit of 0, where a plain division has no usable result. The row has to
    // read as fully used.
    QCOMPARE(role(3, AccountRowDelegate::RatioCaptionRole).toString(),
             QStringLiteral("Credit Utilized 100%"));
    // Owing 0.01 is no dues: no chip, and its button does nothing.
    QCOMPARE(role(2, AccountRowDelegate::ChipRole).toString(), QString());
    QCOMPARE(role(0, AccountRowDelegate::ChipRole).toString(), QStringLiteral("DUES PENDING"));
    clickRowButton(_screen->khataTab()->list(), 2);
    QVERIFY(!visible<CollectDuesDialog>());
    // 4200 + 4000 + 0.01 + 100 = 8300.01. The total includes the paisa even though that row
    // doesn't count as having dues.
    QCOMPARE(_screen->findChild<QLabel*>(QStringLiteral("khataTotal"))->text(),
             QStringLiteral("Total Outstanding Customer Dues: ₹8,300.01"));

    // The switch narrows the list; with nobody left it says so.
    auto* onlyWithDues = _screen->findChild<QCheckBox*>(QStringLiteral("khataOnlyWithDues"));
    onlyWithDues->click();
    QVERIFY(_fixture->context().get<CustomerProvider>().onlyWithDues());
    // Four rows become three: Chitra's 0.01 falls below what the switch counts as dues.
    QCOMPARE(model->rowCount(), 3);
    // The search and the switch apply together. Chitra matches the name but has no dues, so no row
    // is left although the customer exists.
    _fixture->context().get<CustomerProvider>().setSearchQuery(QStringLiteral("Chitra"));
    QCOMPARE(model->rowCount(), 0);
    // isVisible() also needs the khata tab to be in front, which clickRowButton() saw to earlier
    // in this test.
    QVERIFY(_screen->khataTab()->list()->emptyLabel()->isVisible());
    QCOMPARE(_screen->khataTab()->list()->emptyLabel()->text(),
             QStringLiteral("No customers found with dues."));
}

void TestLedgerDashboard::khataFilterIsShownAndCleared() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"), 1200);
    addCustomer(QStringLiteral("c-2"), QStringLiteral("Ravi Kumar"), 300);
    auto& customers = _fixture->context().get<CustomerProvider>();
    // Set before the screen is opened, so the tab has to pick up a filter that is already active.
    // The spaces and the small m check that the query is trimmed and ignores case: "  meera "
    // still finds Meera Iyer.
    customers.setSearchQuery(QStringLiteral("  meera "));
    openScreen();
    auto* bar = _screen->findChild<QWidget*>(QStringLiteral("khataFilterBar"));
    QVERIFY(bar->isVisible());
    QVERIFY(_screen->findChild<QLabel*>(QStringLiteral("khataFilterText"))
                ->text()
                .contains(QStringLiteral("meera")));
    QCOMPARE(_screen->khataTab()->list()->view()->model()->rowCount(), 1);

    QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("khataClearFilter")), Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    // Clearing must reset the provider's query and not just hide the bar, because the list is
    // filtered by the provider. Both customers are back afterwards.
    QCOMPARE(customers.searchQuery(), QString());
    QCOMPARE(_screen->khataTab()->list()->view()->model()->rowCount(), 2);
}

// Puts one of each kind of movement on the same day and checks that the cards and the breakdown
// line add them up alike. The dialogs are confirmed by direct calls here, as the clicks have their
// own tests.
void TestLedgerDashboard::daybookFiguresIncludeTheCounter() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"), 1200);
    addSupplier(QStringLiteral("s-1"), QStringLiteral("Shree Distributors"), 2000);
    addSale(QStringLiteral("0001"), QStringLiteral("Cash"), 218);
    addSale(QStringLiteral("0002"), QStringLiteral("UPI / QR"), 90.5);
    addSale(QStringLiteral("0003"), QStringLiteral("Cash"), 32);
    // Nothing was paid on this sale, so it must stay out of the figures. Counted by mistake, it
    // would raise cash in from 640.50 to 1,140.50.
    addSale(QStringLiteral("0004"), QStringLiteral("Credit (Khata)"), 500);
    openScreen();

    _screen->openCollect(_fixture->context().get<CustomerProvider>().customers().first());
    auto* collect = visible<CollectDuesDialog>();
    collect->findChild<QLineEdit*>(QStringLiteral("collectAmount"))->setText(QStringLiteral("300"));
    collect->confirm();
    _screen->openPay(_fixture->context().get<SupplierProvider>().suppliers().first());
    auto* pay = visible<PaySupplierDialog>();
    pay->findChild<QLineEdit*>(QStringLiteral("payAmount"))->setText(QStringLiteral("700"));
    pay->confirm();
    // The voucher opens by itself after the supplier payment and is closed before the expense form
    // is opened.
    visible<SupplierPaymentReceiptDialog>()->close();
    ExpenseDialog* expense = _screen->openExpense();
    expense->findChild<QLineEdit*>(QStringLiteral("expenseTitle"))->setText(QStringLiteral("Tea"));
    expense->findChild<QLineEdit*>(QStringLiteral("expenseAmount"))->setText(QStringLiteral("60"));
    expense->save();

    // In: 218 + 32 cash, 90.50 UPI, 300 received = 640.50. Out: 700 + 60 = 760. Net: -119.50.
    DaybookTab* daybook = _screen->daybookTab();
    QCOMPARE(daybook->cashIn()->value(), QStringLiteral("₹640.50"));
    QCOMPARE(daybook->cashOut()->value(), QStringLiteral("₹760.00"));
    QCOMPARE(daybook->net()->value(), QStringLiteral("-₹119.50"));
    // The parts must add up to the cards: 250 + 90.50 + 300 = 640.50 in and 700 + 60 = 760 out.
    // The two cash sales, 218 and 32, are merged into one figure.
    QCOMPARE(daybook->breakdown()->text(),
             QStringLiteral("Counter sales: Cash ₹250.00 • UPI / QR ₹90.50  |  Khata receipts: ₹300.00  |  "
                            "Supplier payments: ₹700.00  |  Expenses: ₹60.00"));
}

// Takes one expense through its whole life: added, edited, kept after a cancelled delete, then
// deleted. The sync queue at the end must hold exactly one operation for each real change.
void TestLedgerDashboard::expensesAddEditDelete() {
    openScreen();
    QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("ledgerAddExpense")), Qt::LeftButton);
    auto* dialog = visible<ExpenseDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Record Shop Expense"));
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("expenseCategory"))->currentText(),
             QStringLiteral("Shop Rent"));
    dialog->findChild<QComboBox*>(QStringLiteral("expenseCategory"))
        ->setCurrentText(QStringLiteral("Electricity & Utilities"));
    dialog->findChild<QLineEdit*>(QStringLiteral("expenseTitle"))->setText(QStringLiteral("  March bill "));
    dialog->findChild<QLineEdit*>(QStringLiteral("expenseAmount"))->setText(QStringLiteral("1450.5"));
    dialog->findChild<QComboBox*>(QStringLiteral("expenseMode"))->setCurrentText(QStringLiteral("UPI / QR"));
    dialog->findChild<QLineEdit*>(QStringLiteral("expenseNotes"))->setText(QStringLiteral("meter 4411"));
    QPointer<QPushButton> save = dialog->findChild<QPushButton*>(QStringLiteral("expenseSave"));
    QCOMPARE(save->text(), QStringLiteral("Save Expense"));
    // A double click, then one more press if the button is still there: stored once.
    QTest::mouseDClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    if (save)
        save->click();
    QCOMPARE(store().getExpenses().size(), 1);
    const ExpenseModel stored = store().getExpenses().first();
    // The title was typed with spaces around it and must be stored without them.
    QCOMPARE(stored.title, QStringLiteral("March bill"));
    QCOMPARE(stored.amount, 1450.5);
    QCOMPARE(stored.category, QStringLiteral("Electricity & Utilities"));
    QCOMPARE(stored.paymentMode, QStringLiteral("UPI / QR"));
    // The date was left alone in the form, so it must be the pinned moment.
    QCOMPARE(stored.date, pinnedNow());
    ExpensesTab* tab = _screen->expensesTab();
    QCOMPARE(tab->list()->view()->model()->rowCount(), 1);
    QCOMPARE(_screen->findChild<QLabel*>(QStringLiteral("expensesTotal"))->text(),
             QStringLiteral("Total Shop Expenses: ₹1,450.50"));

    // Edit through the row's pencil: the form starts from the stored values.
    clickRowButton(tab->list(), 0, 0);
    // Looked up again by visibility, since the earlier pointer refers to the form that was used
    // for adding.
    dialog = visible<ExpenseDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Shop Expense"));
    auto* amount = dialog->findChild<QLineEdit*>(QStringLiteral("expenseAmount"));
    // Typed as 1450.5 and shown again with two decimals.
    QCOMPARE(amount->text(), QStringLiteral("1450.50"));
    amount->setText(QStringLiteral("1500"));
    dialog->findChild<QLineEdit*>(QStringLiteral("expenseNotes"))->clear();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("expenseSave")), Qt::LeftButton);
    QCOMPARE(store().getExpenses().size(), 1);
    const ExpenseModel edited = store().getExpenses().first();
    // An edit has to update the same record: id and creation time stay, and only the changed
    // fields differ.
    QCOMPARE(edited.id, stored.id);
    QCOMPARE(edited.createdAt, stored.createdAt);
    QCOMPARE(edited.amount, 1500.0);
    // A cleared notes field is stored as no value, not as an empty text.
    QVERIFY(!edited.notes.has_value());
    // The edited amount replaces the old one in today's cash out. Adding it on top would give
    // 2950.50.
    QCOMPARE(_fixture->context().get<LedgerProvider>().dayCashOut(), 1500.0);

    // Delete asks first: a cancelled question keeps it, a confirmed one removes it.
    QString asked;
    // Answers the question in the user's place: false cancels it. The text is captured so that the
    // title and amount named in it can be checked after the click.
    ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& question) {
        asked = question.text;
        return false;
    });
    clickRowButton(tab->list(), 0, 1);
    QCOMPARE(asked, QStringLiteral("Are you sure you want to delete \"March bill\" of ₹1,500.00?"));
    QCOMPARE(store().getExpenses().size(), 1);
    // Agrees only if the title and the button text are the expected ones. With any other wording
    // the answer is a cancel, the expense stays and the check for an empty store fails.
    ConfirmDialog::setNextAnswer([](const ConfirmDialog::Question& question) {
        return question.title == QLatin1String("Delete Expense?") &&
               question.confirmText == QLatin1String("Delete");
    });
    clickRowButton(tab->list(), 0, 1);
    QVERIFY(store().getExpenses().isEmpty());
    QCOMPARE(tab->list()->emptyLabel()->text(), QStringLiteral("No expenses recorded yet."));
    QVERIFY(tab->list()->emptyLabel()->isVisible());
    QStringList operations;
    for (const Json& row : queueRows())
        operations << text(row["operation"]);
    // One INSERT shows that the repeated save presses stored and queued a single expense, and one
    // DELETE shows that the cancelled question queued nothing.
    QCOMPARE(operations, (QStringList{"INSERT", "UPDATE", "DELETE"}));
}

// Each refused pair breaks one rule: a title of spaces only, then an amount that is zero, not a
// number or negative. The same dialog is used for all four, so a refusal must also leave it open
// and usable.
void TestLedgerDashboard::expenseNeedsTitleAndAmount() {
    openScreen();
    ExpenseDialog* dialog = _screen->openExpense();
    auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("expenseTitle"));
    auto* amount = dialog->findChild<QLineEdit*>(QStringLiteral("expenseAmount"));
    const QList<std::pair<QString, QString>> refused{
        {"   ", "100"}, {"Tea", "0"}, {"Tea", "abc"}, {"Tea", "-5"}};
    for (const auto& [titleText, amountText] : refused) {
        title->setText(titleText);
        amount->setText(amountText);
        dialog->save();
        QVERIFY(dialog->isVisible());
    }
    // Checked after the loop, so it reflects the last pair, "Tea" with "-5", where the amount
    // alone is at fault.
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("expenseAmountError"))->isVisible());
    QVERIFY(store().getExpenses().isEmpty());
}

void TestLedgerDashboard::datePickersRangeFromToday() {
    addSupplier(QStringLiteral("s-1"), QStringLiteral("Shree Distributors"), 0);
    openScreen();
    PaySupplierDialog* pay =
        _screen->openPay(_fixture->context().get<SupplierProvider>().suppliers().first());
    // With a balance of 0 the field stays empty instead of offering a zero amount.
    QCOMPARE(pay->findChild<QLineEdit*>(QStringLiteral("payAmount"))->text(), QString()); // nothing owed
    QCOMPARE(pay->paymentDate(), pinnedNow());
    // Both limits are counted from the pinned clock: five calendar years back and 365 days ahead.
    QCOMPARE(PaySupplierDialog::earliestDate(), pinnedNow().date().addYears(-5));
    QCOMPARE(PaySupplierDialog::latestDate(), pinnedNow().date().addDays(365));

    // A payment dated three days back counts on that day, not today.
    pay->findChild<QLineEdit*>(QStringLiteral("payAmount"))->setText(QStringLiteral("100"));
    pay->setPaymentDate(QDateTime(pinnedNow().date().addDays(-3), QTime(0, 0)));
    pay->confirm();
    const QList<LedgerEntryModel> entries = store().getLedgerEntries();
    QCOMPARE(entries.size(), 1);
    // The chosen date becomes the entry's own time, here midnight three days before the pinned
    // day, so the 100 paid doesn't appear in today's cash out.
    QCOMPARE(entries[0].createdAt, QDateTime(pinnedNow().date().addDays(-3), QTime(0, 0)));
    QCOMPARE(_fixture->context().get<LedgerProvider>().dayCashOut(), 0.0);
}

void TestLedgerDashboard::shareStatementSavesTheCustomersKhata() {
    addCustomer(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"), 1200);
    addCustomer(QStringLiteral("c-2"), QStringLiteral("Ravi Kumar"), 300);
    // The payments go directly into the store before the screen opens. Meera's 1200 less 450
    // leaves the 750 that the statement must show.
    store().recordPartyPayment(QStringLiteral("c-1"), QStringLiteral("Meera Iyer"),
                               QStringLiteral("customer"), 450, QStringLiteral("Cash"),
                               QStringLiteral("Paid at the counter"));
    // The note names Ravi on purpose: if this entry slipped into Meera's statement, the search for
    // "Ravi" in the PDF text would find it.
    store().recordPartyPayment(QStringLiteral("c-2"), QStringLiteral("Ravi Kumar"),
                               QStringLiteral("customer"), 100, QStringLiteral("Cash"),
                               QStringLiteral("Ravi's payment"));
    openScreen();
    auto& customers = _fixture->context().get<CustomerProvider>();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("statement.pdf"));
    QString suggested;
    DocumentOutput::setNextSaveAnswer([&](const QString& path) {
        suggested = path;
        return file;
    });
    // share() answers true when the statement was saved and false when the user cancelled, as the
    // second call below checks. The save answer has to be set before each call.
    QVERIFY(KhataStatementShare::share(_screen.get(), customers, _fixture->settings(),
                                       customers.customers().first()));
    // The name is built from the customer's name, with its space kept, and the pinned day in ISO
    // form. The folder in front is left out of the comparison.
    QVERIFY(suggested.endsWith(QStringLiteral("Khata_Statement_Meera Iyer_2025-03-14.pdf")));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString pdfText = PdfReader(saved.readAll()).text();
    QVERIFY2(pdfText.contains(QStringLiteral("Outstanding Dues: INR 750.00")), qPrintable(pdfText));
    QVERIFY(pdfText.contains(QStringLiteral("Paid at the counter")));
    QVERIFY(!pdfText.contains(QStringLiteral("Ravi"))); // only this customer's khata
    QCOMPARE(BottomNotice::current(_screen.get())->kind(), BottomNotice::Kind::Success);

    // Cancelled: nothing written, no notice of success.
    DocumentOutput::setNextSaveAnswer([](const QString&) { return QString(); });
    QVERIFY(!KhataStatementShare::share(_screen.get(), customers, _fixture->settings(),
                                        customers.customers().first()));
}

// Supplies main() with the application object that widgets need. As the Q_OBJECT class is defined
// in this .cpp, moc's output has to be included after it, or the test would not link.
QTEST_MAIN(TestLedgerDashboard)
#include "tst_ledger_dashboard.moc"
