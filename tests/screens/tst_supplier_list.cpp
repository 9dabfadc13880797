// The supplier directory over a real store: the table and its search, the supplier dialog, payments
// through the pay dialog, the ledger dialog and deleting with confirmation.
#include "components/common/BottomNotice.h"
#include "components/common/PartyLedgerModel.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/PaySupplierDialog.h"
#include "components/dialogs/SupplierPaymentReceiptDialog.h"
#include "core/Clock.h"
#include "core/Formatters.h"
#include "data/database/DatabaseHelper.h"
#include "providers/SupplierProvider.h"
#include "screens/suppliers/SupplierDialog.h"
#include "screens/suppliers/SupplierLedgerDelegate.h"
#include "screens/suppliers/SupplierLedgerDialog.h"
#include "screens/suppliers/SupplierListScreen.h"
#include "screens/suppliers/SupplierTableDelegate.h"
#include "screens/suppliers/SupplierTableModel.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolTip>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Writes the supplier row straight through insertRow, past the dialog. An empty gstin leaves the
// optional unset, which the table later shows as a dash. The failed-payment test expects an empty
// queue after calling this, so the insert must not queue anything.
SupplierModel stored(const QString& id, const QString& name, const QString& phone, double balance,
                     const QString& gstin = {}) {
    SupplierModel supplier;
    supplier.id = id;
    supplier.name = name;
    supplier.phone = phone;
    supplier.outstandingBalance = balance;
    if (!gstin.isEmpty())
        supplier.gstin = gstin;
    store().insertRow(QStringLiteral("suppliers"), supplier.toMap());
    return supplier;
}

// Finds a descendant of any depth by object name and type. A name that is not found, or belongs to
// a widget of another class, gives null, and callers mostly dereference the result at once, so the
// object names are part of what these tests rely on.
template <class T> T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Accepts JSON strings only: a column that is NULL makes get<std::string>() throw, which ends the
// test instead of passing as empty text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Reads the payable from the database and not from the screen's model, so a check can tell what
// was stored from what is shown. For an unknown id, value(0) is a null Json and get<double>()
// throws instead of giving 0.
double balanceOf(const QString& id) {
    return rows("SELECT outstanding_balance FROM suppliers WHERE id = ?", {id})
        .value(0)["outstanding_balance"]
        .get<double>();
}

// Ordering by rowid gives the order of insertion, so last() is the entry written most recently
// even if its created_at was set to an earlier day.
QList<Json> ledgerOf(const QString& id) {
    return rows("SELECT * FROM ledger_entries WHERE party_id = ? ORDER BY rowid", {id});
}

} // namespace

// Each test first fills the store with stored(), then opens the screen, acts on its widgets or
// public methods, and compares three places: the database, the sync queue and what the model
// shows. Rows written before openScreen() are there at once, while changes made behind an open
// screen are awaited with QTRY_COMPARE.
class TestSupplierList : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTexts();
    void tableRowsAndSearch_data();
    void tableRowsAndSearch();
    void selectionSurvivesAChangeElsewhere();
    void addSupplier_data();
    void addSupplier();
    void blankNameOrPhoneIsRefused();
    void editSetsOrKeepsThePayable_data();
    void editSetsOrKeepsThePayable();
    void payThroughTheDialog();
    void doubleClickedConfirmPaysOnce();
    void amountNotAboveZeroRecordsNothing_data();
    void amountNotAboveZeroRecordsNothing();
    void pickedDateDatesThePayment();
    void failedPaymentIsShownAndRecordsNothing();
    void ledgerDialogListsEntries();
    void ledgerDialogWithoutEntries();
    void voucherAfterPaymentAndItsReprintAgree();
    void deleteAsksFirst();
    void rowActionsFromMouseAndKeyboard();

private:
    SupplierListScreen* openScreen();
    QStringList namesShown() const;
    PaySupplierDialog* payDialog(const char* id);

    // Declared before _screen, so it is destroyed after it: the screen is built on this fixture's
    // context and must not outlive it.
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<SupplierListScreen> _screen;
};

// Qt Test calls this before each test function and again for each data row, so no row sees
// suppliers or payments of the one before. The pinned clock makes the dates that the tests compare
// repeatable.
void TestSupplierList::init() {
    _fixture = std::make_unique<ScreenContext>();
    Clock::setNowForTesting(pinnedNow());
}

// Tears down in reverse order of use: the screen, then objects waiting for deletion, then the
// fixture they may refer to. The clock is released last, so code that runs during the teardown
// still sees a pinned time.
void TestSupplierList::cleanup() {
    _screen.reset();
    // Objects passed to deleteLater() normally wait for the event loop. Sending the DeferredDelete
    // events here destroys them while the fixture still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _fixture.reset();
    Clock::setNowForTesting(std::nullopt);
}

// Call it after the store is filled if the rows must be there from the start. The fixed size gives
// the table the same layout in each run, which the click on a computed button rectangle needs.
SupplierListScreen* TestSupplierList::openScreen() {
    _screen = std::make_unique<SupplierListScreen>(_fixture->context());
    _screen->resize(1280, 720);
    _screen->show();
    return _screen.get();
}

// Takes the names in model order, so comparing with a list checks the order as well as the
// content. During a search these are only the matching suppliers. It needs openScreen() first.
QStringList TestSupplierList::namesShown() const {
    QStringList names;
    for (const SupplierModel& supplier : _screen->model()->suppliers())
        names << supplier.name;
    return names;
}

// Opens the dialog with the supplier as the screen's list holds it, not as the database does, so a
// stale list would show up as a wrong amount on offer. An id that is not in the current list gives
// null.
PaySupplierDialog* TestSupplierList::payDialog(const char* id) {
    for (const SupplierModel& supplier : _screen->model()->suppliers())
        if (supplier.id == QLatin1String(id))
            return _screen->openPayment(supplier);
    return nullptr;
}

// The store stays empty throughout: the wording depends on whether a search is typed, not on
// whether suppliers exist. "zz" therefore switches to the no-match text and hides the button,
// although there was nothing to filter.
void TestSupplierList::emptyTexts() {
    openScreen();
    // Looked up by type alone, so this takes the first stacked widget found under the screen.
    // Another one added there could be picked up instead.
    auto* states = _screen->findChild<QStackedWidget*>();
    QCOMPARE(states->currentWidget()->objectName(), QStringLiteral("suppliersEmpty"));
    QCOMPARE(child<QLabel>(_screen.get(), "suppliersEmptyText")->text(),
             QStringLiteral("No suppliers registered yet."));
    auto* addFirst = child<QPushButton>(_screen.get(), "addFirstSupplierButton");
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents, so
    // it checks the screen's own decision.
    QVERIFY(!addFirst->isHidden());
    QTest::keyClicks(_screen->searchField(), QStringLiteral("zz"));
    QCOMPARE(child<QLabel>(_screen.get(), "suppliersEmptyText")->text(),
             QStringLiteral("No matching suppliers found."));
    QVERIFY(addFirst->isHidden());
    // The search is emptied before the button is pressed, so the press happens in the state in
    // which the button is offered.
    _screen->searchField()->clear();
    addFirst->click();
    auto* dialog = _screen->findChild<SupplierDialog*>();
    QVERIFY(dialog && dialog->isVisible() && !dialog->isEdit());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Supplier / Distributor"));
}

// Each search matches a different column and exactly one supplier. "2200" sits in the middle of
// 9822000002, so a match on the beginning alone would not find it, and the two letter cases show
// that upper and lower case are treated alike.
void TestSupplierList::tableRowsAndSearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << QString() << QStringList{"Alpha Pharma", "Beta Distributors", "gamma meds"};
    QTest::newRow("gstin in lower case") << "27aaa" << QStringList{"Alpha Pharma"};
    QTest::newRow("phone digits") << "2200" << QStringList{"Beta Distributors"};
    QTest::newRow("name in capitals") << "GAMMA" << QStringList{"gamma meds"};
}

void TestSupplierList::tableRowsAndSearch() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    stored("s-a", "Alpha Pharma", "9811000001", 1500, "27AAAPL1234C1Z5");
    stored("s-b", "Beta Distributors", "9822000002", 0);
    stored("s-g", "gamma meds", "9833000003", 250.5);
    openScreen();
    // 1500 + 0 + 250.5 = 1750.5, the sum over all three suppliers. It is compared before and after
    // typing, so a total taken from the filtered rows, such as 250.5 for "GAMMA", would fail.
    const QString total = QStringLiteral("Total Payables: ") + Formatters::currency(1750.5);
    QCOMPARE(_screen->totalChip()->text(), total);
    QTest::keyClicks(_screen->searchField(), typed);
    QCOMPARE(namesShown(), expected);
    QCOMPARE(_screen->totalChip()->text(), total); // the search never changes the total

    SupplierTableModel* model = _screen->model();
    const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
    // Positions count the rows shown, not the place in the full list: after searching "GAMMA" the
    // only row is numbered 1, although the supplier is third without a search.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(cell(row, SupplierTableModel::PositionColumn), QString::number(row + 1));
    // The cells below are addressed by fixed row numbers, which mean Alpha and Beta only while the
    // list is unfiltered.
    if (typed.isEmpty()) {
        QCOMPARE(cell(0, SupplierTableModel::GstinColumn), QStringLiteral("27AAAPL1234C1Z5"));
        // Beta was stored without a GSTIN or licence, and both unset values must appear as a dash,
        // not as an empty cell.
        QCOMPARE(cell(1, SupplierTableModel::GstinColumn), QStringLiteral("—"));
        QCOMPARE(cell(1, SupplierTableModel::LicenceColumn), QStringLiteral("—"));
        QCOMPARE(cell(0, SupplierTableModel::PayableColumn), Formatters::currency(1500));
        // The role tells the owed state apart from the amount text: true for Alpha's 1500, false
        // for Beta's 0.
        QVERIFY(
            model->index(0, SupplierTableModel::PayableColumn).data(SupplierTableModel::OwedRole).toBool());
        QVERIFY(
            !model->index(1, SupplierTableModel::PayableColumn).data(SupplierTableModel::OwedRole).toBool());
        QCOMPARE(model->headerData(SupplierTableModel::PayableColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Payable Due"));
        // A supplier without a name has no first letter to take, so the avatar falls back to "S".
        QCOMPARE(SupplierTableModel::avatarLetter(SupplierModel{}), QStringLiteral("S"));
    }
}

// Another screen pays one supplier and adds another: the row the user is on stays current and
// selected, the changed payable shows, and a second change keeps it too.
void TestSupplierList::selectionSurvivesAChangeElsewhere() {
    // The changes below go to the store directly, past the screen, so the list can learn of them
    // only by following the store.
    stored("s-a", "Alpha Pharma", "9811000001", 1500);
    stored("s-b", "Beta Distributors", "9822000002", 0);
    stored("s-g", "gamma meds", "9833000003", 250.5);
    openScreen();
    QTableView* table = _screen->table();
    table->setCurrentIndex(_screen->model()->index(2, SupplierTableModel::NameColumn));
    // Set up after the first load, so it counts only resets caused by the later changes. A model
    // reset makes a view drop its current index and selection, which is why none may happen here.
    QSignalSpy reset(_screen->model(), &QAbstractItemModel::modelReset);

    SupplierModel alpha = _screen->model()->supplierAt(0);
    alpha.outstandingBalance = 900;
    store().updateSupplier(alpha);
    // Waits with the event loop running, since the refresh need not have happened by the time
    // updateSupplier() returns.
    QTRY_COMPARE(_screen->model()->index(0, SupplierTableModel::PayableColumn).data().toString(),
                 Formatters::currency(900));
    stored("s-d", "Delta Traders", "9844000004", 0);
    QTRY_COMPARE(_screen->model()->rowCount(), 4);

    QCOMPARE(reset.count(), 0);
    // Looks up whatever row is current now instead of row 2, so the check holds wherever the new
    // supplier was inserted: the current index has to move along with gamma meds.
    QCOMPARE(_screen->model()->supplierAt(table->currentIndex().row()).name, QStringLiteral("gamma meds"));
    QVERIFY(table->selectionModel()->isRowSelected(table->currentIndex().row(), {}));
}

// The second row fixes the rule for unreadable amounts in this dialog: "abc" does not block
// saving, it is stored as 0.
void TestSupplierList::addSupplier_data() {
    QTest::addColumn<QString>("balanceTyped");
    QTest::addColumn<double>("balanceStored");
    QTest::newRow("opening payable") << "2500" << 2500.0;
    QTest::newRow("letters read as 0") << "abc" << 0.0;
}

void TestSupplierList::addSupplier() {
    QFETCH(QString, balanceTyped);
    QFETCH(double, balanceStored);
    openScreen();
    child<QPushButton>(_screen.get(), "addSupplierButton")->click();
    auto* dialog = _screen->findChild<SupplierDialog*>();
    QCOMPARE(child<QLineEdit>(dialog, "supplierBalance")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QPushButton>(dialog, "supplierSave")->text(), QStringLiteral("Save Supplier"));
    // The spaces around the name, and the one before the GSTIN, must be gone from the stored row
    // checked below.
    QTest::keyClicks(child<QLineEdit>(dialog, "supplierName"), QStringLiteral(" Alpha Pharma "));
    QTest::keyClicks(child<QLineEdit>(dialog, "supplierPhone"), QStringLiteral("9811000001"));
    QTest::keyClicks(child<QLineEdit>(dialog, "supplierGstin"), QStringLiteral(" 27AAAPL1234C1Z5"));
    // Replaces the "0.00" already in the field; typed keys would be inserted next to it.
    child<QLineEdit>(dialog, "supplierBalance")->setText(balanceTyped);
    child<QPlainTextEdit>(dialog, "supplierAddress")->setPlainText(QStringLiteral("Shop 4,\nPune"));
    child<QPushButton>(dialog, "supplierSave")->click();

    const QList<SupplierModel> suppliers = store().getSuppliers();
    QCOMPARE(suppliers.size(), 1);
    QCOMPARE(suppliers[0].name, QStringLiteral("Alpha Pharma"));
    QCOMPARE(suppliers[0].gstin.value_or(QString()), QStringLiteral("27AAAPL1234C1Z5"));
    // Fields left blank must be stored as unset, not as empty strings, since the table and the
    // ledger header show a placeholder for a missing value.
    QVERIFY(!suppliers[0].dlNumber);
    QVERIFY(!suppliers[0].email);
    QCOMPARE(suppliers[0].outstandingBalance, balanceStored);
    QVERIFY(rows("SELECT * FROM ledger_entries").isEmpty()); // a typed payable writes no entry
    // The dialog is still read here after it has closed, so closing must not destroy it within the
    // click itself.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(namesShown(), QStringList{"Alpha Pharma"});
    // The stored address has a line break; the table cell shows it on one line, with the break
    // turned into a space.
    QCOMPARE(_screen->model()->index(0, SupplierTableModel::AddressColumn).data().toString(),
             QStringLiteral("Shop 4, Pune"));
}

// A phone number made only of spaces counts as blank, even with a valid name. The refusal has to
// show both in the dialog's label and as a notice, and leave the dialog open with nothing stored.
void TestSupplierList::blankNameOrPhoneIsRefused() {
    openScreen();
    SupplierDialog* dialog = _screen->openEditor(std::nullopt);
    child<QLineEdit>(dialog, "supplierName")->setText(QStringLiteral("Alpha"));
    child<QLineEdit>(dialog, "supplierPhone")->setText(QStringLiteral("  "));
    // The second attempt checks that a refusal leaves no state behind that would let the next save
    // through.
    for (int press = 0; press < 2; ++press)
        QVERIFY(!dialog->save());
    QCOMPARE(child<QLabel>(dialog, "supplierDialogError")->text(),
             QStringLiteral("Name and phone number are required"));
    BottomNotice* notice = BottomNotice::current(dialog);
    QVERIFY(notice && notice->kind() == BottomNotice::Kind::Error);
    QCOMPARE(notice->text(), QStringLiteral("Name and phone number are required"));
    QVERIFY(dialog->isVisible());
    QVERIFY(store().getSuppliers().isEmpty());
}

// The untouched case guards against a lost update: the form shows 1000, the store moves on to
// 1600, and saving a new phone number must not write the old 1000 back. A retyped balance does win
// over the stored 1600.
void TestSupplierList::editSetsOrKeepsThePayable_data() {
    QTest::addColumn<QString>("balanceTyped"); // empty: the field is left as shown
    QTest::addColumn<double>("expected");
    QTest::newRow("retyped to 0") << "0" << 0.0;
    QTest::newRow("untouched keeps a purchase made meanwhile") << QString() << 1600.0;
}

void TestSupplierList::editSetsOrKeepsThePayable() {
    QFETCH(QString, balanceTyped);
    QFETCH(double, expected);
    stored("s-a", "Alpha Pharma", "9811000001", 1000);
    openScreen();
    // The dialog gets its copy of the supplier here, before the balance changes underneath it.
    // That order is what makes the shown 1000.00 out of date at the time of saving.
    SupplierDialog* dialog = _screen->openEditor(_screen->model()->supplierAt(0));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Supplier Profile"));
    QCOMPARE(child<QPushButton>(dialog, "supplierSave")->text(), QStringLiteral("Update Supplier"));
    QCOMPARE(child<QLineEdit>(dialog, "supplierBalance")->text(), QStringLiteral("1000.00"));
    // A purchase on credit raises the payable while the list still holds 1000.
    store().database().exec("UPDATE suppliers SET outstanding_balance = 1600 WHERE id = 's-a'");
    // Gives the save a real change in both cases, so an untouched balance is tested together with
    // an update that does happen.
    child<QLineEdit>(dialog, "supplierPhone")->setText(QStringLiteral("9811000009"));
    if (!balanceTyped.isEmpty())
        child<QLineEdit>(dialog, "supplierBalance")->setText(balanceTyped);
    QVERIFY(dialog->save());
    QCOMPARE(balanceOf("s-a"), expected);
    QCOMPARE(store().getSuppliers()[0].phone, QStringLiteral("9811000009"));
    QVERIFY(ledgerOf("s-a").isEmpty());
    // The queued copy must carry the balance that ended up in the database. With an untouched
    // field that is 1600; a payload built from the form would send 1000.
    const Json payload = Json::parse(queueRows().last()["payload_json"].get<std::string>());
    QCOMPARE(payload["outstanding_balance"].get<double>(), expected);
}

// Pays 700 twice: 2000 becomes 1300, then 600. The second round opens a new dialog from the list,
// so it passes only if the first payment has already reached the model.
void TestSupplierList::payThroughTheDialog() {
    stored("s-a", "Alpha Pharma", "9811000001", 2000);
    openScreen();
    double expected = 2000;
    for (int round = 0; round < 2; ++round) {
        // Moves the clock one minute further in each round, so the two payments are not made at
        // the same pinned moment.
        Clock::setNowForTesting(pinnedNow().addSecs(60 * (round + 1)));
        PaySupplierDialog* dialog = payDialog("s-a");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Make Payment to Alpha Pharma"));
        // The whole payable is offered as the amount, with two decimals: "2000.00" in the first
        // round, "1300.00" in the second.
        QCOMPARE(child<QLineEdit>(dialog, "payAmount")->text(), QString::number(expected, 'f', 2));
        QCOMPARE(child<QLabel>(dialog, "payBalance")->text(), Formatters::currency(expected));
        QCOMPARE(child<QLineEdit>(dialog, "payRemarks")->text(),
                 QStringLiteral("Payment Paid to Alpha Pharma"));
        // The mode kept for storage is shorter than the text in the combo box, so the two are
        // checked separately; the displayed text must not reach the ledger.
        QCOMPARE(dialog->paymentMode(), QStringLiteral("Bank Transfer"));
        QCOMPARE(child<QComboBox>(dialog, "payMode")->currentText(),
                 QStringLiteral("Bank Transfer (NEFT/RTGS)"));
        auto* amount = child<QLineEdit>(dialog, "payAmount");
        // Removes the offered amount, so the typed 700 stands alone.
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("700"));
        // The second entry is the cash mode, as the stored payment_mode "Cash" below confirms.
        // Reordering the list would change what this test pays with.
        child<QComboBox>(dialog, "payMode")->setCurrentIndex(1);
        child<QPushButton>(dialog, "payConfirm")->click();
        expected -= 700;

        QVERIFY(!dialog->isVisible());
        QCOMPARE(balanceOf("s-a"), expected);
        // Read without waiting: by the time the confirming click returns, the list must already
        // hold the new balance.
        QCOMPARE(_screen->model()->supplierAt(0).outstandingBalance, expected);
        const QList<Json> entries = ledgerOf("s-a");
        QCOMPARE(entries.size(), round + 1);
        const Json& entry = entries.last();
        QCOMPARE(text(entry["transaction_type"]), QStringLiteral("debit"));
        QCOMPARE(text(entry["reference_type"]), QStringLiteral("payment_out"));
        QVERIFY(text(entry["reference_id"]).startsWith(QStringLiteral("VOUCH-")));
        QCOMPARE(text(entry["payment_mode"]), QStringLiteral("Cash"));
        QCOMPARE(text(entry["notes"]), QStringLiteral("Payment Paid to Alpha Pharma"));
        QCOMPARE(entry["amount"].get<double>(), 700.0);
        QCOMPARE(entry["balance_after"].get<double>(), expected);
        // expected was already lowered, so adding 700 gives the balance before this payment: 1300
        // + 700 = 2000 in the first round. The dialog must keep both figures after it has closed.
        QCOMPARE(dialog->balanceBefore(), expected + 700);
        QCOMPARE(dialog->amountPaid(), 700.0);
    }
    QCOMPARE(_screen->totalChip()->text(), QStringLiteral("Total Payables: ") + Formatters::currency(600));
    // Each payment queued its entry.
    int queuedEntries = 0;
    // Each match adds 1, as the comparison is a bool. Counting by entity type leaves out other
    // rows that the payments may have queued.
    for (const Json& row : queueRows())
        queuedEntries += text(row["entity_type"]) == QLatin1String("ledger_entry");
    QCOMPARE(queuedEntries, 2);
}

void TestSupplierList::doubleClickedConfirmPaysOnce() {
    stored("s-a", "Alpha Pharma", "9811000001", 2000);
    openScreen();
    // Closing may delete the dialog while events are handled, so a QPointer is used: it becomes
    // null instead of dangling.
    QPointer<PaySupplierDialog> dialog = payDialog("s-a");
    child<QLineEdit>(dialog, "payAmount")->setText(QStringLiteral("700"));
    auto* confirm = child<QPushButton>(dialog, "payConfirm");
    // The double click reaches the button as two clicks, and the click after it is a third. Only
    // the first may pay.
    QTest::mouseDClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // If the dialog object still exists, calling confirm() directly must be refused too, so the
    // guard cannot rest on the button alone.
    if (dialog)
        QVERIFY(!dialog->confirm());
    QCOMPARE(ledgerOf("s-a").size(), 1);
    // 2000 - 700 = 1300; a second payment would have left 600.
    QCOMPARE(balanceOf("s-a"), 1300.0);
}

void TestSupplierList::amountNotAboveZeroRecordsNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
}

// Zero, empty and unreadable amounts are all refused in the same way: confirm() returns false, the
// dialog stays open with its error label shown, and no ledger entry is written.
void TestSupplierList::amountNotAboveZeroRecordsNothing() {
    QFETCH(QString, typed);
    stored("s-a", "Alpha Pharma", "9811000001", 0);
    openScreen();
    PaySupplierDialog* dialog = payDialog("s-a");
    QCOMPARE(child<QLineEdit>(dialog, "payAmount")->text(), QString()); // nothing owed: no amount offered
    child<QLineEdit>(dialog, "payAmount")->setText(typed);
    QVERIFY(!dialog->confirm());
    QVERIFY(dialog->isVisible());
    QVERIFY(!child<QLabel>(dialog, "payAmountError")->isHidden());
    QVERIFY(ledgerOf("s-a").isEmpty());
}

void TestSupplierList::pickedDateDatesThePayment() {
    stored("s-a", "Alpha Pharma", "9811000001", 1000);
    // The picker's range follows today, wherever today is.
    Clock::setNowForTesting(QDateTime(QDate(2031, 6, 1), QTime(11, 0), Qt::LocalTime));
    // Opened only after the clock was moved, so that the dialog takes 1 June 2031 as today.
    openScreen();
    PaySupplierDialog* dialog = payDialog("s-a");
    dialog->openDatePicker();
    auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("payCalendar"));
    QVERIFY(calendar);
    // The latest day is 365 days ahead, not a calendar year: with 29 February 2032 in between,
    // that ends on 31 May and not on 1 June.
    QCOMPARE(calendar->maximumDate(), QDate(2032, 5, 31));
    // The earliest day is the same date five years back. Subtracting 5 × 365 days would give 2
    // June, because 2028 has a leap day.
    QCOMPARE(calendar->minimumDate(), QDate(2026, 6, 1));
    QCOMPARE(calendar->selectedDate(), QDate(2031, 6, 1));
    calendar->setSelectedDate(QDate(2031, 5, 29));
    // Presses the picker's own OK button. The dialog's date changes to the selected day at
    // midnight local time, not to the time of day on the clock.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog->paymentDate(), QDateTime(QDate(2031, 5, 29), QTime(0, 0), Qt::LocalTime));
    QCOMPARE(child<QPushButton>(dialog, "payDateButton")->text(),
             Formatters::date(QDateTime(QDate(2031, 5, 29), QTime(0, 0))));
    child<QLineEdit>(dialog, "payAmount")->setText(QStringLiteral("300"));
    QVERIFY(dialog->confirm());
    const QList<Json> entries = ledgerOf("s-a");
    // Stored as local time with milliseconds and no zone suffix, and carrying the picked day, not
    // the day on which the payment was entered.
    QCOMPARE(text(entries[0]["created_at"]), QStringLiteral("2031-05-29T00:00:00.000"));
}

void TestSupplierList::failedPaymentIsShownAndRecordsNothing() {
    stored("s-a", "Alpha Pharma", "9811000001", 2000);
    openScreen();
    // The trigger rejects only inserts into ledger_entries, so the other writes of a payment could
    // still succeed alone. The unchanged balance and the empty queue below show that the payment
    // takes effect as a whole or not at all.
    store().database().exec("CREATE TRIGGER t BEFORE INSERT ON ledger_entries "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    PaySupplierDialog* dialog = payDialog("s-a");
    child<QLineEdit>(dialog, "payAmount")->setText(QStringLiteral("700"));
    QVERIFY(!dialog->confirm());
    BottomNotice* notice = BottomNotice::current(dialog);
    QVERIFY(notice && notice->kind() == BottomNotice::Kind::Error);
    // The database's own message is passed on after the fixed prefix, so the user sees the actual
    // cause.
    QCOMPARE(notice->text(), QStringLiteral("Could not record the payment: disk says no"));
    QVERIFY(dialog->isVisible());
    // The protection against paying twice has to be lifted after a failure, or the retry below
    // could not go through.
    QVERIFY(child<QPushButton>(dialog, "payConfirm")->isEnabled());
    QCOMPARE(balanceOf("s-a"), 2000.0);
    QVERIFY(queueRows().isEmpty());
    // Once the store takes writes again, the same dialog records the payment.
    store().database().exec("DROP TRIGGER t");
    QVERIFY(dialog->confirm());
    QCOMPARE(balanceOf("s-a"), 1300.0);
}

void TestSupplierList::ledgerDialogListsEntries() {
    stored("s-a", "Alpha Pharma", "9811000001", 2000);
    LedgerEntryModel purchase;
    purchase.partyType = QStringLiteral("supplier");
    purchase.partyId = QStringLiteral("s-a");
    purchase.partyName = QStringLiteral("Alpha Pharma");
    purchase.transactionType = QStringLiteral("credit");
    purchase.amount = 2000;
    purchase.referenceType = QStringLiteral("purchase");
    purchase.referenceId = QStringLiteral("PB-77");
    purchase.paymentMode = QStringLiteral("Credit");
    purchase.balanceAfter = 2000;
    purchase.createdAt = pinnedNow().addDays(-2);
    // Inserting the entry does not touch the supplier, so the balance of 2000 was given to
    // stored() separately. The payment of 700 then brings it to 1300, the figure the dialog shows.
    store().insertRow(QStringLiteral("ledger_entries"), purchase.toMap());
    store().recordPartyPayment("s-a", "Alpha Pharma", "supplier", 700, "Cash", {});
    openScreen();

    SupplierLedgerDialog* dialog = _screen->openLedger(_screen->model()->supplierAt(0));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->size(), QSize(800, 600));
    QCOMPARE(child<QLabel>(dialog, "ledgerContact")->text(),
             QStringLiteral("Phone: 9811000001  |  GSTIN: N/A  |  DL: N/A"));
    QCOMPARE(child<QLabel>(dialog, "ledgerBalance")->text(),
             QStringLiteral("Balance: ") + Formatters::currency(1300));
    PartyLedgerModel* model = dialog->model();
    QCOMPARE(model->rowCount(), 2);
    // The newest entry comes first: the payment is made at the pinned time, the purchase is dated
    // two days earlier.
    const LedgerEntryModel& payment = model->entryAt(0);
    QCOMPARE(SupplierLedgerDelegate::titleText(payment), QStringLiteral("Payment Out Voucher"));
    // The sign follows the effect on the payable: a payment lowers it and gets a minus, a purchase
    // raises it and gets a plus.
    QCOMPARE(SupplierLedgerDelegate::amountText(payment), QStringLiteral("- ") + Formatters::currency(700));
    // The "?" stands in for a missing reference, so an entry without one does not pass by
    // comparing against an empty ending, which fits any text.
    QVERIFY(SupplierLedgerDelegate::detailText(payment).endsWith(
        payment.referenceId.value_or(QStringLiteral("?"))));
    const LedgerEntryModel& bill = model->entryAt(1);
    QCOMPARE(SupplierLedgerDelegate::titleText(bill), QStringLiteral("Purchase Bill / Invoice"));
    QCOMPARE(SupplierLedgerDelegate::amountText(bill), QStringLiteral("+ ") + Formatters::currency(2000));
    QCOMPARE(SupplierLedgerDelegate::detailText(bill), QStringLiteral("Date: ") +
                                                           Formatters::dateTime(purchase.createdAt) +
                                                           QStringLiteral("  •  PB-77"));

    // The payment row's print button has its tooltip, and a screen reader hears what Enter on the
    // row does; the purchase row has no such button.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("supplierLedgerList"));
    QVERIFY(list);
    // The button is painted by the delegate and is no widget, so its place is computed from the
    // row's rectangle. The help event goes to the viewport because visualRect() uses viewport
    // coordinates.
    const QRect button = SupplierLedgerDelegate::printRect(list->visualRect(model->index(0)));
    QHelpEvent help(QEvent::ToolTip, button.center(), list->viewport()->mapToGlobal(button.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("View & Print Payment Receipt"));
    // The tooltip belongs to the whole application, so it is taken down before the test goes on.
    QToolTip::hideText();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    QVERIFY(rows && rows->childCount() == 2);
    QCOMPARE(rows->child(0)->text(QAccessible::Description), QStringLiteral("View & Print Payment Receipt"));
    QCOMPARE(rows->child(1)->text(QAccessible::Description), QString());

    // "Make Payment" closes the ledger and opens the pay dialog for the same supplier.
    child<QPushButton>(dialog, "ledgerPayButton")->click();
    QVERIFY(!dialog->isVisible());
    auto* pay = _screen->findChild<PaySupplierDialog*>();
    QVERIFY(pay && pay->isVisible());
    QCOMPARE(pay->windowTitle(), QStringLiteral("Make Payment to Alpha Pharma"));
}

void TestSupplierList::ledgerDialogWithoutEntries() {
    stored("s-a", "Alpha Pharma", "9811000001", 0, "27AAAPL1234C1Z5");
    openScreen();
    SupplierLedgerDialog* dialog = _screen->openLedger(_screen->model()->supplierAt(0));
    // With no entries the dialog creates no list at all, so code that uses list() has to expect
    // null.
    QVERIFY(!dialog->list());
    QCOMPARE(child<QLabel>(dialog, "ledgerEmpty")->text(),
             QStringLiteral("No ledger entries or payment receipts found for this supplier."));
    QCOMPARE(child<QLabel>(dialog, "ledgerContact")->text(),
             QStringLiteral("Phone: 9811000001  |  GSTIN: 27AAAPL1234C1Z5  |  DL: N/A"));
}

// Owed 500, paid 700: the voucher right after the payment and its reprint from the ledger show the
// same stored reference and the same previous payable (the balance stops at 0, so balance + amount
// would say 700).
void TestSupplierList::voucherAfterPaymentAndItsReprintAgree() {
    stored("s-a", "Alpha Pharma", "9811000001", 500);
    openScreen();
    PaySupplierDialog* pay = payDialog("s-a");
    // Paying more than is owed is accepted. The stored balance ends at 0 instead of going to -200,
    // so the previous payable cannot be worked out again from balance and amount.
    child<QLineEdit>(pay, "payAmount")->setText(QStringLiteral("700"));
    child<QPushButton>(pay, "payConfirm")->click();
    QCOMPARE(balanceOf("s-a"), 0.0);
    const QString reference = text(ledgerOf("s-a").last()["reference_id"]);
    QVERIFY(reference.startsWith(QStringLiteral("VOUCH-")));

    auto* first = _screen->findChild<SupplierPaymentReceiptDialog*>();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->voucherReference(), reference);
    QCOMPARE(child<QLabel>(first, "receiptPrevious")->text(), Formatters::currency(500));
    first->close();
    // Deletes the closed voucher now. Otherwise the findChild() further down could return this
    // first one and the reprint would be compared with itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The reprint, from the keyboard: Enter on the payment row of the ledger.
    SupplierLedgerDialog* ledger = _screen->openLedger(_screen->model()->supplierAt(0));
    QVERIFY(ledger);
    // Enter acts on the current row, so the payment, newest and therefore row 0, has to be made
    // current first.
    ledger->list()->setCurrentIndex(ledger->model()->index(0, 0));
    QTest::keyClick(ledger->list(), Qt::Key_Return);
    auto* reprint = _screen->findChild<SupplierPaymentReceiptDialog*>();
    QVERIFY(reprint && reprint->isVisible());
    QCOMPARE(reprint->voucherReference(), reference);
    QCOMPARE(child<QLabel>(reprint, "receiptPrevious")->text(), Formatters::currency(500));
    QCOMPARE(child<QLabel>(reprint, "receiptAmount")->text(), Formatters::currency(700));
    QCOMPARE(child<QLabel>(reprint, "receiptRemaining")->text(), Formatters::currency(0));
}

void TestSupplierList::deleteAsksFirst() {
    stored("s-a", "Alpha Pharma", "9811000001", 1500);
    stored("s-b", "Beta Distributors", "9822000002", 0);
    store().recordPartyPayment("s-a", "Alpha Pharma", "supplier", 500, "Cash", {});
    openScreen();
    ConfirmDialog::Question asked;
    // Declines first, then confirms. The refusal must leave the list as it was, so row 0 is still
    // Alpha Pharma in the second round.
    for (bool confirm : {false, true}) {
        // Answers in place of the user, and keeps the question so its texts can be checked
        // afterwards. It is set again in each round, as it stands for the next answer only.
        ConfirmDialog::setNextAnswer([&asked, confirm](const ConfirmDialog::Question& question) {
            asked = question;
            return confirm;
        });
        QCOMPARE(_screen->deleteSupplier(_screen->model()->supplierAt(0)), confirm);
        QCOMPARE(asked.title, QStringLiteral("Delete Supplier?"));
        // 1500 - 500 = 1000: the question must quote the payable after the payment, so the user
        // sees what is still owed before deleting.
        QCOMPARE(asked.text,
                 QStringLiteral("Are you sure you want to remove \"Alpha Pharma\"?\nOutstanding payable: ") +
                     Formatters::currency(1000));
        QCOMPARE(asked.confirmText, QStringLiteral("Delete"));
        QCOMPARE(asked.cancelText, QStringLiteral("Cancel"));
        const QStringList left =
            confirm ? QStringList{"Beta Distributors"} : QStringList{"Alpha Pharma", "Beta Distributors"};
        QCOMPARE(namesShown(), left);
    }
    // Its ledger stays.
    QCOMPARE(ledgerOf("s-a").size(), 1);
    QCOMPARE(text(queueRows().last()["operation"]), QStringLiteral("DELETE"));
}

void TestSupplierList::rowActionsFromMouseAndKeyboard() {
    stored("s-a", "Alpha Pharma", "9811000001", 1500);
    openScreen();
    QTableView* table = _screen->table();
    QCOMPARE(_screen->findChild<QStackedWidget*>()->currentWidget(), table);
    // The action buttons are drawn by the delegate within one cell. The click point is computed
    // with the delegate's own actionRect(), so it follows any change in their layout.
    const QRect cell = table->visualRect(_screen->model()->index(0, SupplierTableModel::ActionsColumn));
    // A click on the ledger button.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      SupplierTableDelegate::actionRect(cell, SupplierTableModel::LedgerAction).center());
    auto* ledger = _screen->findChild<SupplierLedgerDialog*>();
    QVERIFY(ledger && ledger->isVisible());
    ledger->reject();
    // The keyboard: E on the focused row edits it.
    _screen->activateWindow();
    // Keyboard focus takes effect only in an active window. It is awaited here, and again after
    // the editor closes, because the closed dialog had taken the activation.
    QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
    table->setFocus();
    table->setCurrentIndex(_screen->model()->index(0, 1));
    QTest::keyClick(table, Qt::Key_E);
    auto* editor = _screen->findChild<SupplierDialog*>();
    QVERIFY(editor && editor->isVisible() && editor->isEdit());
    editor->reject();
    _screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
    table->setFocus();
    // The current index is not set again, so P also shows that closing the editor left the user on
    // the same row.
    QTest::keyClick(table, Qt::Key_P);
    QVERIFY(_screen->findChild<PaySupplierDialog*>());
    // A screen reader cannot see the painted buttons, so the cell spells out all four actions in
    // its accessible text.
    const QString spoken =
        _screen->model()->index(0, SupplierTableModel::ActionsColumn).data(Qt::AccessibleTextRole).toString();
    QCOMPARE(spoken,
             QStringLiteral("Make Payment to Supplier, View Receipts & Ledger History, Edit Supplier, "
                            "Delete Supplier"));
}

// Supplies main() with the application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSupplierList)
#include "tst_supplier_list.moc"
