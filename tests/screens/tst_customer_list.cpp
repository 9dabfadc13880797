// The customer directory over a real store: the list and its search, the sheet with the khata
// history, and the profile dialog adding and editing customers.
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/PartyLedgerModel.h"
#include "core/Clock.h"
#include "core/Formatters.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/PosProvider.h"
#include "screens/customers/CustomerDirectoryModel.h"
#include "screens/customers/CustomerListScreen.h"
#include "screens/customers/CustomerProfileDialog.h"
#include "screens/customers/CustomerSheet.h"
#include "screens/customers/KhataEntryDelegate.h"
#include "support/PdfReader.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Writes the row directly, which queues nothing for the cloud, so tests can expect an empty queue
// afterwards. It also sets a balance no sale or payment explains. Doctor and notes stay unset when
// empty, so "none" is stored as a missing value and not as empty text. The returned copy carries
// the id needed for ledger entries.
CustomerModel stored(const QString& name, const QString& phone, double balance, const QString& doctor = {},
                     const QString& notes = {}) {
    CustomerModel customer;
    customer.name = name;
    customer.phone = phone;
    customer.outstandingBalance = balance;
    if (!doctor.isEmpty())
        customer.doctorName = doctor;
    if (!notes.isEmpty())
        customer.notes = notes;
    store().insertRow(QStringLiteral("customers"), customer.toMap());
    return customer;
}

// Gives null when the parent has no such child. Some tests use that to check that a section was
// never built.
template <class T> T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TestCustomerList : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchNarrowsTheList_data();
    void searchNarrowsTheList();
    void rowTexts();
    void revisitShowsTheActiveSearch();
    void addProfile_data();
    void addProfile();
    void blankNameOrPhoneSavesNothing_data();
    void blankNameOrPhoneSavesNothing();
    void gstinIsCheckedAndKept_data();
    void gstinIsCheckedAndKept();
    void profileEditAfterCreditSaleKeepsTheDues();
    void failedSaveIsShownAndKeepsTheDialog();
    void sheetShowsTheKhataHistory();
    void sheetWithoutHistoryOrDoctor();
    void sheetEditOpensTheProfile();
    void sheetSharesTheStatement();

private:
    CustomerListScreen* openScreen();
    QStringList namesShown() const;

    // Holds the store and the services the screen works on, so it has to outlive _screen. The
    // order of the two members gives the same guarantee if cleanup() did not run.
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<CustomerListScreen> _screen;
};

void TestCustomerList::init() {
    _fixture = std::make_unique<ScreenContext>();
    // Time stands still, so createdAt can be compared exactly. Tests that need an order in time
    // move the clock themselves.
    Clock::setNowForTesting(pinnedNow());
}

void TestCustomerList::cleanup() {
    // The screen goes first, because it refers to the fixture's context.
    _screen.reset();
    // Runs the deletions that closed dialogs and sheets have asked for while the store still
    // exists; otherwise they would stay pending past the end of the fixture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _fixture.reset();
    // Lifts the pinned time, which is a global setting and not part of the fixture.
    Clock::setNowForTesting(std::nullopt);
}

// Tests store their rows before calling this, so the list has them when it is first shown. The
// fixed size keeps the layout the same on every machine.
CustomerListScreen* TestCustomerList::openScreen() {
    _screen = std::make_unique<CustomerListScreen>(_fixture->context());
    _screen->resize(1280, 720);
    _screen->show();
    return _screen.get();
}

// Read from the screen's own model, so it gives the rows after the search and in the order shown.
QStringList TestCustomerList::namesShown() const {
    QStringList names;
    for (const CustomerModel& customer : _screen->model()->customers())
        names << customer.name;
    return names;
}

void TestCustomerList::searchNarrowsTheList_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // The customers are inserted as Meera, Asha, ravi, so this order shows that the list sorts by
    // name.
    QTest::newRow("nothing typed") << QString() << QStringList{"Asha Rao", "Meera Iyer", "ravi kumar"};
    QTest::newRow("upper case finds lower case") << "RAVI" << QStringList{"ravi kumar"};
    QTest::newRow("spaces around are trimmed") << "  meera " << QStringList{"Meera Iyer"};
    // The digits sit inside 9876543210 and 9112543299 but not in 9000011111: a match may begin
    // anywhere in the number.
    QTest::newRow("digits anywhere in the phone") << "5432" << QStringList{"Asha Rao", "Meera Iyer"};
    QTest::newRow("no match") << "zz" << QStringList{};
}

void TestCustomerList::searchNarrowsTheList() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    stored(QStringLiteral("Meera Iyer"), QStringLiteral("9876543210"), 0);
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 10);
    stored(QStringLiteral("ravi kumar"), QStringLiteral("9000011111"), 0);
    openScreen();
    // Typed key by key, so the list narrows on each character as it would for a user.
    QTest::keyClicks(_screen->searchField(), typed);
    QCOMPARE(namesShown(), expected);
    auto* states = _screen->findChild<QStackedWidget*>();
    // The stack shows either the list or a label, so an empty result is checked by which page is
    // current as well as by its text.
    if (expected.isEmpty()) {
        QCOMPARE(states->currentWidget()->objectName(), QStringLiteral("customersEmpty"));
        QCOMPARE(qobject_cast<QLabel*>(states->currentWidget())->text(),
                 QStringLiteral("No customers found."));
    } else {
        QCOMPARE(states->currentWidget(), _screen->list());
    }
    // Clearing the field brings every customer back.
    _screen->searchField()->clear();
    QCOMPARE(namesShown().size(), 3);
}

void TestCustomerList::rowTexts() {
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 0.01);
    stored(QStringLiteral("Bina Shah"), QStringLiteral("9000000002"), 1200, QStringLiteral("Dr. Kulkarni"),
           QStringLiteral("Diabetic"));
    openScreen();
    CustomerDirectoryModel* model = _screen->model();
    QCOMPARE(model->rowCount(), 2);
    const CustomerModel& asha = model->customerAt(0);
    QVERIFY(!asha.hasDues()); // a paisa left is settled
    QCOMPARE(CustomerDirectoryModel::detailText(asha), QStringLiteral("Phone: 9112543299 • Doctor: N/A"));
    // stored() sets no limit, so this is the model's default of 5000.
    QCOMPARE(CustomerDirectoryModel::limitText(asha), QStringLiteral("Limit: ") + Formatters::currency(5000));
    const CustomerModel& bina = model->customerAt(1);
    QVERIFY(bina.hasDues());
    QCOMPARE(CustomerDirectoryModel::detailText(bina),
             QStringLiteral("Phone: 9000000002 • Doctor: Dr. Kulkarni"));
    // The row is painted by a delegate, so the dues and the doctor must also be in the text a
    // screen reader gets.
    const QString spoken = model->index(1).data(Qt::AccessibleTextRole).toString();
    QVERIFY2(spoken.contains(Formatters::currency(1200)) && spoken.contains(QStringLiteral("Dr. Kulkarni")),
             qPrintable(spoken));
    // A customer without a name has no first letter; the result is empty text.
    QCOMPARE(CustomerDirectoryModel::avatarLetter(CustomerModel{}), QString());
}

// Hiding and showing the screen must leave the filter and the text in the field in step. A
// narrowed list above an empty field would look like lost customers.
void TestCustomerList::revisitShowsTheActiveSearch() {
    stored(QStringLiteral("Meera Iyer"), QStringLiteral("9876543210"), 0);
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 0);
    openScreen();
    QTest::keyClicks(_screen->searchField(), QStringLiteral("asha"));
    _screen->hide();
    _screen->show();
    // The list is still narrowed, and the field says by what.
    QCOMPARE(namesShown(), QStringList{"Asha Rao"});
    QCOMPARE(_screen->searchField()->text(), QStringLiteral("asha"));
    _screen->searchField()->clear();
    QCOMPARE(namesShown().size(), 2);
}

void TestCustomerList::addProfile_data() {
    QTest::addColumn<QString>("limitTyped");
    QTest::addColumn<double>("limitStored");
    QTest::newRow("default limit") << QStringLiteral("5000.00") << 5000.0;
    QTest::newRow("paise kept") << QStringLiteral("7500.25") << 7500.25;
    // Text that is no number falls back to 5000 and does not block the save.
    QTest::newRow("letters read as the default") << QStringLiteral("abc") << 5000.0;
}

// Goes through the button and the fields as a user would, then compares the stored row with what
// was typed: trimmed, with blank optional fields left unset.
void TestCustomerList::addProfile() {
    QFETCH(QString, limitTyped);
    QFETCH(double, limitStored);
    openScreen();
    child<QPushButton>(_screen.get(), "addCustomerButton")->click();
    auto* dialog = _screen->findChild<CustomerProfileDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Customer Profile"));
    QCOMPARE(child<QLineEdit>(dialog, "profileCreditLimit")->text(), QStringLiteral("5000.00"));
    QTest::keyClicks(child<QLineEdit>(dialog, "profileName"), QStringLiteral("  Kavya Nair "));
    QTest::keyClicks(child<QLineEdit>(dialog, "profilePhone"), QStringLiteral(" 9822011223"));
    // Spaces alone count as no email, so the stored value is missing and not empty text.
    QTest::keyClicks(child<QLineEdit>(dialog, "profileEmail"), QStringLiteral("   "));
    QTest::keyClicks(child<QLineEdit>(dialog, "profileDoctor"), QStringLiteral("Dr. Menon "));
    // setText replaces the 5000.00 the dialog starts with; typed keys would be added to it.
    child<QLineEdit>(dialog, "profileCreditLimit")->setText(limitTyped);
    child<QPlainTextEdit>(dialog, "profileNotes")->setPlainText(QStringLiteral("Penicillin allergy\n"));
    child<QPushButton>(dialog, "profileSave")->click();

    const QList<CustomerModel> customers = store().getCustomers();
    QCOMPARE(customers.size(), 1);
    const CustomerModel& kavya = customers[0];
    QCOMPARE(kavya.name, QStringLiteral("Kavya Nair"));
    QCOMPARE(kavya.phone, QStringLiteral("9822011223"));
    QVERIFY(!kavya.email);
    QVERIFY(!kavya.address);
    QCOMPARE(kavya.doctorName.value_or(QString()), QStringLiteral("Dr. Menon"));
    QCOMPARE(kavya.notes.value_or(QString()), QStringLiteral("Penicillin allergy"));
    QCOMPARE(kavya.creditLimit, limitStored);
    QCOMPARE(kavya.outstandingBalance, 0.0);
    QCOMPARE(kavya.createdAt, pinnedNow());
    QCOMPARE(namesShown(), QStringList{"Kavya Nair"});
    QVERIFY(!dialog->isVisible());
    // One save makes one entry for the cloud, no more.
    QCOMPARE(queueRows().size(), 1);
}

// Each row leaves one of the two required fields blank and names the label that has to appear.
void TestCustomerList::blankNameOrPhoneSavesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("marked");
    QTest::newRow("phone of spaces") << "Kavya"
                                     << "   "
                                     << "profilePhoneError";
    QTest::newRow("no name") << ""
                             << "9822011223"
                             << "profileNameError";
}

// Calls save() directly, so its result can be checked along with the marked field, the empty store
// and the empty queue.
void TestCustomerList::blankNameOrPhoneSavesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, marked);
    openScreen();
    CustomerProfileDialog* dialog = _screen->openProfile(std::nullopt);
    child<QLineEdit>(dialog, "profileName")->setText(name);
    child<QLineEdit>(dialog, "profilePhone")->setText(phone);
    // Refusing twice shows that the first attempt left nothing behind that would let the second
    // one through.
    for (int press = 0; press < 2; ++press)
        QVERIFY(!dialog->save());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->findChild<QLabel*>(marked)->isHidden());
    QVERIFY(store().getCustomers().isEmpty());
    QVERIFY(queueRows().isEmpty());
}

void TestCustomerList::gstinIsCheckedAndKept_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // under the field; empty when taken
    QTest::addColumn<QString>("stored");  // after the save (a refused one corrected); empty: none
    // A well-formed number the refused rows are corrected to. It differs from all the typed ones,
    // so a stored value cannot have come from the first attempt.
    const QString corrected = QStringLiteral("29AAGCB7383J1Z4");
    QTest::newRow("lower case, spaces around") << " 27aapfu0939f1zv "
                                               << ""
                                               << "27AAPFU0939F1ZV";
    QTest::newRow("none") << ""
                          << ""
                          << "";
    // The valid number of the first row with an X added: 16 characters where 15 are asked for.
    QTest::newRow("sixteen characters") << "27AAPFU0939F1ZVX"
                                        << "A GSTIN has 15 characters" << corrected;
    // Right length, but the state codes start at 01, so this one is refused for its first two
    // digits.
    QTest::newRow("state 00") << "00AAPFU0939F1ZV"
                              << "The GSTIN's state code 00 is not a state (01 to 38)" << corrected;
    // The first row's number with its last character changed from V to 5. Length and state are
    // right, so the check character alone gives it away.
    QTest::newRow("check character mistyped")
        << "27AAPFU0939F1Z5"
        << "This GSTIN's last character does not match: check it for a typing mistake" << corrected;
}

// A business customer's GSTIN, added and then edited twice: a wrong one is marked under the field
// and stores nothing (or leaves the stored one); a right one is stored upper-cased and shows when the
// profile is opened again; emptied, the customer has none.
void TestCustomerList::gstinIsCheckedAndKept() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Hides the helper stored() for the rest of this function, so rows cannot be added with it
    // here.
    QFETCH(QString, stored);
    // Tells "no customer saved" apart from "saved without a GSTIN", which would otherwise both
    // read as empty.
    const auto gstinStored = [] {
        const QList<CustomerModel> customers = store().getCustomers();
        return customers.isEmpty() ? QStringLiteral("(no customer)") : customers[0].gstin.value_or(QString());
    };
    // Types `text`, saves, and returns the message shown under the field.
    const auto saveWith = [](CustomerProfileDialog* dialog, const QString& text) {
        QLineEdit* gstin = child<QLineEdit>(dialog, "profileGstin");
        // Emptied first, because keyClicks adds to what the field already holds.
        gstin->clear();
        QTest::keyClicks(gstin, text);
        dialog->save();
        QLabel* error = child<QLabel>(dialog, "profileGstinError");
        // The label's text counts while it is shown; an empty result therefore means the number
        // was taken.
        return error->isHidden() ? QString() : error->text();
    };
    openScreen();
    CustomerProfileDialog* dialog = _screen->openProfile(std::nullopt);
    QCOMPARE(child<QLineEdit>(dialog, "profileGstin")->accessibleName(),
             QStringLiteral("GSTIN (business customers)"));
    // Tab moves the focus in an active window, so this wait comes before the check that GSTIN
    // follows the address.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    child<QLineEdit>(dialog, "profileAddress")->setFocus();
    QTest::keyClick(child<QLineEdit>(dialog, "profileAddress"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "profileGstin"));
    child<QLineEdit>(dialog, "profileName")->setText(QStringLiteral("Mehta Traders"));
    child<QLineEdit>(dialog, "profilePhone")->setText(QStringLiteral("9822011223"));
    QCOMPARE(saveWith(dialog, typed), message);
    if (!message.isEmpty()) {
        QVERIFY(dialog->isVisible());
        QVERIFY(store().getCustomers().isEmpty());
        QVERIFY(queueRows().isEmpty());
        // The same dialog is corrected and saved again, so the message of the first attempt has to
        // go away.
        QCOMPARE(saveWith(dialog, stored), QString());
    }
    QVERIFY(!dialog->isVisible());
    QCOMPARE(gstinStored(), stored);

    // Edited: the stored one shows; the same typing is refused or taken again, then another is kept.
    dialog = _screen->openProfile(_screen->model()->customerAt(0));
    QCOMPARE(child<QLineEdit>(dialog, "profileGstin")->text(), stored);
    // Editing follows the same rule as adding: what was refused for a new customer is refused
    // again, and the stored number stays.
    QCOMPARE(saveWith(dialog, typed), message);
    if (!message.isEmpty()) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(gstinStored(), stored);
        QCOMPARE(saveWith(dialog, QStringLiteral("24AAACC1206D1ZM")), QString());
    } else {
        // The save just made closed the dialog, so it is opened again. In the branch above the
        // refusal kept it open.
        dialog = _screen->openProfile(_screen->model()->customerAt(0));
        QCOMPARE(saveWith(dialog, QStringLiteral("24aaacc1206d1zm")), QString());
    }
    QCOMPARE(gstinStored(), QStringLiteral("24AAACC1206D1ZM"));
    dialog = _screen->openProfile(_screen->model()->customerAt(0));
    QCOMPARE(child<QLineEdit>(dialog, "profileGstin")->text(), QStringLiteral("24AAACC1206D1ZM"));
    // Spaces alone remove the number.
    QCOMPARE(saveWith(dialog, QStringLiteral("  ")), QString());
    QCOMPARE(gstinStored(), QString());
    // gstinStored() reads a missing value and empty text alike, so this makes sure the field is
    // truly unset.
    QVERIFY(!store().getCustomers()[0].gstin.has_value());
}

// Editing a profile must not write back an old balance. The sale changes the balance in the store
// while the directory still holds the earlier figure, and saving the profile has to keep the
// store's.
void TestCustomerList::profileEditAfterCreditSaleKeepsTheDues() {
    AppContext& ctx = _fixture->context();
    CustomerModel ravi;
    ravi.name = QStringLiteral("Ravi Kumar");
    ravi.phone = QStringLiteral("9876543210");
    ravi.creditLimit = 7500.25;
    // insertCustomer() stores the row, while the local copy goes on showing no dues. That copy is
    // handed to the counter in both rounds.
    store().insertCustomer(ravi);
    MedicineModel medicine;
    medicine.name = QStringLiteral("Dolo 650");
    store().insertMedicine(medicine);
    BatchModel batch;
    batch.medicineId = medicine.id;
    batch.batchNumber = QStringLiteral("DL1");
    batch.expiryDate = QStringLiteral("12/27");
    batch.saleRate = 30;
    batch.mrp = 32;
    batch.stockQuantity = 50;
    store().insertBatch(batch);
    openScreen();
    QCOMPARE(_screen->model()->customerAt(0).outstandingBalance, 0.0);

    PosProvider& pos = ctx.get<PosProvider>();
    // The sum of what the sales left unpaid, and so the balance the store has to reach.
    double owed = 0;
    // The second round starts with dues already there. If a sale leaves d unpaid, the store must
    // hold d after the first and 2d after the second; writing back the directory's copy would give
    // 0 and then d.
    for (int round = 1; round <= 2; ++round) {
        // A credit sale at the counter raises the dues in the store; the directory's copy is older.
        pos.addItem(medicine, batch);
        pos.selectCustomer(ravi);
        pos.setPaymentMode(QStringLiteral("Credit (Khata)"));
        owed += pos.checkout().dueAmount;
        QVERIFY(owed > 0);
        QCOMPARE(store().getCustomers()[0].outstandingBalance, owed);

        CustomerProfileDialog* dialog = _screen->openProfile(_screen->model()->customerAt(0));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Customer Profile"));
        QCOMPARE(child<QLineEdit>(dialog, "profileCreditLimit")->text(), QStringLiteral("7500.25"));
        // Different text each round, so every save has a real change to write.
        child<QLineEdit>(dialog, "profileDoctor")->setText(QStringLiteral("Dr. Round %1").arg(round));
        QVERIFY(dialog->save());

        const CustomerModel saved = store().getCustomers()[0];
        QCOMPARE(saved.outstandingBalance, owed);
        QCOMPARE(saved.creditLimit, 7500.25);
        QCOMPARE(saved.doctorName.value_or(QString()), QStringLiteral("Dr. Round %1").arg(round));
        QCOMPARE(saved.createdAt, ravi.createdAt);
        // After the save the directory has caught up with the balance too, not just with the
        // doctor's name.
        QCOMPARE(_screen->model()->customerAt(0).outstandingBalance, owed);
    }
}

void TestCustomerList::failedSaveIsShownAndKeepsTheDialog() {
    stored(QStringLiteral("Meera Iyer"), QStringLiteral("9876543210"), 300);
    openScreen();
    // Every later update of a customer fails with this text, while reading still works. It is
    // added after the screen has opened, so the dialog starts from good data.
    store().database().exec("CREATE TRIGGER t BEFORE UPDATE ON customers "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    CustomerProfileDialog* dialog = _screen->openProfile(_screen->model()->customerAt(0));
    child<QLineEdit>(dialog, "profileName")->setText(QStringLiteral("Meera S. Iyer"));
    QVERIFY(!dialog->save());
    BottomNotice* notice = BottomNotice::current(dialog);
    QVERIFY(notice);
    QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
    // The database's own reason reaches the user behind a plain sentence.
    QCOMPARE(notice->text(), QStringLiteral("Could not save the customer: disk says no"));
    QVERIFY(dialog->isVisible());
    // The button has to be usable again, so the user can retry with the text still in the dialog.
    QVERIFY(child<QPushButton>(dialog, "profileSave")->isEnabled());
    QCOMPARE(store().getCustomers()[0].name, QStringLiteral("Meera Iyer"));
    // The change that failed must not be sent to the cloud either.
    QVERIFY(queueRows().isEmpty());
}

// Starts at dues of 1200 and takes payments of 500 and 200, so the sheet first shows 500 with two
// entries. Between the rounds a sale is added behind the screen's back, and the second opening
// must show it.
void TestCustomerList::sheetShowsTheKhataHistory() {
    const CustomerModel meera = stored(QStringLiteral("Meera Iyer"), QStringLiteral("9876543210"), 1200,
                                       QStringLiteral("Dr. Rao"), QStringLiteral("Asthma"));
    // The entries are a minute apart, which fixes their order: the history shows the newest first.
    Clock::setNowForTesting(pinnedNow().addSecs(60));
    store().recordPartyPayment(meera.id, meera.name, "customer", 500, "Cash", "Part payment");
    Clock::setNowForTesting(pinnedNow().addSecs(120));
    // Has no note, so its title falls back to the transaction type, "payment_in".
    store().recordPartyPayment(meera.id, meera.name, "customer", 200, "UPI / QR", {});
    openScreen();
    _screen->resize(1000, 700);

    // Clicking the row reads the ledger and opens the sheet; twice, the second read seeing more.
    for (int round = 0; round < 2; ++round) {
        // The click goes to the middle of the row in the viewport, which is where a list view
        // receives its mouse events.
        const QRect row = _screen->list()->visualRect(_screen->model()->index(0));
        QTest::mouseClick(_screen->list()->viewport(), Qt::LeftButton, {}, row.center());
        auto* sheet = _screen->window()->findChild<CustomerSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->heightFraction(), 0.7);
        QCOMPARE(child<QLabel>(sheet, "sheetDues")->text(), Formatters::currency(round == 0 ? 500 : 300));
        QCOMPARE(child<QLabel>(sheet, "sheetCreditLimit")->text(), Formatters::currency(5000));
        QVERIFY(child<QWidget>(sheet, "sheetDoctor"));
        QVERIFY(child<QWidget>(sheet, "sheetNotes"));
        auto* model = qobject_cast<PartyLedgerModel*>(sheet->history()->model());
        QCOMPARE(model->rowCount(), round == 0 ? 2 : 3);
        const LedgerEntryModel& newest = model->entryAt(0);
        QCOMPARE(KhataEntryDelegate::titleText(newest),
                 round == 0 ? QStringLiteral("payment_in") : QStringLiteral("Khata debit"));
        // The oldest entry is last: index 1 of two, then index 2 of three once the sale is on top.
        QCOMPARE(KhataEntryDelegate::titleText(model->entryAt(round == 0 ? 1 : 2)),
                 QStringLiteral("Part payment"));
        // The payment of 200 moves down one place in the second round. Payments carry a minus, and
        // the sale below a plus.
        QCOMPARE(KhataEntryDelegate::amountText(model->entryAt(round == 0 ? 0 : 1)),
                 QStringLiteral("- ") + Formatters::currency(200));
        if (round == 1)
            QCOMPARE(KhataEntryDelegate::amountText(newest),
                     QStringLiteral("+ ") + Formatters::currency(100));
        // The height is held between 0.5 and 0.9 of the window: 0.95 becomes 0.9 and 0.2 becomes
        // 0.5.
        sheet->setHeightFraction(0.95);
        QCOMPARE(sheet->heightFraction(), 0.9);
        sheet->setHeightFraction(0.2);
        QCOMPARE(sheet->heightFraction(), 0.5);
        QCOMPARE(sheet->panel()->height(), _screen->window()->height() / 2);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        // Removes the closed sheet for good; findChild in the next round could otherwise return it
        // instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (round == 0) {
            // A sale on khata meanwhile, written as the counter writes it.
            LedgerEntryModel sale;
            sale.partyType = QStringLiteral("customer");
            sale.partyId = meera.id;
            sale.partyName = meera.name;
            sale.transactionType = QStringLiteral("debit");
            sale.amount = 100;
            sale.referenceType = QStringLiteral("sale");
            sale.notes = QStringLiteral("Khata debit");
            sale.balanceAfter = 400;
            // Later than both payments, so the sale becomes entry 0.
            sale.createdAt = pinnedNow().addSecs(180);
            store().insertRow(QStringLiteral("ledger_entries"), sale.toMap());
            // The sheet takes its dues from the customer's row: it must show these 300, not the
            // 400 in the entry's balanceAfter.
            store().database().exec("UPDATE customers SET outstanding_balance = 300");
            // The two writes went past the provider, so its copy of the customers is read again.
            _fixture->context().get<CustomerProvider>().loadCustomers();
        }
    }
}

void TestCustomerList::sheetWithoutHistoryOrDoctor() {
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 0);
    openScreen();
    CustomerSheet* sheet = _screen->openSheet(0);
    QVERIFY(sheet);
    // The sections for doctor and notes are left out altogether, not built and hidden, and without
    // entries there is no history view either.
    QVERIFY(!child<QWidget>(sheet, "sheetDoctor"));
    QVERIFY(!child<QWidget>(sheet, "sheetNotes"));
    QVERIFY(!sheet->history());
    QCOMPARE(child<QLabel>(sheet, "sheetHistoryEmpty")->text(),
             QStringLiteral("No past credit transactions found."));
    sheet->closeSheet();
}

// The edit button closes the sheet and opens the profile in edit mode, filled from the same
// customer. Cancelling must leave the stored balance of 250 as it was.
void TestCustomerList::sheetEditOpensTheProfile() {
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 250, QStringLiteral("Dr. Rao"));
    openScreen();
    CustomerSheet* sheet = _screen->openSheet(0);
    child<QToolButton>(sheet, "sheetEditButton")->click();
    QVERIFY(!sheet->isVisible());
    auto* dialog = _screen->findChild<CustomerProfileDialog*>();
    QVERIFY(dialog && dialog->isVisible() && dialog->isEdit());
    QCOMPARE(child<QLineEdit>(dialog, "profileName")->text(), QStringLiteral("Asha Rao"));
    QCOMPARE(child<QLineEdit>(dialog, "profileDoctor")->text(), QStringLiteral("Dr. Rao"));
    child<QPushButton>(dialog, "profileCancel")->click();
    QCOMPARE(store().getCustomers()[0].outstandingBalance, 250.0);
}

void TestCustomerList::sheetSharesTheStatement() {
    stored(QStringLiteral("Asha Rao"), QStringLiteral("9112543299"), 900);
    // Recorded before the screen opens, so the sheet starts with 900 - 150 = 750 due, the figure
    // the statement must print.
    store().recordPartyPayment(store().getCustomers()[0].id, QStringLiteral("Asha Rao"),
                               QStringLiteral("customer"), 150, QStringLiteral("Cash"),
                               QStringLiteral("Paid at the counter"));
    openScreen();
    CustomerSheet* sheet = _screen->openSheet(0);
    // Removed with everything in it at the end of the test, so no statement is left on the disk.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("statement.pdf"));
    // Answers the next save question with this path, so no file dialog opens. It has to be set
    // before the click.
    DocumentOutput::setNextSaveAnswer([&file](const QString&) { return file; });
    auto* share = child<QPushButton>(sheet, "sheetShareButton");
    QCOMPARE(share->accessibleName(), QStringLiteral("Share Statement"));
    share->click();
    // Sharing leaves the sheet open, so the user can carry on from there.
    QVERIFY(sheet->isVisible());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Reads the text back out of the written file, so the check covers what a recipient would see
    // and not just that a file exists.
    const QString pdfText = PdfReader(saved.readAll()).text();
    QVERIFY2(pdfText.contains(QStringLiteral("Outstanding Dues: INR 750.00")), qPrintable(pdfText));
    QVERIFY(pdfText.contains(QStringLiteral("Paid at the counter")));
    sheet->closeSheet();
}

QTEST_MAIN(TestCustomerList)
#include "tst_customer_list.moc"
