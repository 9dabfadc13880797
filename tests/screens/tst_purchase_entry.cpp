// The purchase page driven through its widgets over a real store: a whole purchase typed in, the
// lines it refuses, the edit-line and add-supplier dialogs, the rate watch, the invoice date, and
// the photo intake against the chat-completions stand-in.
#include "ChatCompletionsStandIn.h"
#include "CounterFixture.h"
#include "components/common/BottomNotice.h"
#include "components/common/ElidingComboBox.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/AppTheme.h"
#include "core/Config.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/purchases/AddSupplierDialog.h"
#include "screens/purchases/DraftLinesCard.h"
#include "screens/purchases/DraftLinesModel.h"
#include "screens/purchases/EditLineDialog.h"
#include "screens/purchases/InvoiceTotalsBar.h"
#include "screens/purchases/LineActionDelegate.h"
#include "screens/purchases/LineItemForm.h"
#include "screens/purchases/MedicinePicker.h"
#include "screens/purchases/MedicineSuggestionModel.h"
#include "screens/purchases/PurchaseEntryScreen.h"
#include "screens/purchases/SupplierInvoiceCard.h"
#include "support/NoticeChecks.h"
#include "support/PinnedNow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The same string goes to both ends in startModel(): the local model server is told to require it
// and the settings are given it to send. Change it in one place only, here, so that both ends stay
// equal.
const QString kApiKey = QStringLiteral("sk-or-v1-kestora-purchase-test");

// Meant for text columns of a row: it asks the value for a std::string. Numeric columns are read
// in the tests with get<int>() or get<double>() instead.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so no
// test sees another's store, page or clock. A test first seeds the store and, where needed, the
// draft, then calls openScreen(), because the page loads its lists on opening. It then sends real
// key and mouse events to the widgets and checks up to four places: the widgets, the draft in the
// PurchaseProvider, the database rows and the notice at the bottom of the page.
class TestPurchaseEntry : public QObject {
    Q_OBJECT

private:
    // Declared before the page and the model server, so that by C++ member order it is destroyed
    // after them. The page is built from this fixture's context and must not outlive it; cleanup()
    // keeps the same rule explicitly.
    std::unique_ptr<CounterFixture> _f;
    // Null until openScreen() has run. The helpers form(), lineField(), child(), cell(),
    // clickAction() and openDialog() go straight through this pointer, so a test may call them
    // only while the page is open.
    std::unique_ptr<PurchaseEntryScreen> _screen;
    // Set by startModel() alone, so it stays null in the tests that never send a photo.
    std::unique_ptr<ChatCompletionsStandIn> _model;
    MedicineModel _crocin;
    MedicineModel _dolo;
    BatchModel _crocinBatch;

    // The provider comes from the same context the page is built from. A draft prepared here
    // therefore shows on the page, and a line added on the page can be read back here.
    PurchaseProvider& purchases() { return _f->context().get<PurchaseProvider>(); }
    LineItemForm* form() { return _screen->lineForm(); }
    QLineEdit* lineField(const char* name) { return form()->field(QString::fromLatin1(name)); }
    // Searches the page's whole widget tree by object name and type, and gives null when nothing
    // matches. The object names are thus part of what these tests rely on: renaming one in the
    // page breaks the lookup.
    template <class T> T* child(const char* name) {
        return _screen->findChild<T*>(QString::fromLatin1(name));
    }
    BottomNotice* notice() { return BottomNotice::current(_screen.get()); }

    // A failed QVERIFY in a helper returns from the helper and not from the test that called it,
    // so later lines of the test may still run after a failure reported here.
    void openScreen() {
        _screen = std::make_unique<PurchaseEntryScreen>(_f->context());
        // This width gives the row layout of the cards, as the "1280" row of layoutFollowsTheWidth
        // shows. Tests that need another size resize the page after this call.
        _screen->resize(1280, 720);
        _screen->show();
        // Keyboard focus and shortcuts belong to the active window. Without this wait the focus
        // checks and Ctrl+S would depend on how quickly the window system activates the page.
        QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
        QCoreApplication::processEvents(); // the lists load after the first frame
    }

    // Types into the medicine field and clicks the suggestion with that name.
    void chooseMedicine(const QString& typed, const QString& name) {
        QLineEdit* search = form()->picker()->field();
        search->setFocus();
        search->clear();
        // Key clicks make the field emit textEdited, as typing does. setText() does not emit it,
        // so a completer fed by typing would stay closed.
        QTest::keyClicks(search, typed);
        MedicineSuggestionModel* model = form()->picker()->suggestions();
        // Starts at -1 so that a name missing from the suggestions fails below with that name as
        // the message, instead of clicking on some other row.
        int row = -1;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->medicineAt(i).name == name)
                row = i;
        }
        QVERIFY2(row >= 0, qPrintable(name));
        QAbstractItemView* popup = form()->picker()->completer()->popup();
        // The popup opens through the event loop. It must be on screen before the click, since the
        // click position is computed from the geometry of its rows.
        QTRY_VERIFY(popup->isVisible());
        // Item views take mouse events on their viewport, and visualRect() is in viewport
        // coordinates, so both belong together. The row found in the suggestion model is used as
        // the row of the popup's own model, which relies on the two having the same order.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(row, 0)).center());
        QCOMPARE(form()->picker()->selected()->name, name);
    }

    // Takes plain strings so that a test can type values the form must refuse, such as "-10" or
    // "Nov 27". Unit, pack size, HSN code, sale rate and GST are not touched: they keep what the
    // medicine, the MRP or the form's defaults put there.
    void typeLine(const QString& batch, const QString& expiry, const QString& rate, const QString& mrp,
                  const QString& quantity, const QString& free) {
        // Pairs each object name with its text, in the order in which Tab reaches these fields on
        // the form. The MRP has to be typed for the sale rate to follow it.
        const QList<QPair<const char*, QString>> texts{
            {"purchaseBatchField", batch}, {"purchaseExpiryField", expiry},     {"purchaseRateField", rate},
            {"purchaseMrpField", mrp},     {"purchaseQuantityField", quantity}, {"purchaseFreeField", free}};
        for (const auto& [name, value] : texts) {
            QLineEdit* edit = lineField(name);
            // The fields may already hold a value; the quantity, for one, starts at 10. Typing 5
            // without clearing would add a digit to the 10 instead of replacing it.
            edit->clear();
            QTest::keyClicks(edit, value);
        }
    }

    // The edit and delete icons have no widgets of their own to look up: both lie in the Action
    // column's cell, and the delegate tells where each one is. The click is therefore aimed at the
    // centre of that rectangle.
    void clickAction(int row, LineActionDelegate::Action action) {
        QTableView* table = _screen->linesCard()->table();
        const QRect cell = table->visualRect(table->model()->index(row, DraftLinesModel::Action));
        // visualRect() gives an invalid rectangle for a row that does not exist, so a wrong row
        // number fails here and not as a click that hits nothing.
        QVERIFY(cell.isValid());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          LineActionDelegate::actionRect(cell, action).center());
    }

    // Relies on the dialogs being opened without blocking: the click that opens one returns, and
    // the test then finds the dialog among the page's children. A closed dialog may still be a
    // child for a while, so hidden ones are passed over. Gives null when none is visible, which
    // the tests also use to wait for a dialog to close.
    template <class Dialog> Dialog* openDialog() {
        Dialog* found = nullptr;
        for (Dialog* dialog : _screen->findChildren<Dialog*>())
            if (dialog->isVisible())
                found = dialog;
        return found;
    }

    // Reads the model's display text, so the expectations are the formatted strings a user sees,
    // such as "5 + 1", and not raw numbers.
    QString cell(int row, int column) {
        return _screen->linesCard()->linesModel()->index(row, column).data().toString();
    }

    // Writes a small file into the fixture's temporary documents folder, so that a scan has
    // something to read. The QFile closes when the function returns, which puts the bytes on disk
    // before the caller uses the path.
    QString imageFile() {
        const QString path = _f->temp().documentsFolder() + QStringLiteral("/invoice.jpg");
        QFile file(path);
        // QVERIFY contains a plain return and cannot be used in a function that returns a value,
        // so a failed write ends the program through qFatal().
        if (!file.open(QIODevice::WriteOnly) || file.write("\xff\xd8\xff\xe0 photo") < 0)
            qFatal("cannot write the photo");
        return path;
    }

    // The order matters: the server must be listening before its address is known, the address
    // must be in the environment before Config reads it again, and the key is stored last. Tests
    // call this before openScreen() and scan().
    void startModel() {
        _model = std::make_unique<ChatCompletionsStandIn>();
        QVERIFY(_model->listenOnLoopback());
        _model->setRequiredApiKey(kApiKey);
        qputenv("KESTORA_OPENROUTER_BASE_URL", _model->baseUrl().toEncoded());
        Config::reload();
        // Runs the event loop until the coroutine has finished, so the key is stored when
        // startModel() returns.
        QCoro::waitFor(_f->settings().setOpenRouterApiKey(kApiKey));
    }

    // Runs one scan from the button to its end. Waiting with QTRY_VERIFY keeps the event loop
    // turning, which the request to the local server and its answer need. Success or failure is
    // left to the caller, who reads it from the notice.
    void scan() {
        const QString photo = imageFile();
        // Replaces the file dialog, which would otherwise wait for a user. The path is captured by
        // value because the page keeps the function after this local variable is gone.
        _screen->setImageChooser([photo](QWidget*) { return photo; });
        QTest::mouseClick(_screen->scanButton(), Qt::LeftButton);
        QTRY_VERIFY(!_screen->isScanning());
    }

private slots:
    // Builds the small catalogue the tests count on: Crocin 650 with 50 in stock in one batch, and
    // Dolo 650 with no batch at all. Any Dolo batch found later was therefore made by a purchase
    // in the test.
    void init() {
        _f = std::make_unique<CounterFixture>();
        // Pins the program's clock, so that dates can be compared as constants. The pinned day is
        // 14 March 2025, as the invoice date checks below expect.
        Clock::setNowForTesting(pinnedNow());
        _crocin = _f->addMedicine(QStringLiteral("Crocin 650"), QStringLiteral("Strip"), 15);
        _crocinBatch = _f->addBatch(_crocin, QStringLiteral("CR-JAN"), QStringLiteral("01/26"), 100, 50);
        _dolo = _f->addMedicine(QStringLiteral("Dolo 650"), QStringLiteral("Tablet"), 10);
    }

    // A failed load of the suppliers is told, not only logged.
    void unreadableSuppliersSayWhy() {
        // Done before the page opens, so that its very first load of the suppliers fails.
        DatabaseHelper::instance().database().exec("DROP TABLE suppliers");
        openScreen();
        // The helper answers with an empty string when the error notice is as expected, and
        // otherwise with a description, which becomes the failure message.
        const QString problem = errorNoticeProblem(
            _screen.get(), QStringLiteral("Could not load the suppliers: "), QStringLiteral("suppliers"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Qt Test calls this after a failed test too. The page goes first because it works on the
    // fixture's context, and the fixture goes last. Giving the clock no value returns it to real
    // time, so a pinned day does not leak into the next test.
    void cleanup() {
        _screen.reset();
        _model.reset();
        _f.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // A new supplier, one line topping up an existing batch and one new batch with free packs, saved
    // with Ctrl+S: everything the purchase moves, and the counter selling the new batch at once.
    void wholePurchase() {
        openScreen();
        QTest::mouseClick(_screen->invoiceCard()->addSupplierButton(), Qt::LeftButton);
        // The dialog may delete itself once it is closed. QPointer turns null in that case, so the
        // check after the save can accept either a deleted or a hidden dialog without touching
        // freed memory.
        QPointer<AddSupplierDialog> dialog = openDialog<AddSupplierDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("supplierNameField"), "Apex Pharma Distributors");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("supplierPhoneField"), "9822011111");
        auto* opening = dialog->findChild<QLineEdit*>("supplierOpeningField");
        opening->clear();
        QTest::keyClicks(opening, "500");
        QTest::mouseClick(dialog->findChild<QPushButton*>("addSupplierSave"), Qt::LeftButton);
        QVERIFY(!dialog || !dialog->isVisible());
        // Saving the dialog also selects the new supplier on the invoice, with the opening balance
        // of 500 already shown as due.
        QCOMPARE(_screen->invoiceCard()->supplierBox()->currentText(),
                 QStringLiteral("Apex Pharma Distributors (Due: ₹500.00)"));
        QTest::keyClicks(_screen->invoiceCard()->invoiceNumberField(), "APEX/2026/891");

        chooseMedicine(QStringLiteral("croc"), QStringLiteral("Crocin 650"));
        // Choosing the medicine fills the unit and the pack size from the catalogue: Strip and 15,
        // as init() stored them.
        QCOMPARE(form()->unitBox()->currentText(), QStringLiteral("Strip"));
        QCOMPARE(lineField("purchaseTabsField")->text(), QStringLiteral("15"));
        // The batch number is typed in lower case but means the existing CR-JAN. The purchase must
        // top that batch up from 50 to 60 and not create a second one, as the database checks
        // below confirm.
        typeLine("cr-jan", "01/27", "70", "120", "10", "0");
        QCOMPARE(lineField("purchaseSaleField")->text(), QStringLiteral("120")); // follows the MRP
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QCOMPARE(purchases().draftItems().size(), 1);
        // After a line is added the focus returns to the medicine field, so the next line can be
        // typed without the mouse.
        QCOMPARE(QApplication::focusWidget(), form()->picker()->field());

        // The second line from the keyboard alone: Enter in the last field adds it.
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        typeLine("DL-NEW", "2026-08", "20", "30", "5", "1");
        // findData() looks for the slab by its number, stored as a double, not by its text. If it
        // were missing the index would be -1 and the box would be emptied.
        form()->gstBox()->setCurrentIndex(form()->gstBox()->findData(18.0));
        QTest::keyClick(lineField("purchaseFreeField"), Qt::Key_Return);
        QCOMPARE(purchases().draftItems().size(), 2);
        QCOMPARE(QApplication::focusWidget(), form()->picker()->field());
        QCOMPARE(lineField("purchaseQuantityField")->text(), QStringLiteral("10")); // the form starts over
        QCOMPARE(form()->gstBox()->currentData().toDouble(), 18.0);                 // but keeps its slab

        DraftLinesCard* lines = _screen->linesCard();
        QCOMPARE(lines->titleLabel()->text(), QStringLiteral("Invoiced Line Items (2)"));
        // Paid and free packs are shown apart in the table but go into stock together, as 6.
        QCOMPARE(cell(1, DraftLinesModel::Quantity), QStringLiteral("5 + 1"));
        InvoiceTotalsBar* totals = _screen->totalsBar();
        // 10 × 70 + 5 × 20 = 800. The one free pack of the second line is stocked but not charged.
        QCOMPARE(totals->subtotalLabel()->text(), QStringLiteral("Subtotal: ₹800.00"));
        // 700.00 at 5 % and 100.00 at 18 %.
        QCOMPARE(totals->taxLabel()->text(), QStringLiteral("GST Tax: ₹53.00"));
        // 800 plus tax of 35 and 18 gives 853, the amount the stored purchase and the supplier's
        // balance are checked against below.
        QCOMPARE(totals->totalLabel()->text(), QStringLiteral("TOTAL INVOICE AMOUNT: ₹853.00"));
        // In a button's text a single "&" marks a shortcut letter and is not drawn, so a visible
        // one has to be doubled. The accessible name is read out as it stands and keeps a single
        // one.
        QCOMPARE(totals->saveButton()->accessibleName(), QStringLiteral("Save & Inward Stock"));
        QCOMPARE(totals->saveButton()->text(), QStringLiteral("Save && Inward Stock")); // shown with its "&"
        // Kept in view below the cards, however far they scroll.
        QVERIFY(totals->isVisible());
        // isVisible() stays true for a widget that is clipped or scrolled out of sight. Mapping
        // the bar's rectangle into the page and testing that it lies inside proves that it can be
        // seen.
        QVERIFY(_screen->rect().contains(QRect(totals->mapTo(_screen.get(), QPoint(0, 0)), totals->size())));

        QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
        // Checked without waiting: the save has finished by the time the key click returns, so the
        // database can be read directly afterwards.
        QVERIFY(notice());
        QCOMPARE(notice()->text(),
                 QStringLiteral("Purchase #APEX/2026/891 recorded & stock updated successfully!"));
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Success);

        const QList<Json> purchase = _f->rows("SELECT * FROM purchases");
        QCOMPARE(purchase.size(), 1);
        const QString purchaseId = text(purchase[0]["id"]);
        QCOMPARE(text(purchase[0]["invoice_number"]), QStringLiteral("APEX/2026/891"));
        QCOMPARE(text(purchase[0]["supplier_name"]), QStringLiteral("Apex Pharma Distributors"));
        QCOMPARE(purchase[0]["total_amount"].get<double>(), 853.0);
        QCOMPARE(text(purchase[0]["payment_status"]), QStringLiteral("Unpaid"));
        // Compares the day and leaves out the time of day that follows the "T".
        QVERIFY(text(purchase[0]["invoice_date"]).startsWith("2025-03-14T"));
        // Both lines must point to this purchase through purchase_id.
        QCOMPARE(_f->rows("SELECT id FROM purchase_items WHERE purchase_id = ?", {purchaseId}).size(), 2);

        // The purchase updates the existing batch row in place: stock 50 + 10 = 60, expiry from
        // 01/26 to 01/27, and the purchase rate of the new invoice.
        const QList<Json> topped = _f->rows("SELECT * FROM batches WHERE id = ?", {_crocinBatch.id});
        QCOMPARE(topped[0]["stock_quantity"].get<int>(), 60);
        QCOMPARE(text(topped[0]["expiry_date"]), QStringLiteral("01/27"));
        QCOMPARE(topped[0]["purchase_rate"].get<double>(), 70.0);
        const QList<Json> created = _f->rows("SELECT * FROM batches WHERE medicine_id = ?", {_dolo.id});
        QCOMPARE(created.size(), 1);
        QCOMPARE(text(created[0]["batch_number"]), QStringLiteral("DL-NEW"));
        // Five paid and one free pack make six in stock.
        QCOMPARE(created[0]["stock_quantity"].get<int>(), 6);
        QCOMPARE(created[0]["gst_percent"].get<double>(), 18.0);

        const QList<Json> supplier = _f->rows("SELECT * FROM suppliers");
        // The opening balance of 500 plus the unpaid invoice of 853 gives 1353.
        QCOMPARE(supplier[0]["outstanding_balance"].get<double>(), 1353.0);
        const QList<Json> ledger = _f->rows("SELECT * FROM ledger_entries");
        // One entry in all: the opening balance of 500 has no ledger row of its own, but it is
        // included in the balance after the purchase.
        QCOMPARE(ledger.size(), 1);
        // The ledger entry and the queued sync row take their ids from the purchase id behind a
        // fixed prefix, which is how both can be looked up here.
        QCOMPARE(text(ledger[0]["id"]), QStringLiteral("led-pur-") + purchaseId);
        QCOMPARE(ledger[0]["balance_after"].get<double>(), 1353.0);
        QCOMPARE(text(ledger[0]["reference_id"]), QStringLiteral("APEX/2026/891"));
        const QList<Json> queued =
            _f->rows("SELECT * FROM sync_queue WHERE id = ?", {"sync-pur-" + purchaseId});
        QCOMPARE(queued.size(), 1);
        // The queued row carries the purchase's lines inside its JSON payload, so both lines must
        // be found in it.
        QCOMPARE(Json::parse(text(queued[0]["payload_json"]).toStdString())["items"].size(), 2u);

        // The page is ready for the next invoice; the supplier's new due shows.
        QVERIFY(purchases().draftItems().isEmpty());
        QCOMPARE(_screen->invoiceCard()->invoiceNumberField()->text(), QString());
        // No supplier is selected for the next invoice, yet the list itself is already up to date:
        // the entry at index 0 shows 1,353.00 as due.
        QCOMPARE(_screen->invoiceCard()->supplierBox()->currentIndex(), -1);
        QCOMPARE(_screen->invoiceCard()->supplierBox()->itemText(0),
                 QStringLiteral("Apex Pharma Distributors (Due: ₹1,353.00)"));
        QCOMPARE(_screen->invoiceCard()->paymentStatus(), QStringLiteral("Unpaid"));

        // The counter sells the new batch at once.
        const QList<BatchModel> doloBatches = _f->inventory().getBatchesForMedicine(_dolo.id);
        QCOMPARE(doloBatches.size(), 1);
        // Adds a single unit to the cart, so the cash sale takes the new batch from 6 to 5.
        _f->pos().addItem(_dolo, doloBatches[0]);
        _f->pos().setPaymentMode(QStringLiteral("Cash"));
        _f->pos().checkout();
        QCOMPARE(_f->rows("SELECT stock_quantity FROM batches WHERE medicine_id = ?",
                          {_dolo.id})[0]["stock_quantity"]
                     .get<int>(),
                 5);
    }

    // In each row one input is wrong while the others would be accepted, so the message can have
    // one cause only. errorLabel is the object name of the label under the refused field, by which
    // the test finds it.
    void badLineInputs_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("free");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative quantity") << "-10"
                                           << "0"
                                           << "50"
                                           << "11/27"
                                           << "purchaseQuantityError"
                                           << "Cannot be below 0";
        QTest::newRow("negative rate") << "10"
                                       << "0"
                                       << "-50"
                                       << "11/27"
                                       << "purchaseRateError"
                                       << "Cannot be below 0";
        // With both counts at 0 the message stands under the quantity field, not under the free
        // quantity.
        QTest::newRow("zero with zero free") << "0"
                                             << "0"
                                             << "50"
                                             << "11/27"
                                             << "purchaseQuantityError"
                                             << "Quantity and free quantity cannot both be 0";
        QTest::newRow("unreadable expiry") << "10"
                                           << "0"
                                           << "50"
                                           << "Nov 27"
                                           << "purchaseExpiryError"
                                           << "Enter the expiry as MM/YY or YYYY-MM-DD";
    }

    // Refused lines add nothing, stand their message under the field, and change no stock.
    void badLineInputs() {
        QFETCH(QString, quantity);
        QFETCH(QString, free);
        QFETCH(QString, rate);
        QFETCH(QString, expiry);
        QFETCH(QString, errorLabel);
        QFETCH(QString, message);
        openScreen();
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        // The MRP of 30 lies below the rate of 50, and the corrected line is still added with
        // these figures. The form does not refuse a rate above the MRP.
        typeLine("B1", expiry, rate, "30", quantity, free);
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QVERIFY(purchases().draftItems().isEmpty());
        auto* label = form()->findChild<QLabel*>(errorLabel);
        // isHidden() asks whether the label itself was hidden and does not depend on whether its
        // parents are on screen.
        QVERIFY(label && !label->isHidden());
        QCOMPARE(label->text(), message);
        // A refusal is told twice: under the field, and as an error notice at the bottom of the
        // page.
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Error);
        // Corrected, the same line goes in and the message goes away.
        typeLine("B1", "11/27", "50", "30", "10", "0");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QCOMPARE(purchases().draftItems().size(), 1);
        // The label is looked up once and kept, because the form reuses it: adding a good line
        // hides the same label again.
        QVERIFY(label->isHidden());
    }

    // Besides the refused text, each row has a good value and what the dialog shows for it when
    // opened again. The two differ where the program changes the input: a batch typed as "b2"
    // comes back as "B2", while the expiries "2027-02" and "3/28" stay as typed.
    void editDialogRefuses_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("shownAgain");
        QTest::newRow("empty batch") << "editBatchField"
                                     << ""
                                     << "editBatchError"
                                     << "Please enter batch number"
                                     << "b2"
                                     << "B2";
        QTest::newRow("empty expiry") << "editExpiryField"
                                      << ""
                                      << "editExpiryError"
                                      << "Please enter expiry date (MM/YY)"
                                      << "2027-02"
                                      << "2027-02";
        QTest::newRow("unreadable expiry") << "editExpiryField"
                                           << "someday"
                                           << "editExpiryError"
                                           << "Enter the expiry as MM/YY or YYYY-MM-DD"
                                           << "3/28"
                                           << "3/28";
        QTest::newRow("negative free") << "editFreeField"
                                       << "-2"
                                       << "editFreeError"
                                       << "Cannot be below 0"
                                       << "3"
                                       << "3";
    }

    // The edit dialog refuses a bad value and keeps the line; a good one replaces the line, as a
    // second opening of the dialog shows.
    void editDialogRefuses() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, errorLabel);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        QFETCH(QString, shownAgain);
        openScreen();
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        typeLine("B1", "11/27", "50", "80", "10", "0");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        clickAction(0, LineActionDelegate::Action::Edit);
        auto* dialog = openDialog<EditLineDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Dolo 650"));
        auto* edit = dialog->findChild<QLineEdit*>(field);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        // A refused save leaves the dialog open, so the user can correct the value in place.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(errorLabel)->text(), message);
        // A copy of the draft line after the refusal. The three values checked are the ones the
        // data rows try to change, so a partly applied edit would show here.
        const PurchaseDraftItem before = purchases().draftItems()[0];
        QCOMPARE(before.batchNumber, QStringLiteral("B1"));
        QCOMPARE(before.expiryDate, QStringLiteral("11/27"));
        QCOMPARE(before.freeQuantity, 0);

        edit->clear();
        QTest::keyClicks(edit, corrected);
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        // Closing may need a turn of the event loop. The old dialog has to be out of sight first,
        // or openDialog() could return it in place of the second one.
        QTRY_VERIFY(!openDialog<EditLineDialog>());
        clickAction(0, LineActionDelegate::Action::Edit);
        auto* second = openDialog<EditLineDialog>();
        QVERIFY(second);
        // The second dialog is filled from the draft line, so this proves that the value was
        // stored and did not merely stay in the first dialog's field.
        QCOMPARE(second->findChild<QLineEdit*>(field)->text(), shownAgain);
        // Closes the dialog without saving, so the line is unchanged when its delete icon is
        // clicked.
        second->reject();
        // The delete icon takes the line out.
        clickAction(0, LineActionDelegate::Action::Delete);
        QVERIFY(purchases().draftItems().isEmpty());
    }

    // The expected lists are in rising order: an abolished 12 stands between 5 and 18, and an
    // abolished 28 between 18 and 40. A rate in force adds no entry, so its list is the normal
    // one.
    void gstSlabs_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("current");
        QTest::newRow("abolished 12") << 12.0 << QStringList{"0%", "5%", "12%", "18%", "40%"} << "12%";
        QTest::newRow("abolished 28") << 28.0 << QStringList{"0%", "5%", "18%", "28%", "40%"} << "28%";
        QTest::newRow("in force 5") << 5.0 << QStringList{"0%", "5%", "18%", "40%"} << "5%";
    }

    // A new line is offered the slabs in force and starts at 5 %. A line holding an abolished rate
    // shows it as it is, and keeps it when saved untouched; once another slab is chosen, the next
    // opening no longer offers it.
    void gstSlabs() {
        QFETCH(double, stored);
        QFETCH(QStringList, shown);
        QFETCH(QString, current);
        const QStringList inForce{"0%", "5%", "18%", "40%"};
        // Collects the entries in their order, so comparing the lists also catches a slab in the
        // wrong place.
        const auto offered = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        openScreen();
        QCOMPARE(offered(form()->gstBox()), inForce);
        QCOMPARE(form()->gstBox()->currentText(), QStringLiteral("5%"));
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        typeLine("B1", "11/27", "50", "80", "10", "0");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QCOMPARE(purchases().draftItems().size(), 1);
        // The form's default of 5 % reaches the draft line without the GST box being touched.
        QCOMPARE(purchases().draftItems()[0].gstPercent, 5.0);

        // Added through the provider, since the form offers no abolished slab to choose. The typed
        // line is row 0, so this one becomes row 1.
        PurchaseDraftItem held;
        held.medicine = _dolo;
        held.batchNumber = QStringLiteral("D1");
        held.expiryDate = QStringLiteral("12/26");
        held.purchaseRate = 50;
        held.mrp = 75;
        held.saleRate = 75;
        held.gstPercent = stored;
        held.quantity = 10;
        purchases().addDraftItem(held);
        // Opens the dialog for row 1 and returns it with its GST box. The box is null when the
        // dialog did not open, so one QVERIFY on the box covers both failures.
        const auto editHeld = [&] {
            clickAction(1, LineActionDelegate::Action::Edit);
            auto* dialog = openDialog<EditLineDialog>();
            return std::pair(dialog, dialog ? dialog->findChild<QComboBox*>("editGstField") : nullptr);
        };

        auto [dialog, gst] = editHeld();
        QVERIFY(gst);
        QCOMPARE(offered(gst), shown);
        QCOMPARE(gst->currentText(), current);
        // Saving without a change must not move the line to a slab in force: 12 stays 12 and 28
        // stays 28.
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<EditLineDialog>());
        QCOMPARE(purchases().draftItems()[1].gstPercent, stored);

        // The names bound above are assigned again through std::tie, because the first dialog has
        // been closed and a new one is opened here. The old pointers must not be used any further.
        std::tie(dialog, gst) = editHeld();
        QVERIFY(gst);
        QCOMPARE(offered(gst), shown);
        // Leaving the old rate is a one-way step: after this save the line holds 18, and the next
        // opening offers the four slabs in force.
        gst->setCurrentIndex(gst->findText(QStringLiteral("18%")));
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<EditLineDialog>());
        QCOMPARE(purchases().draftItems()[1].gstPercent, 18.0);

        std::tie(dialog, gst) = editHeld();
        QVERIFY(gst);
        QCOMPARE(offered(gst), inForce);
        QCOMPARE(gst->currentText(), QStringLiteral("18%"));
        dialog->reject();
    }

    // The line's HSN code starts as its medicine's and is refused under its field unless it is 4 to 8
    // digits. Changed on the line or in the edit dialog, it waits for the purchase (a changed unit
    // reaches the catalogue at once); saved, the catalogue holds it and the next line starts there.
    void hsnCodeGoesWithThePurchase() {
        SupplierModel apex;
        apex.name = QStringLiteral("Apex");
        apex.phone = QStringLiteral("1");
        // The supplier is put into the store and selected in the draft before the page opens, so
        // the save at the end needs no more than an invoice number.
        store().insertSupplier(apex);
        purchases().setSupplier(apex);
        // Reads the medicine from the database and not from a provider, so it shows what has
        // really been stored. The column name is joined into the statement because SQL can bind
        // values but not names.
        const auto catalogue = [this](const char* column) {
            return text(_f->rows("SELECT " + std::string(column) + " FROM medicines WHERE id = ?",
                                 {_dolo.id})[0][column]);
        };
        const QString refused = QStringLiteral("Enter the HSN code: 4 to 8 digits");
        openScreen();
        QLineEdit* hsn = lineField("purchaseHsnField");
        QCOMPARE(hsn->accessibleName(), QStringLiteral("HSN Code *"));
        // The form starts with this code before a medicine is chosen. Dolo 650 has the same one,
        // so the field reads the same afterwards.
        QCOMPARE(hsn->text(), QStringLiteral("3004"));
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        QCOMPARE(hsn->text(), QStringLiteral("3004"));
        typeLine("B1", "11/27", "50", "80", "10", "0");
        hsn->clear();
        // Four characters long, but with a letter among them: the length alone is not enough.
        QTest::keyClicks(hsn, "30A9");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QVERIFY(purchases().draftItems().isEmpty());
        auto* error = form()->findChild<QLabel*>("purchaseHsnError");
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), refused);
        QCOMPARE(notice()->text(), refused);
        hsn->clear();
        // Spaces around the code are dropped before it is checked, and eight digits are the
        // longest code accepted. The line then holds "30049099".
        QTest::keyClicks(hsn, " 30049099 ");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QCOMPARE(purchases().draftItems().size(), 1);
        QVERIFY(error->isHidden());
        // The new code is in the draft line's own copy of the medicine; the catalogue row read two
        // checks further on still says 3004.
        QCOMPARE(purchases().draftItems()[0].medicine.hsnCode, QStringLiteral("30049099"));
        QCOMPARE(hsn->text(), QStringLiteral("3004")); // the form starts over
        QCOMPARE(catalogue("hsn_code"), QStringLiteral("3004"));

        clickAction(0, LineActionDelegate::Action::Edit);
        auto* dialog = openDialog<EditLineDialog>();
        QVERIFY(dialog);
        QLineEdit* editHsn = dialog->findChild<QLineEdit*>("editHsnField");
        QCOMPARE(editHsn->text(), QStringLiteral("30049099"));
        editHsn->clear();
        // Nine digits, one more than allowed. The refused save must also leave the line's earlier
        // code in place.
        QTest::keyClicks(editHsn, "123456789");
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("editHsnError")->text(), refused);
        QCOMPARE(purchases().draftItems()[0].medicine.hsnCode, QStringLiteral("30049099"));
        editHsn->clear();
        QTest::keyClicks(editHsn, "30042011");
        // Unit and HSN code are changed in the same save of the dialog to show the difference: the
        // unit is in the catalogue right after it, while the code still reads 3004 there.
        auto* unit = dialog->findChild<QComboBox*>("editUnitField");
        unit->setCurrentIndex(unit->findText(QStringLiteral("Strip")));
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<EditLineDialog>());
        QCOMPARE(catalogue("unit"), QStringLiteral("Strip"));
        QCOMPARE(catalogue("hsn_code"), QStringLiteral("3004"));
        clickAction(0, LineActionDelegate::Action::Edit);
        dialog = openDialog<EditLineDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("editHsnField")->text(), QStringLiteral("30042011"));
        dialog->reject();
        QTRY_VERIFY(!openDialog<EditLineDialog>());

        QTest::keyClicks(_screen->invoiceCard()->invoiceNumberField(), "APX-7");
        QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Success);
        // The purchase is what carries the code into the catalogue. The unit is checked again
        // because storing the medicine with the purchase must not undo the change made earlier.
        QCOMPARE(catalogue("hsn_code"), QStringLiteral("30042011"));
        QCOMPARE(catalogue("unit"), QStringLiteral("Strip"));
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        // The form's field is the same widget throughout; choosing the medicine again fills it
        // from the updated catalogue.
        QCOMPARE(hsn->text(), QStringLiteral("30042011"));
    }

    // With a rate of 80, an MRP of 100 gives (100 − 80) / 100 = 20.0 %, and 101 gives 21 / 101 =
    // 20.8 %. Green needs a margin above 20, so exactly 20 stays amber.
    void marginColour_data() {
        QTest::addColumn<QString>("mrp");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<bool>("green");
        QTest::newRow("20 exactly") << "100"
                                    << "20.0%" << false;
        QTest::newRow("above 20") << "101"
                                  << "20.8%" << true;
    }

    void marginColour() {
        QFETCH(QString, mrp);
        QFETCH(QString, margin);
        QFETCH(bool, green);
        openScreen();
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        typeLine("B1", "11/27", "80", mrp, "10", "0");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        // The sale rate is not typed and follows the MRP, so the margin is the same whichever of
        // the two it is worked out from.
        const QModelIndex index = _screen->linesCard()->linesModel()->index(0, DraftLinesModel::Margin);
        QCOMPARE(index.data().toString(), margin);
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(),
                 AppTheme::status(green ? AppTheme::Status::Green : AppTheme::Status::Amber));
    }

    // The whole invoice from the keyboard: Tab walks the page in reading order, from the supplier to
    // "Add Row" (Enter in the last field and Ctrl+S are driven in wholePurchase).
    void tabFollowsTheForm() {
        openScreen();
        QWidget* at = _screen->invoiceCard()->supplierBox();
        at->setFocus();
        QStringList visited{at->objectName()};
        // The date takes one Tab for each of its day, month and year.
        while (visited.size() < 19) {
            // Sent to whatever has the focus at that moment, so the walk follows the real focus
            // chain and not a list of expected widgets.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A name is recorded when it differs from the last one, so the three stops inside the
            // date count once. The loop's limit of 19 is the length of the list compared below: a
            // field added to the form has to be added to both.
            if (QApplication::focusWidget()->objectName() != visited.last())
                visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(
            visited,
            QStringList({"purchaseSupplierSelect", "purchaseAddSupplier", "purchaseInvoiceNumber",
                         "purchaseInvoiceDate", "purchasePaymentStatus", "purchaseMedicineSearch",
                         "purchaseCreateMedicine", "purchaseBatchField", "purchaseExpiryField",
                         "purchaseUnitField", "purchaseTabsField", "purchaseHsnField", "purchaseRateField",
                         "purchaseMrpField", "purchaseSaleField", "purchaseGstField", "purchaseQuantityField",
                         "purchaseFreeField", "purchaseAddFree"}));
        // The button is checked by pointer as one more step after the 19 named stops.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form()->addButton());
    }

    // The lines' table is one Tab stop: from a line, Tab goes on until "Save & Inward Stock", and
    // Shift+Tab leaves it backwards; with two lines as with one.
    void linesTableIsOneTabStop() {
        openScreen();
        // Two batch numbers of one medicine give two separate lines, so the table has a next row
        // that Tab could wrongly move to.
        for (const char* batch : {"T1", "T2"}) {
            chooseMedicine(QStringLiteral("croc"), QStringLiteral("Crocin 650"));
            typeLine(QString::fromLatin1(batch), "01/27", "70", "120", "10", "0");
            QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        }
        QCOMPARE(purchases().draftItems().size(), 2);
        auto* table = child<QTableView>("purchaseLinesTable");
        // By default Tab in a Qt table moves from cell to cell. Starting at the first cell, one
        // press in either direction must leave the table.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            table->setFocus();
            table->setCurrentIndex(table->model()->index(0, 0));
            QTest::keyClick(table, key);
            QVERIFY(QApplication::focusWidget() != table);
        }
        table->setFocus();
        QStringList visited;
        // The limit of 40 steps ends the walk even if the focus goes in circles. The names visited
        // on the way become the failure message.
        for (int i = 0; i < 40 && QApplication::focusWidget()->objectName() != QLatin1String("purchaseSave");
             ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QVERIFY2(QApplication::focusWidget()->objectName() == QLatin1String("purchaseSave"),
                 qPrintable(visited.join(QLatin1Char(','))));
        // The table has the focus when the walk starts and is not recorded itself, so finding its
        // name here would mean that the focus came back to it.
        QVERIFY(!visited.contains(QStringLiteral("purchaseLinesTable")));
    }

    // The suggestions are in the window's accessibility tree, below the field they are typed for:
    // a screen reader walks their rows, hears the highlighted one as selected and focused, and its
    // press action picks that medicine.
    void suggestionsAreWalkable() {
        openScreen();
        MedicinePicker* picker = form()->picker();
        QLineEdit* search = picker->field();
        search->setFocus();
        // "650" stands at the end of both names, so the suggestions match inside a name too and
        // both medicines are offered.
        QTest::keyClicks(search, QStringLiteral("650"));
        QAbstractItemView* popup = picker->completer()->popup();
        QTRY_VERIFY(popup->isVisible());

        // Down from the window, not from the list.
        QAccessibleInterface* list = nullptr;
        // A breadth-first search through the accessibility tree, starting at the page. Asking for
        // the popup's interface directly would succeed even if a screen reader had no way to reach
        // it. A child may be null, and such entries are skipped.
        QList<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(_screen.get())};
        QVERIFY(open.first());
        while (!open.isEmpty() && !list) {
            QAccessibleInterface* node = open.takeFirst();
            if (node->object() == popup)
                list = node;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* child = node->child(i))
                    open << child;
        }
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Medicine suggestions"));
        QVERIFY(list->parent());
        // The way up must agree with the way down: the list names the picker as its parent,
        // although the popup is a window of its own in Qt.
        QCOMPARE(list->parent()->object(), picker);
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QVERIFY(list->child(i));
            names << list->child(i)->text(QAccessible::Name);
        }
        QVERIFY2(names.size() == 2 && names.join(QLatin1Char('|')).contains(QStringLiteral("Crocin 650")) &&
                     names.join(QLatin1Char('|')).contains(QStringLiteral("Dolo 650")),
                 qPrintable(names.join(QLatin1Char('|'))));

        // The keyboard goes to the open popup, as it does for a user.
        QTest::keyClick(popup, Qt::Key_Down);
        // The highlighted row is read from the view and then used as the child index, which relies
        // on the list's accessible children being its rows in order.
        const int highlighted = popup->currentIndex().row();
        QVERIFY(highlighted >= 0);
        QAccessibleInterface* row = list->child(highlighted);
        QVERIFY(row && row->actionInterface());
        QVERIFY(row->state().selected);
        QVERIFY(row->state().focused);
        QVERIFY(!row->state().invisible);
        const QString chosen = row->text(QAccessible::Name);
        // Does what a screen reader's "press" does, with no mouse or key event involved. The
        // picked medicine may arrive through the event loop, hence the waiting check after it.
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(picker->selected());
        // The row's accessible name begins with the medicine's name and may go on with further
        // details, so the whole texts are not compared.
        QVERIFY2(chosen.startsWith(picker->selected()->name), qPrintable(chosen));
        QTRY_VERIFY(!popup->isVisible());
        // Closed, the list is no longer among the field's children.
        for (int i = 0; i < QAccessible::queryAccessibleInterface(picker)->childCount(); ++i)
            QVERIFY(QAccessible::queryAccessibleInterface(picker)->child(i)->object() != popup);
    }

    // The second column says how much of the table is expected in view: all of it in the first
    // size, and at least the height of its header in the narrow one.
    void fiveLinesShowWhole_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("wholeTableInView");
        // The room the page has in the shell: beside the sidebar in a 1280x720 window, and above the
        // bottom bar in the narrow layout (where the form is taller and the page scrolls to the rest).
        QTest::newRow("1280x720") << QSize(1032, 663) << true;
        QTest::newRow("narrow") << QSize(900, 600) << false;
    }

    // A supplier invoice of five lines is read whole: after each added line the page shows the table
    // (at 1280x720 all of it) and still the field for the next medicine; the table holds five rows at
    // once, every column at its content's width, nothing to scroll sideways.
    void fiveLinesShowWhole() {
        QFETCH(QSize, room);
        QFETCH(bool, wholeTableInView);
        // Sizes as the program draws them: the theme's font and padding.
        QApplication::setFont(AppTheme::font());
        qApp->setStyleSheet(AppTheme::styleSheet(AppTheme::Mode::Light));
        // Font and style sheet belong to the whole application. The guard resets them on every way
        // out, including the early return of a failed check, so the tests that follow are not
        // measured with the theme.
        const auto plain = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(QFont());
        });
        openScreen();
        _screen->resize(room);
        QTableView* table = _screen->linesCard()->table();
        auto* scroll = child<QScrollArea>("purchaseScroll");
        // Maps the widget into the scroll area's viewport and cuts off what lies outside. The
        // result has the widget's full size exactly when nothing of it is scrolled away.
        const auto inView = [scroll](QWidget* widget) {
            const QRect onPage(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            return onPage.intersected(scroll->viewport()->rect());
        };
        QLineEdit* search = form()->picker()->field();
        for (int i = 1; i <= 5; ++i) {
            // The whole name typed is that medicine (no list to click on a page scrolled down).
            search->setFocus();
            search->clear();
            QTest::keyClicks(search, QStringLiteral("Crocin 650"));
            // Gives the batches FIVE1 to FIVE5, so the entries stay five separate lines. Counting
            // from 1 lets i also serve as the expected number of lines.
            typeLine(QStringLiteral("FIVE%1").arg(i), "01/27", "70", "120", "10", "0");
            QTest::mouseClick(form()->addButton(), Qt::LeftButton);
            QCOMPARE(purchases().draftItems().size(), i);
            QTRY_VERIFY(table->isVisible());
            QTRY_VERIFY(search->hasFocus());
            // Scrolling and layout settle through the event loop after a line is added, so the
            // position of the table is waited for and not read once.
            if (wholeTableInView)
                QTRY_COMPARE(inView(table).size(), table->size());
            else
                QTRY_VERIFY(inView(table).height() >= table->horizontalHeader()->height());
            // The field for the next medicine must be in view as a whole, or the user would have
            // to scroll back before each new line.
            QCOMPARE(inView(search).size(), search->size());
        }
        for (int row = 0; row < 5; ++row) {
            // One cell per row is enough: if it lies inside the viewport, that row shows at its
            // full height and the Total column at its full width.
            const QRect rect = table->visualRect(table->model()->index(row, DraftLinesModel::Total));
            QVERIFY2(table->viewport()->rect().contains(rect), qPrintable(QString::number(row)));
        }
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        // A column must be as wide as the wider of its contents and its heading. The cast is
        // needed because QTableView declares sizeHintForColumn() as protected, while it is public
        // in QAbstractItemView.
        for (int column = 0; column < table->model()->columnCount(); ++column)
            QVERIFY2(table->columnWidth(column) >=
                         std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column),
                                  table->horizontalHeader()->sectionSizeHint(column)),
                     qPrintable(table->model()->headerData(column, Qt::Horizontal).toString()));
    }

    // Besides the arrangement of the cards, the wording depends on the width: the narrow form uses
    // shorter texts for the free quantity and its button.
    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("freeLabel");
        QTest::addColumn<QString>("freeButton");
        QTest::newRow("1280") << 1280 << true << "Free Scheme Qty"
                              << "Add 100% Free Item";
        QTest::newRow("560") << 560 << false << "Free Qty"
                             << "100% Free Item";
    }

    // The cards stand in a row or a column by the width they get, and a long supplier name is cut
    // with an ellipsis in the selector at either width.
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(QString, freeLabel);
        QFETCH(QString, freeButton);
        SupplierModel supplier;
        supplier.name = QStringLiteral("Sri Venkateshwara Pharmaceutical Distributors and Surgical Agencies");
        supplier.phone = QStringLiteral("9800000000");
        store().insertSupplier(supplier);
        // Selected before the page opens, so the selector has the long name to show from the
        // start.
        purchases().setSupplier(supplier);
        openScreen();
        _screen->resize(width, 720);
        QTRY_COMPARE(_screen->invoiceCard()->isRowLayout(), wide);
        QCOMPARE(form()->isWideLayout(), wide);
        // The label's wording is read through the field's accessible name, which has to change
        // along with the layout.
        QCOMPARE(lineField("purchaseFreeField")->accessibleName(), freeLabel);
        QCOMPARE(form()->freeButton()->text(), freeButton);

        ElidingComboBox* box = _screen->invoiceCard()->supplierBox();
        QTRY_COMPARE(box->currentText(), supplier.name + QStringLiteral(" (Due: ₹0.00)"));
        // shownText() is what the box draws and currentText() the complete entry. The drawn text
        // must end in the single ellipsis character U+2026 and be shorter than the entry.
        QVERIFY2(box->shownText().endsWith(QChar(0x2026)), qPrintable(box->shownText()));
        QVERIFY(box->shownText().size() < box->currentText().size());
        // The long name must be cut and not push the selector wider than the page.
        QVERIFY(box->width() < width);
    }

    // A medicine's whole name typed (any case, spaces around it) is that medicine without picking it
    // from the list: the line is added, the second time too.
    void typedNameIsThatMedicine() {
        openScreen();
        // The second pass starts from a form that has been reset after an added line, and the same
        // typing must select the medicine again.
        for (int pass = 0; pass < 2; ++pass) {
            QLineEdit* search = form()->picker()->field();
            search->setFocus();
            // With the old text selected, the first key replaces it, so the field does not have to
            // be cleared separately.
            search->selectAll();
            QTest::keyClicks(search, QStringLiteral("crocin 650 "));
            QVERIFY(form()->picker()->selected());
            QCOMPARE(form()->picker()->selected()->id, _crocin.id);
            typeLine(QStringLiteral("T%1").arg(pass), "01/27", "70", "120", "10", "0");
            QTest::mouseClick(form()->addButton(), Qt::LeftButton);
            QCOMPARE(purchases().draftItems().size(), pass + 1);
            QCOMPARE(purchases().draftItems().last().medicine.id, _crocin.id);
        }
        // Still the two medicines of init(): typing a name in lower case with a trailing space has
        // not created another one.
        QCOMPARE(CounterFixture::count("medicines"), 2);
    }

    // The same supplier invoice entered again asks first (default No): No records nothing and keeps
    // the lines; a second try answered yes records it. The number matches trimmed and in any case.
    void sameSupplierInvoiceAsksFirst() {
        SupplierModel sharma;
        sharma.name = QStringLiteral("Sharma Distributors");
        sharma.phone = QStringLiteral("98");
        store().insertSupplier(sharma);
        // Adds the same line for both purchases through the provider. It is needed a second time
        // because a recorded purchase empties the draft.
        const auto addLine = [this] {
            PurchaseDraftItem line;
            line.medicine = _dolo;
            line.batchNumber = QStringLiteral("D1");
            line.expiryDate = QStringLiteral("12/27");
            line.purchaseRate = 50;
            line.mrp = 75;
            line.saleRate = 75;
            line.quantity = 10;
            purchases().addDraftItem(line);
        };
        // The earlier purchase is recorded under another day than the one the page opens on, so
        // the date in the question can come only from the stored purchase. The clock is set back
        // right after it.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        purchases().setSupplier(sharma);
        purchases().setInvoiceInfo(QStringLiteral("SD/2026/1001"), Clock::now(), QStringLiteral("Unpaid"),
                                   {});
        addLine();
        purchases().submitPurchase();
        Clock::setNowForTesting(pinnedNow());

        openScreen();
        purchases().setSupplier(sharma);
        addLine();
        // The order is needed: "No" comes first and must leave the draft as it was, because the
        // second round saves that same line.
        for (const bool again : {false, true}) {
            // Declared inside the loop, so each round starts with empty texts and the question of
            // the first round cannot satisfy the check of the second.
            QString asked;
            QString safeAnswer;
            // Supplies the answer in place of a user, and so has to be set before Ctrl+S brings up
            // the question. It is set again in each round because it stands for the next question.
            ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& question) {
                asked = question.text;
                safeAnswer = question.cancelText;
                return again;
            });
            QLineEdit* number = _screen->invoiceCard()->invoiceNumberField();
            number->clear();
            QTest::keyClicks(number, QStringLiteral(" sd/2026/1001 "));
            QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
            // The number is typed in lower case with spaces around it, yet the question shows it
            // trimmed and in capitals, as it was first recorded.
            QCOMPARE(asked,
                     QStringLiteral("Purchase SD/2026/1001 from Sharma Distributors is already recorded on "
                                    "17 Dec 2026. Record it again?"));
            QCOMPARE(safeAnswer, QStringLiteral("No"));
            // After "No" there is still one purchase and the line is kept; after "Yes" there are
            // two purchases and the draft is empty.
            QCOMPARE(CounterFixture::count("purchases"), again ? 2 : 1);
            QCOMPARE(purchases().draftItems().size(), again ? 0 : 1);
        }
    }

    // A second purchase of a medicine at a new rate shows the old rate beside the new one.
    void rateWatchOnASecondPurchase() {
        SupplierModel apex;
        apex.name = QStringLiteral("Apex");
        apex.phone = QStringLiteral("1");
        store().insertSupplier(apex);
        purchases().setSupplier(apex);
        // The first purchase lies ten days back, so it is clearly the earlier one when the page
        // looks for the previous rate.
        purchases().setInvoiceInfo(QStringLiteral("A-1"), Clock::now().addDays(-10), QStringLiteral("Paid"),
                                   {});
        PurchaseDraftItem first;
        first.medicine = _dolo;
        first.batchNumber = QStringLiteral("D1");
        first.expiryDate = QStringLiteral("12/26");
        first.purchaseRate = 50;
        first.mrp = 75;
        first.saleRate = 75;
        first.quantity = 10;
        purchases().addDraftItem(first);
        purchases().submitPurchase();

        openScreen();
        chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
        // The rate rises from 50 to 55 while the MRP stays at 75, so one of the two columns should
        // be marked and the other not.
        typeLine("D2", "05/25", "55", "75", "10", "0");
        QTest::mouseClick(form()->addButton(), Qt::LeftButton);
        QCOMPARE(cell(0, DraftLinesModel::Rate), QStringLiteral("₹55.00 (was ₹50.00)"));
        QCOMPARE(cell(0, DraftLinesModel::Mrp), QStringLiteral("₹75.00"));
        // A month stands for its last day: from 14 March to 31 May 2025 are 17 + 30 + 31 = 78
        // days.
        QCOMPARE(cell(0, DraftLinesModel::Expiry), QStringLiteral("05/25 (78 days left)"));
        const auto flag = [&](int column) {
            return _screen->linesCard()
                ->linesModel()
                ->index(0, column)
                .data(DraftLinesModel::FlagRole)
                .toInt();
        };
        // The watch mark is a role of its own beside the display text. It is set for the changed
        // rate and stays None for the MRP, which is the same as before.
        QCOMPARE(flag(DraftLinesModel::Rate), int(DraftLinesModel::Flag::Watch));
        QCOMPARE(flag(DraftLinesModel::Mrp), int(DraftLinesModel::Flag::None));
    }

    // The invoice date is the day the draft is made, not the day the program was opened.
    void invoiceDateFollowsTheDay() {
        openScreen();
        QDateEdit* date = _screen->invoiceCard()->invoiceDateField();
        QCOMPARE(date->date(), QDate(2025, 3, 14));
        // Moves the clock from 14 to 17 March while the page is open. Hiding and showing the page
        // then stands for the user coming back to it on a later day.
        Clock::setNowForTesting(pinnedNow().addDays(3));
        _screen->hide();
        _screen->show();
        QCOMPARE(date->date(), QDate(2025, 3, 17));
        // A date the user picks stays while the draft is open, and is what the purchase stores.
        date->setFocus();
        date->setDate(QDate(2025, 3, 15));
        emit date->userDateChanged(date->date());
        // The clock still says 17 March, so a date that merely followed the day would jump back to
        // it here and lose the 15 March that was picked.
        _screen->hide();
        _screen->show();
        QCOMPARE(date->date(), QDate(2025, 3, 15));
        QVERIFY(_screen->invoiceCard()->invoiceDate().toString(Qt::ISODate).startsWith("2025-03-15T"));
    }

    // A photo read into the draft: the supplier matched, an existing medicine's new dosage form only
    // proposed, a new medicine flagged for its schedule, and a line without an expiry blocking the
    // save until each is filled in.
    void scanProposesAndBlocksUntilFilledIn() {
        startModel();
        SupplierModel sharma;
        sharma.name = QStringLiteral("Sharma Distributors Pvt Ltd");
        sharma.phone = QStringLiteral("9800000000");
        store().insertSupplier(sharma);
        // The reply has prose and a code fence around its JSON, which the reading must get past.
        // The invoice number holds spaces and a control character. The first line changes a known
        // medicine's form, the second names an unknown medicine without a form, and the third has
        // no expiry.
        _model->setAssistantContent(
            QStringLiteral("Here it is:\n```json\n{\"supplier_name\": \"Sharma Dist\", \"invoice_number\": "
                           "\" SH/889\\u0007 \", "
                           "\"items\": ["
                           "{\"medicine_name\": \"dolo 650\", \"dosage_form\": \"Syrup\", \"pack_size\": 1, "
                           "\"batch_number\": \"dl9\", "
                           "\"expiry_date\": \"2027-01\", \"quantity\": 10, \"free_quantity\": 0, "
                           "\"purchase_rate\": 20, \"mrp\": 30, "
                           "\"gst_percent\": 12},"
                           "{\"medicine_name\": \"Zincovit Syp\", \"batch_number\": \"ZN1\", "
                           "\"expiry_date\": \"12/26\", \"quantity\": 5, "
                           "\"purchase_rate\": 60, \"mrp\": 90, \"gst_percent\": 12},"
                           "{\"medicine_name\": \"Crocin 650\", \"batch_number\": \"CR2\", \"quantity\": 4, "
                           "\"purchase_rate\": 70, "
                           "\"mrp\": 120, \"gst_percent\": 12}]}\n```"));
        openScreen();
        const int medicinesBefore = CounterFixture::count("medicines");
        scan();
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Success);
        QVERIFY(notice()->text().startsWith(QStringLiteral("AI OCR Success: Inwarded 3 items from photo!")));
        // Both the spaces and the control character from the reply are gone from the number.
        QCOMPARE(_screen->invoiceCard()->invoiceNumberField()->text(), QStringLiteral("SH/889"));
        QCOMPARE(purchases().selectedSupplier()->id, sharma.id);
        // "Sharma Dist" was matched to the stored "Sharma Distributors Pvt Ltd", so no second
        // supplier was created.
        QCOMPARE(CounterFixture::count("suppliers"), 1);

        const QList<PurchaseDraftItem> lines = purchases().draftItems();
        QCOMPARE(lines.size(), 3);
        // "dolo 650" finds the stored medicine in spite of its lower case. The new form stays on
        // the line as a proposal, and the catalogue still says Tablet.
        QCOMPARE(lines[0].medicine.id, _dolo.id);
        QCOMPARE(lines[0].proposedUnit->unit, QStringLiteral("Syrup"));
        QCOMPARE(text(_f->rows("SELECT unit FROM medicines WHERE id = ?", {_dolo.id})[0]["unit"]),
                 QStringLiteral("Tablet"));
        QVERIFY(lines[1].newMedicine);
        QVERIFY(cell(1, DraftLinesModel::Name).contains(QStringLiteral("check the schedule")));
        QCOMPARE(CounterFixture::count("medicines"), medicinesBefore); // stored only with the purchase
        QCOMPARE(cell(2, DraftLinesModel::Expiry), QStringLiteral("fill in"));

        QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Error);
        QVERIFY(notice()->text().startsWith(QStringLiteral("Purchase entry error: Line 2 (Zincovit Syp)")));
        QCOMPARE(CounterFixture::count("purchases"), 0);

        // Line 1 confirmed as it was read: the catalogue takes the syrup form now.
        clickAction(0, LineActionDelegate::Action::Edit);
        auto* dialog = openDialog<EditLineDialog>();
        // The dialog opens with the proposed form already selected, so saving it without a change
        // is what confirms the proposal.
        QCOMPARE(dialog->findChild<QComboBox*>("editUnitField")->currentText(), QStringLiteral("Syrup"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QCOMPARE(text(_f->rows("SELECT unit FROM medicines WHERE id = ?", {_dolo.id})[0]["unit"]),
                 QStringLiteral("Syrup"));

        // Line 2: the schedule must be chosen.
        clickAction(1, LineActionDelegate::Action::Edit);
        dialog = openDialog<EditLineDialog>();
        auto* schedule = dialog->findChild<QComboBox*>("editScheduleField");
        // Nothing is preselected, so the user has to make a choice; saving without one is refused
        // with the message checked below.
        QCOMPARE(schedule->currentIndex(), -1);
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel*>("editScheduleError")->text(),
                 QStringLiteral("Check the schedule"));
        schedule->setCurrentIndex(schedule->findText(QStringLiteral("Schedule H1")));
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<EditLineDialog>());

        // Line 3: the expiry starts empty and must be typed.
        clickAction(2, LineActionDelegate::Action::Edit);
        dialog = openDialog<EditLineDialog>();
        QLineEdit* expiry = dialog->findChild<QLineEdit*>("editExpiryField");
        QCOMPARE(expiry->text(), QString());
        // An empty expiry is refused here too, so the line cannot be closed half filled in.
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(expiry, "10/27");
        QTest::mouseClick(dialog->findChild<QPushButton*>("editLineSave"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<EditLineDialog>());

        QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Success);
        QCOMPARE(CounterFixture::count("purchase_items"), 3);
        // The new medicine is stored now, with the purchase, and has the schedule chosen in the
        // dialog. The reply gave neither a maker nor a form for it; the stored row has "Standard
        // Pharma" and "Syrup".
        const QList<Json> zincovit = _f->rows("SELECT * FROM medicines WHERE name = 'Zincovit Syp'");
        QCOMPARE(zincovit.size(), 1);
        QCOMPARE(text(zincovit[0]["schedule_type"]), QStringLiteral("Schedule H1"));
        QCOMPARE(text(zincovit[0]["manufacturer"]), QStringLiteral("Standard Pharma"));
        QCOMPARE(text(zincovit[0]["unit"]), QStringLiteral("Syrup"));
    }

    void scanFailuresChangeNothing_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        // Holds just the beginning of the message, since the parser's own text follows it. The
        // test therefore compares with startsWith().
        QTest::newRow("not JSON") << "Sorry, I cannot read this invoice."
                                  << "AI OCR Scan Error: Exception: ";
        // The reply names a supplier but has no lines. The supplier must not be added either, or a
        // failed scan would leave a trace in the store.
        QTest::newRow("no lines")
            << "{\"supplier_name\": \"New Traders\", \"items\": []}"
            << "AI OCR Scan Error: No invoice lines could be read from the photo. Nothing was added.";
    }

    void scanFailuresChangeNothing() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        startModel();
        _model->setAssistantContent(content);
        openScreen();
        scan();
        QCOMPARE(notice()->kind(), BottomNotice::Kind::Error);
        QVERIFY2(notice()->text().startsWith(message), qPrintable(notice()->text()));
        QVERIFY(purchases().draftItems().isEmpty());
        QVERIFY(!purchases().selectedSupplier());
        QCOMPARE(CounterFixture::count("suppliers"), 0);
        // After a failure the button has its normal text back and can be clicked again, so the
        // user can try another photo.
        QCOMPARE(_screen->scanButton()->text(), QStringLiteral("Scan Invoice Photo"));
        QVERIFY(_screen->scanButton()->isEnabled());
    }

    void scanWithoutAKeyOpensNoFileDialog() {
        openScreen();
        // Counts the calls of the chooser that takes the place of the file dialog. startModel() is
        // not called in this test, so no key is in the settings, and the key has to be checked
        // before a photo is asked for.
        int asked = 0;
        _screen->setImageChooser([&asked](QWidget*) {
            ++asked;
            return QString();
        });
        QTest::mouseClick(_screen->scanButton(), Qt::LeftButton);
        QCOMPARE(asked, 0);
        QCOMPARE(notice()->text(), QStringLiteral("Please add your OpenRouter API key in Settings first."));
    }

    // The page closed while the model reads: the answer arrives to no page and changes nothing.
    void pageClosedDuringAScan() {
        startModel();
        _model->setAssistantContent(QStringLiteral(
            "{\"supplier_name\": \"New Traders\", \"items\": [{\"medicine_name\": \"Dolo 650\", "
            "\"batch_number\": \"D1\", \"expiry_date\": \"11/27\", \"quantity\": 5, \"purchase_rate\": 20, "
            "\"mrp\": 30, \"gst_percent\": 12}]}"));
        openScreen();
        const QString photo = imageFile();
        _screen->setImageChooser([photo](QWidget*) { return photo; });
        // Calls the coroutine directly instead of clicking the button, because the test needs to
        // hold the task after the page is gone. The call returns at the first point where the scan
        // has to wait, with the scan still running.
        QCoro::Task<void> scanning = _screen->scanInvoice();
        QVERIFY(_screen->isScanning());
        // Destroys the page while the request is under way. From here on the test may look only at
        // the provider, the server and the database.
        _screen.reset();
        QCoro::waitFor(std::move(scanning));
        // One request went out and was answered with 200. Without this, an unchanged draft could
        // also mean that the model was never reached.
        QCOMPARE(_model->requests().size(), 1);
        QCOMPARE(_model->requests()[0].status, 200);
        QVERIFY(purchases().draftItems().isEmpty());
        QVERIFY(!purchases().selectedSupplier());
        QCOMPARE(CounterFixture::count("suppliers"), 0);
    }

    // A saved purchase reaches the catalogue, the counter's cart and the supplier list through the
    // store's change notice, with no list reloaded whole; a second purchase of the same batches adds
    // to them again.
    void purchaseReachesTheCatalogueAndTheCounter() {
        SupplierModel apex;
        apex.name = QStringLiteral("Apex");
        apex.phone = QStringLiteral("9822011111");
        store().insertSupplier(apex);
        openScreen();
        // The first load of both lists has to be over before the counting starts, since it is a
        // whole load itself and would be counted.
        QTRY_VERIFY(_f->inventory().isLoaded());
        QTRY_COMPARE(_f->context().get<SupplierProvider>().suppliers().size(), 1);
        // The cart holds the batch before it is topped up, so the test can see whether the copy in
        // the cart follows the purchase.
        _f->pos().addItem(_crocin, _crocinBatch);
        // Counts the change signals that come while a provider says it is loading, which is how a
        // reload of the whole list would show. It has to be still 0 after two purchases.
        int wholeLoads = 0;
        connect(&_f->inventory(), &InventoryProvider::changed, _screen.get(),
                [&] { wholeLoads += _f->inventory().isLoading() ? 1 : 0; });
        connect(&_f->context().get<SupplierProvider>(), &SupplierProvider::changed, _screen.get(),
                [&] { wholeLoads += _f->context().get<SupplierProvider>().isLoading() ? 1 : 0; });

        // Reads the list the provider holds in memory, not the database, because the point is that
        // this list has been brought up to date. Gives -1 when the medicine has no batch in it,
        // which matches no expected stock.
        const auto heldBatch = [&](const QString& medicineId) {
            for (const BatchModel& batch : _f->inventory().batches())
                if (batch.medicineId == medicineId)
                    return batch.stockQuantity;
            return -1;
        };
        // The medicine's total stock is held apart from its batches, so it is checked separately.
        // With one batch per medicine the two numbers must agree.
        const auto heldStock = [&](const QString& medicineId) {
            for (const MedicineModel& medicine : _f->inventory().medicines())
                if (medicine.id == medicineId)
                    return medicine.currentStock;
            return -1;
        };
        // The supplier is selected anew in each round because a saved purchase clears it. The
        // invoice number is empty for the same reason, so it can be typed without clearing.
        for (int round = 1; round <= 2; ++round) {
            purchases().setSupplier(apex);
            QTest::keyClicks(_screen->invoiceCard()->invoiceNumberField(),
                             QStringLiteral("APX-%1").arg(round));
            chooseMedicine(QStringLiteral("croc"), QStringLiteral("Crocin 650"));
            // Ten paid and two free add 12 a round to the 50 in stock: 62, then 74. Dolo gets 5 +
            // 1 a round: 6, then 12. In the second round DL-NEW already exists and is topped up
            // like CR-JAN.
            typeLine("CR-JAN", "01/27", "70", "120", "10", "2");
            QTest::keyClick(lineField("purchaseFreeField"), Qt::Key_Return);
            chooseMedicine(QStringLiteral("dolo"), QStringLiteral("Dolo 650"));
            typeLine("DL-NEW", "11/27", "20", "30", "5", "1");
            QTest::keyClick(lineField("purchaseFreeField"), Qt::Key_Return);
            QTest::keyClick(_screen.get(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(notice()->kind(), BottomNotice::Kind::Success);

            QCOMPARE(heldBatch(_crocin.id), 50 + 12 * round);
            QCOMPARE(heldStock(_crocin.id), 50 + 12 * round);
            QCOMPARE(heldBatch(_dolo.id), 6 * round);
            QCOMPARE(heldStock(_dolo.id), 6 * round);
            // The cart has its own copy of the batch, so it shows the new stock only if the change
            // notice reaches it too.
            QCOMPARE(_f->pos().items()[0].batch.stockQuantity, 50 + 12 * round);
            // (700 + 100) at the 5 % a new line starts with.
            QCOMPARE(_f->context().get<SupplierProvider>().suppliers()[0].outstandingBalance, 840.0 * round);
            // 800 plus 5 % is 840 a round, so the selector shows 840.00 and then 1,680.00 as due,
            // without the page being opened again.
            QCOMPARE(_screen->invoiceCard()->supplierBox()->itemText(0),
                     QStringLiteral("Apex (Due: %1)").arg(round == 1 ? "₹840.00" : "₹1,680.00"));
        }
        QCOMPARE(wholeLoads, 0);
    }
};

// Provides main() with a QApplication, which widgets need. The class with Q_OBJECT stands in a
// .cpp file, so its generated moc code has to be included at the end, after the class definition.
QTEST_MAIN(TestPurchaseEntry)
#include "tst_purchase_entry.moc"
