/*
 * Fills in the add and edit form for medicines with simulated keys and clicks, presses its buttons
 * and then reads the database to see what was stored. Each test starts with a fresh temporary
 * store, a pinned clock and an inventory loaded from that store. The dialog is given the
 * inventory, and a medicine as well when it edits one; a save passes through both to the store.
 * Refused input must leave the dialog open with a message and the store as it was, while an
 * accepted save closes it. Widgets are found by object name, so those names are part of what the
 * tests rely on.
 */
#include "components/dialogs/AddMedicineDialog.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "support/PinnedNow.h"
#include "support/TempStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>

// The medicine form driven through its widgets, checked against what reached the store.

namespace {

// The dialog's saves and the checks go to this one shared instance, so a test sees exactly what
// the form wrote.
DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// Looks through all descendants for a widget with both this object name and this type. A miss ends
// the whole run with qFatal, so callers may use the result without a null check.
template <class T> T* field(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Clears the field first, since many start with a default, then sends one key at a time so that
// the edit reacts as it does to a user. An empty text just leaves the field cleared.
void type(QWidget& dialog, const char* name, const QString& text) {
    QLineEdit* edit = field<QLineEdit>(dialog, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Picks an entry the way a user does, with the arrow keys, so the choice counts as the user's.
void choose(QWidget& dialog, const char* name, const QString& entry) {
    QComboBox* box = field<QComboBox>(dialog, name);
    const int target = box->findText(entry);
    // A failed check here returns from this helper only and the calling test goes on, but the
    // failure is still recorded.
    QVERIFY2(target >= 0, qPrintable(entry));
    box->setFocus();
    // Each key press moves one entry and the index is read again after it: from entry 0 to entry 2
    // takes two presses of Down. If the entry is already current, no key is sent and the choice
    // doesn't count as made by the user.
    while (box->currentIndex() != target)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Clicks the button instead of calling accept(), so the form's own checks run before anything is
// stored.
void pressSave(QWidget& dialog) {
    QTest::mouseClick(field<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
}

// Tests use this where exactly one medicine must exist. None or several ends the run, so a
// duplicate made by a save can't go unnoticed.
MedicineModel storedMedicine() {
    const QList<MedicineModel> all = store().getMedicines();
    if (all.size() != 1)
        qFatal("expected one medicine, found %d", static_cast<int>(all.size()));
    return all.first();
}

} // namespace

// QtTest runs init and cleanup around every test function and every data row. A slot ending in
// _data supplies the rows for the function of the same name.
class TestMedicineDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addModeStartsWithItsDefaults();
    void validationMessages_data();
    void validationMessages();
    void fieldConversions_data();
    void fieldConversions();
    void firstBatchIsStoredWithTheMedicine();
    void firstBatchNeedsANumberAndTheTick_data();
    void firstBatchNeedsANumberAndTheTick();
    void firstBatchNeedsARealExpiry();
    void sameNameAsksFirst();
    void unitChangesThePackAndStockLabels();
    void categorySuggestionsContainTheTypedText();
    void editingKeepsBatchesAndStoredFields();
    void editingKeepsAValueMissingFromTheSelectors();
    void failedSaveStaysOpenWithTheForm();
    void cancelStoresNothing();
    void barcodeIsStoredAndAScannersEnterMovesOn();
    void barcodeBelongsToOneMedicine_data();
    void barcodeBelongsToOneMedicine();
    void hsnCodeIsCheckedAndStored_data();
    void hsnCodeIsCheckedAndStored();
    void saleRateAboveTheMrpIsRefused_data();
    void saleRateAboveTheMrpIsRefused();

private:
    // Must outlive _inventory, which reads from the store set up here.
    std::unique_ptr<TempStore> _temp;
    // Each dialog is built on this provider, so it has to stay alive until the dialogs of the test
    // are gone.
    std::unique_ptr<InventoryProvider> _inventory;
};

void TestMedicineDialog::init() {
    // The store comes first because loadInventory reads from it. The clock is pinned so that
    // stored times can be compared exactly.
    _temp = std::make_unique<TempStore>();
    Clock::setNowForTesting(pinnedNow());
    _inventory = std::make_unique<InventoryProvider>();
    _inventory->loadInventory(); // as the catalogue screen that opens the dialog has
}

void TestMedicineDialog::cleanup() {
    // Released in the reverse order of init, so the provider is gone before its store.
    _inventory.reset();
    _temp.reset();
}

// The dialog is never shown here: texts and ticks can be read without that, unlike isVisible,
// which is false for any widget of a hidden window.
void TestMedicineDialog::addModeStartsWithItsDefaults() {
    AddMedicineDialog dialog(*_inventory);
    QCOMPARE(field<QLabel>(dialog, "dialogTitle")->text(), QStringLiteral("Add Medicine to Inventory"));
    QCOMPARE(field<QPushButton>(dialog, "saveButton")->text(), QStringLiteral("Save Medicine"));
    QCOMPARE(field<QComboBox>(dialog, "scheduleField")->currentText(), QStringLiteral("Normal"));
    QCOMPARE(field<QComboBox>(dialog, "unitField")->currentText(), QStringLiteral("Tablet"));
    QCOMPARE(field<QLineEdit>(dialog, "packSizeField")->text(), QStringLiteral("10"));
    QCOMPARE(field<QComboBox>(dialog, "categoryField")->currentText(), QStringLiteral("General"));
    QCOMPARE(field<QLineEdit>(dialog, "rackField")->text(), QStringLiteral("Rack A-1"));
    QCOMPARE(field<QLineEdit>(dialog, "minStockField")->text(), QStringLiteral("15"));
    QVERIFY(field<QCheckBox>(dialog, "addBatchCheck")->isChecked());
    QCOMPARE(field<QCheckBox>(dialog, "addBatchCheck")->accessibleName(),
             QStringLiteral("Add Initial Batch & Opening Stock"));
    // Opening stock counts tablets, so this default of 10 with the default pack of 10 makes one
    // full strip.
    QCOMPARE(field<QLineEdit>(dialog, "openingStockField")->text(), QStringLiteral("10"));
    // Medicines are taxed at 5 % since 22 September 2025; 12 % and 28 % are no longer offered.
    QComboBox* gst = field<QComboBox>(dialog, "gstField");
    QCOMPARE(gst->currentText(), QStringLiteral("5%"));
    QStringList offered;
    // Compared as a whole list, so an added, missing or reordered rate fails the test.
    for (int i = 0; i < gst->count(); ++i)
        offered << gst->itemText(i);
    QCOMPARE(offered, QStringList({"0%", "5%", "18%", "40%"}));
}

// An empty expected message means that the label must stay hidden.
void TestMedicineDialog::validationMessages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("packError");

    const QString nameRequired = QStringLiteral("Medicine name required");
    const QString tabs = QStringLiteral("Enter tabs/strip");
    QTest::newRow("empty name") << ""
                                << "Tablet"
                                << "10" << nameRequired << "";
    // Spaces alone count as no name. Syrup with a valid pack leaves the name as the only fault.
    QTest::newRow("spaces only") << "   "
                                 << "Syrup"
                                 << "10" << nameRequired << "";
    QTest::newRow("capsule, empty pack") << "Amoxy"
                                         << "Capsule"
                                         << " "
                                         << "" << tabs;
    // Units sold in strips need a whole number of at least 1: words, decimals, blanks and 0 all
    // get the same message.
    QTest::newRow("capsule, text pack") << "Amoxy"
                                        << "Capsule"
                                        << "ten"
                                        << "" << tabs;
    QTest::newRow("strip, decimal pack") << "Amoxy"
                                         << "Strip"
                                         << "10.5"
                                         << "" << tabs;
    QTest::newRow("tablet, no tablets") << "Amoxy"
                                        << "Tablet"
                                        << "0"
                                        << "" << tabs;
    // Both faults are reported by one press of save; the first doesn't hide the second.
    QTest::newRow("both") << ""
                          << "Tablet"
                          << "" << nameRequired << tabs;
}

void TestMedicineDialog::validationMessages() {
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, pack);
    QFETCH(QString, nameError);
    QFETCH(QString, packError);

    AddMedicineDialog dialog(*_inventory);
    // The labels can only report themselves visible once the dialog is shown, so without this the
    // expected messages would never be seen.
    dialog.show();
    type(dialog, "nameField", name);
    choose(dialog, "unitField", unit);
    type(dialog, "packSizeField", pack);
    pressSave(dialog);

    QLabel* nameMessage = field<QLabel>(dialog, "nameError");
    QLabel* packMessage = field<QLabel>(dialog, "packSizeError");
    // A hidden label is read as empty text, whatever it still holds. This lets one comparison
    // check both that a message shows and what it says.
    QCOMPARE(nameMessage->isVisible() ? nameMessage->text() : QString(), nameError);
    QCOMPARE(packMessage->isVisible() ? packMessage->text() : QString(), packError);
    QVERIFY(dialog.isVisible());
    // The default tick for a first batch is still on here, but a refused form stores nothing at
    // all.
    QVERIFY(store().getMedicines().isEmpty());
}

// The first five columns are typed into the form. The stored ones tell what must reach the
// database after trimming, number parsing and fallbacks.
void TestMedicineDialog::fieldConversions_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("rack");
    QTest::addColumn<QString>("minStock");
    QTest::addColumn<int>("storedPack");
    QTest::addColumn<QString>("storedCategory");
    QTest::addColumn<QString>("storedRack");
    QTest::addColumn<int>("storedMinStock");

    QTest::newRow("syrup keeps pack 10") << "Syrup"
                                         << "10"
                                         << "Cough & Cold"
                                         << "Rack B-2"
                                         << "15" << 10 << "Cough & Cold"
                                         << "Rack B-2" << 15;
    // A bottle is not counted in tablets, so a pack size that isn't a number is no error: it is
    // stored as 10.
    QTest::newRow("bottle, text pack") << "Bottle"
                                       << "one"
                                       << "General"
                                       << "Rack A-1"
                                       << "15" << 10 << "General"
                                       << "Rack A-1" << 15;
    // Surrounding spaces are dropped before parsing, so " 15 " is 15. A blank category falls back
    // to General, but a blank rack becomes Unassigned and not the Rack A-1 the form starts with.
    QTest::newRow("empty category and rack") << "Tablet"
                                             << " 15 "
                                             << "  "
                                             << " "
                                             << "20" << 15 << "General"
                                             << "Unassigned" << 20;
    // An alert level that isn't a number is stored as 10, not as the 15 the form offered.
    QTest::newRow("alert abc") << "Tablet"
                               << "10"
                               << " Antibiotics "
                               << " Rack C "
                               << "abc" << 10 << "Antibiotics"
                               << "Rack C" << 10;
    // A typed 0 is a valid alert level and must not be mistaken for an unreadable one. A category
    // outside the suggestions is stored as typed.
    QTest::newRow("typed category") << "Capsule"
                                    << "6"
                                    << "Ayurvedic"
                                    << "Rack A-1"
                                    << "0" << 6 << "Ayurvedic"
                                    << "Rack A-1" << 0;
}

void TestMedicineDialog::fieldConversions() {
    QFETCH(QString, unit);
    QFETCH(QString, pack);
    QFETCH(QString, category);
    QFETCH(QString, rack);
    QFETCH(QString, minStock);

    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    type(dialog, "nameField", QStringLiteral("  Benadryl 100ml "));
    choose(dialog, "unitField", unit);
    type(dialog, "packSizeField", pack);
    QComboBox* categoryBox = field<QComboBox>(dialog, "categoryField");
    // The category is an editable combo box, so its text is typed into the inner line edit, which
    // type() can't find by the box's name.
    categoryBox->lineEdit()->clear();
    QTest::keyClicks(categoryBox->lineEdit(), category);
    type(dialog, "rackField", rack);
    type(dialog, "minStockField", minStock);
    pressSave(dialog);

    // The result stays Rejected until the dialog is accepted, so this also shows that the save
    // went through.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const MedicineModel stored = storedMedicine();
    QCOMPARE(stored.name, QStringLiteral("Benadryl 100ml"));
    QCOMPARE(stored.unit, unit);
    // QTEST compares with the column of that name in the current row, so the stored columns need
    // no QFETCH.
    QTEST(stored.packSize, "storedPack");
    QTEST(stored.category, "storedCategory");
    QTEST(stored.rackLocation, "storedRack");
    QTEST(stored.minStockAlert, "storedMinStock");
    // Neither field was touched: the HSN code keeps its default, and the empty barcode is stored
    // as no value, not as an empty text.
    QCOMPARE(stored.hsnCode, QStringLiteral("3004"));
    QVERIFY(!stored.barcode.has_value());
    QCOMPARE(dialog.successMessage(), QStringLiteral("Benadryl 100ml added to inventory successfully!"));
}

// Covers a full save: every typed value is followed into either the medicine or its first batch.
void TestMedicineDialog::firstBatchIsStoredWithTheMedicine() {
    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    type(dialog, "nameField", QStringLiteral("Dolo 650"));
    choose(dialog, "scheduleField", QStringLiteral("Schedule H"));
    type(dialog, "genericField", QStringLiteral(" Paracetamol IP "));
    type(dialog, "manufacturerField", QStringLiteral("Micro Labs"));
    // Batch numbers are trimmed and put in capitals, so this must arrive as BT-77.
    type(dialog, "batchNumberField", QStringLiteral(" bt-77 "));
    type(dialog, "expiryField", QStringLiteral(" 12/28 "));
    type(dialog, "purchaseRateField", QStringLiteral("21.5"));
    type(dialog, "mrpField", QStringLiteral("30"));
    // A sale rate that isn't a number doesn't block the save; it is stored as 0.
    type(dialog, "saleRateField", QStringLiteral("abc"));
    choose(dialog, "gstField", QStringLiteral("18%"));
    pressSave(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const MedicineModel medicine = storedMedicine();
    QCOMPARE(medicine.genericName, QStringLiteral("Paracetamol IP"));
    QCOMPARE(medicine.manufacturer, QStringLiteral("Micro Labs"));
    QCOMPARE(medicine.scheduleType, QStringLiteral("Schedule H"));
    QCOMPARE(medicine.unit, QStringLiteral("Tablet"));
    // "Opening Stock (Tablets)": 10 tablets of a strip of 10 are one whole strip.
    QCOMPARE(medicine.currentStock, 1);
    // Stock is kept as whole packs plus loose tablets. Ten tablets at 10 a strip leave no
    // remainder: 1 * 10 + 0.
    QCOMPARE(medicine.looseTablets, 0);
    QCOMPARE(medicine.createdAt, pinnedNow());

    const QList<BatchModel> batches = store().getBatchesForMedicine(medicine.id);
    QCOMPARE(batches.size(), 1);
    const BatchModel& batch = batches.first();
    QCOMPARE(batch.batchNumber, QStringLiteral("BT-77"));
    QCOMPARE(batch.expiryDate, QStringLiteral("12/28"));
    // The batch counts packs, not tablets, and agrees with the medicine's currentStock.
    QCOMPARE(batch.stockQuantity, 1);
    QCOMPARE(batch.purchaseRate, 21.5);
    QCOMPARE(batch.mrp, 30.0);
    QCOMPARE(batch.saleRate, 0.0);
    QCOMPARE(batch.gstPercent, 18.0);
    QVERIFY(!batch.supplierId.has_value());
    // The catalogue the screens read already holds both.
    QCOMPARE(_inventory->medicines().size(), 1);
    QCOMPARE(_inventory->batches().size(), 1);
}

// The batches column is the number stored. The medicine itself must be stored in all three rows.
void TestMedicineDialog::firstBatchNeedsANumberAndTheTick_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("batchNumber");
    QTest::addColumn<int>("batches");

    // A number made of spaces counts as none: the batch is left out without an error, even though
    // the box is ticked.
    QTest::newRow("ticked, no number") << true << "   " << 0;
    QTest::newRow("unticked, with number") << false << "B1" << 0;
    QTest::newRow("ticked, with number") << true << "B1" << 1;
}

void TestMedicineDialog::firstBatchNeedsANumberAndTheTick() {
    QFETCH(bool, ticked);
    QFETCH(QString, batchNumber);

    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    type(dialog, "nameField", QStringLiteral("Crocin"));
    type(dialog, "batchNumberField", batchNumber);
    type(dialog, "expiryField", QStringLiteral("12/28"));
    QCheckBox* tick = field<QCheckBox>(dialog, "addBatchCheck");
    // Space toggles the box, so it is pressed only when the box isn't already in the wanted state.
    // It starts ticked.
    if (tick->isChecked() != ticked)
        QTest::keyClick(tick, Qt::Key_Space);
    // The batch fields are shown only while the box is ticked. A number typed before they were
    // hidden must not be used.
    QCOMPARE(field<QGroupBox>(dialog, "batchGroup")->isVisible(), ticked);
    pressSave(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QTEST(static_cast<int>(store().getBatchesForMedicine(storedMedicine().id).size()), "batches");
}

// An opening batch's expiry must name a real month: "13/27" is refused under its field and nothing is
// stored; corrected, the same dialog saves.
void TestMedicineDialog::firstBatchNeedsARealExpiry() {
    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    type(dialog, "nameField", QStringLiteral("Crocin"));
    type(dialog, "batchNumberField", QStringLiteral("B1"));
    // An empty expiry is refused just like month 13. Both go through the same dialog, which shows
    // that a refusal leaves it usable.
    for (const char* expiry : {"13/27", ""}) {
        field<QLineEdit>(dialog, "expiryField")->clear();
        type(dialog, "expiryField", QString::fromLatin1(expiry));
        pressSave(dialog);
        QLabel* error = field<QLabel>(dialog, "expiryError");
        QVERIFY(error->isVisible());
        QVERIFY(!error->text().isEmpty());
        QVERIFY(dialog.isVisible());
        QVERIFY(store().getMedicines().isEmpty());
    }
    field<QLineEdit>(dialog, "expiryField")->clear();
    type(dialog, "expiryField", QStringLiteral("12/27"));
    pressSave(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(store().getBatchesForMedicine(storedMedicine().id).first().expiryDate, QStringLiteral("12/27"));
}

// A new medicine named like one in the catalogue (any letter case) asks first; No stores nothing and
// keeps the dialog open, the second try answered yes adds it.
void TestMedicineDialog::sameNameAsksFirst() {
    // Puts the medicine into the catalogue through the form itself, so the second dialog meets a
    // name already held by the provider.
    AddMedicineDialog first(*_inventory);
    first.show();
    type(first, "nameField", QStringLiteral("Crocin 650"));
    field<QCheckBox>(first, "addBatchCheck")->setChecked(false);
    pressSave(first);
    QCOMPARE(store().getMedicines().size(), 1);

    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    // Differs from the held name by case and outer spaces, yet must count as the same. The
    // question quotes the catalogue's spelling, not the typed one.
    type(dialog, "nameField", QStringLiteral(" crocin 650 "));
    field<QCheckBox>(dialog, "addBatchCheck")->setChecked(false);
    for (const bool again : {false, true}) {
        QString asked;
        // Set before each press of save so the question is answered at once instead of waiting for
        // a user. The asked text starts empty in each round, which proves that the question is put
        // again on the second try.
        ConfirmDialog::setNextAnswer([&](const ConfirmDialog::Question& question) {
            asked = question.text;
            return again;
        });
        pressSave(dialog);
        QCOMPARE(asked,
                 QStringLiteral(
                     "Crocin 650 is already in the catalogue. Add another medicine with the same name?"));
        // Answered no, the count stays at 1 and the dialog stays open. Answered yes, the count is
        // 2 and the dialog closes.
        QCOMPARE(store().getMedicines().size(), again ? 2 : 1);
        QCOMPARE(dialog.isVisible(), !again);
    }
}

// Goes from a tablet unit to another kind and back, so that the labels are shown to follow each
// change and not only the first.
void TestMedicineDialog::unitChangesThePackAndStockLabels() {
    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    QLabel* packLabel = field<QLabel>(dialog, "packSizeLabel");
    QCOMPARE(packLabel->text(), QStringLiteral("Tabs / Strip *"));
    QVERIFY(field<QLabel>(dialog, "packSizeNote")->isVisible());
    QCOMPARE(field<QLabel>(dialog, "openingStockLabel")->text(), QStringLiteral("Opening Stock (Tablets)"));

    choose(dialog, "unitField", QStringLiteral("Syrup"));
    QCOMPARE(packLabel->text(), QStringLiteral("Pack Quantity"));
    QCOMPARE(field<QLineEdit>(dialog, "packSizeField")->placeholderText(), QStringLiteral("e.g. 1"));
    QVERIFY(!field<QLabel>(dialog, "packSizeNote")->isVisible());
    // The stock label is the chosen unit with an s added.
    QCOMPARE(field<QLabel>(dialog, "openingStockLabel")->text(), QStringLiteral("Opening Stock (Syrups)"));

    choose(dialog, "unitField", QStringLiteral("Capsule"));
    QCOMPARE(packLabel->text(), QStringLiteral("Tabs / Strip *"));
    // The accessible name must change together with the visible label, or a screen reader would
    // announce the old one.
    QCOMPARE(field<QLineEdit>(dialog, "packSizeField")->accessibleName(), QStringLiteral("Tabs / Strip *"));
}

void TestMedicineDialog::categorySuggestionsContainTheTypedText() {
    AddMedicineDialog dialog(*_inventory);
    QCompleter* completer = field<QComboBox>(dialog, "categoryField")->completer();
    QVERIFY(completer);
    // Lists the completions for a prefix in order: setCurrentRow returns false for the first row
    // past the end, which stops the loop.
    auto suggestions = [completer](const QString& typed) {
        completer->setCompletionPrefix(typed);
        QStringList found;
        for (int i = 0; completer->setCurrentRow(i); ++i)
            found << completer->currentCompletion();
        return found;
    };
    // An empty prefix matches everything, so this is the size of the full list of suggestions.
    QCOMPARE(suggestions(QString()).size(), 16);
    // Matching ignores case and looks anywhere in the text: "care" finds Diabetic Care although
    // the word stands at the end.
    QCOMPARE(suggestions(QStringLiteral("ANTI")),
             QStringList({QStringLiteral("Antibiotics"), QStringLiteral("Antipyretic")}));
    QCOMPARE(suggestions(QStringLiteral("care")),
             QStringList({QStringLiteral("Diabetic Care"), QStringLiteral("Pediatric Care")}));
}

// The form has no input for a medicine's batches when editing, so a save must carry over what it
// doesn't show: batches, stock and creation time.
void TestMedicineDialog::editingKeepsBatchesAndStoredFields() {
    MedicineModel original;
    original.name = QStringLiteral("Azithral 500");
    original.category = QStringLiteral("Antibiotics");
    original.scheduleType = QStringLiteral("Schedule H1");
    original.unit = QStringLiteral("Strip");
    original.packSize = 3;
    original.hsnCode = QStringLiteral("30042019");
    original.barcode = QStringLiteral("8901234567890");
    original.createdAt = pinnedNow().addDays(-30);
    // The medicine goes in before its batches, since both of them refer to its id.
    store().insertMedicine(original);
    BatchModel first{.medicineId = original.id,
                     .batchNumber = QStringLiteral("AZ1"),
                     .expiryDate = QStringLiteral("06/26"),
                     .saleRate = 110,
                     .stockQuantity = 7};
    BatchModel second{.medicineId = original.id,
                      .batchNumber = QStringLiteral("AZ2"),
                      .expiryDate = QStringLiteral("09/26"),
                      .saleRate = 112,
                      .stockQuantity = 5};
    store().insertBatch(first);
    store().insertBatch(second);
    _inventory->loadInventory();
    const MedicineModel held = _inventory->medicines().first();
    // The stock held for the medicine is the sum over its batches, 7 + 5.
    QCOMPARE(held.currentStock, 12);

    // Moves the clock on by an hour, so that the update time set by the save differs from the time
    // of the inserts.
    Clock::setNowForTesting(pinnedNow().addSecs(3600));
    AddMedicineDialog dialog(*_inventory, held);
    dialog.show();
    QCOMPARE(field<QLabel>(dialog, "dialogTitle")->text(), QStringLiteral("Edit Product in Inventory"));
    QCOMPARE(field<QPushButton>(dialog, "saveButton")->text(), QStringLiteral("Update Medicine"));
    // The tick for a first batch must not exist at all in edit mode. findChild is called directly
    // because field() would end the run on a miss.
    QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("addBatchCheck")));
    QCOMPARE(field<QLineEdit>(dialog, "nameField")->text(), held.name);
    QCOMPARE(field<QLineEdit>(dialog, "packSizeField")->text(), QStringLiteral("3"));
    QCOMPARE(field<QComboBox>(dialog, "scheduleField")->currentText(), QStringLiteral("Schedule H1"));

    type(dialog, "nameField", QStringLiteral("Azithral 500 mg"));
    // An unreadable alert level becomes 10 here too, as it does when adding.
    type(dialog, "minStockField", QStringLiteral("abc"));
    pressSave(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.successMessage(), QStringLiteral("Azithral 500 mg updated successfully!"));
    const MedicineModel stored = storedMedicine();
    QCOMPARE(stored.id, original.id);
    QCOMPARE(stored.name, QStringLiteral("Azithral 500 mg"));
    QCOMPARE(stored.minStockAlert, 10);
    QCOMPARE(stored.packSize, 3);
    QCOMPARE(stored.hsnCode, QStringLiteral("30042019"));
    QCOMPARE(stored.barcode, std::optional<QString>(QStringLiteral("8901234567890")));
    // The creation time stays 30 days back while updatedAt takes the moved clock.
    QCOMPARE(stored.createdAt, original.createdAt);
    QCOMPARE(stored.updatedAt, pinnedNow().addSecs(3600));
    QCOMPARE(stored.currentStock, 12);

    const QList<BatchModel> batches = store().getBatchesForMedicine(original.id);
    QCOMPARE(batches.size(), 2);
    // The checks by position expect AZ1, which expires first and was inserted first, ahead of AZ2.
    QCOMPARE(batches.at(0).batchNumber, QStringLiteral("AZ1"));
    QCOMPARE(batches.at(0).stockQuantity, 7);
    // An unchanged update time shows that the batch row wasn't written again by the edit.
    QCOMPARE(batches.at(0).updatedAt, first.updatedAt);
    QCOMPARE(batches.at(1).stockQuantity, 5);
    QCOMPARE(batches.at(1).saleRate, 112.0);
}

// The stored schedule and unit are not among the entries of their selectors. Saving must keep them
// unless the user picks something else.
void TestMedicineDialog::editingKeepsAValueMissingFromTheSelectors() {
    MedicineModel original;
    original.name = QStringLiteral("Betadine");
    original.scheduleType = QStringLiteral("OTC");
    original.unit = QStringLiteral("Tube");
    original.packSize = 1;
    store().insertMedicine(original);
    _inventory->loadInventory();

    {
        AddMedicineDialog dialog(*_inventory, _inventory->medicines().first());
        dialog.show();
        // The selectors can only show one of their own entries, so what they display differs from
        // what the medicine holds. Saving the displayed entry would silently change the record.
        QCOMPARE(field<QComboBox>(dialog, "scheduleField")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(field<QComboBox>(dialog, "unitField")->currentText(), QStringLiteral("Tablet"));
        // The held unit decides the form: a tube pack is no strip of tablets.
        QCOMPARE(field<QLabel>(dialog, "packSizeLabel")->text(), QStringLiteral("Pack Quantity"));
        pressSave(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(storedMedicine().scheduleType, QStringLiteral("OTC"));
    QCOMPARE(storedMedicine().unit, QStringLiteral("Tube"));

    AddMedicineDialog dialog(*_inventory, _inventory->medicines().first());
    dialog.show();
    // Picked with the arrow keys, this counts as the user's choice and replaces the held unit. The
    // schedule is left alone and must stay OTC.
    choose(dialog, "unitField", QStringLiteral("Ointment / Tube"));
    pressSave(dialog);
    QCOMPARE(storedMedicine().unit, QStringLiteral("Ointment / Tube"));
    QCOMPARE(storedMedicine().scheduleType, QStringLiteral("OTC"));
}

void TestMedicineDialog::failedSaveStaysOpenWithTheForm() {
    // Without its table the batch can't be written, which makes the save fail after the form's own
    // checks have passed.
    store().database().exec("DROP TABLE batches");
    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    // The spy must be connected before the save, or the signal would be missed.
    QSignalSpy failed(&dialog, &AddMedicineDialog::saveFailed);
    type(dialog, "nameField", QStringLiteral("Pan 40"));
    type(dialog, "batchNumberField", QStringLiteral("P1"));
    type(dialog, "expiryField", QStringLiteral("12/28"));
    pressSave(dialog);

    QCOMPARE(failed.size(), 1);
    // The message has to carry the cause: the name of the dropped table must appear in it.
    QVERIFY(dialog.errorMessage().startsWith(QStringLiteral("Error: ")));
    QVERIFY2(dialog.errorMessage().contains(QStringLiteral("batches")), qPrintable(dialog.errorMessage()));
    QCOMPARE(failed.first().first().toString(), dialog.errorMessage());
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.successMessage().isEmpty());
    QCOMPARE(field<QLineEdit>(dialog, "nameField")->text(), QStringLiteral("Pan 40"));
    QPushButton* save = field<QPushButton>(dialog, "saveButton");
    // The button must come back enabled and with its normal text, or the user couldn't try again.
    QVERIFY(save->isEnabled());
    QCOMPARE(save->text(), QStringLiteral("Save Medicine"));
    // The medicine and its batch are stored together or not at all, so saving again makes no twin.
    SQLite::Statement names(store().database(), "SELECT name FROM medicines");
    QVERIFY(!names.executeStep());
}

void TestMedicineDialog::cancelStoresNothing() {
    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    type(dialog, "nameField", QStringLiteral("Pan 40"));
    QTest::mouseClick(field<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    // A name was typed first, so this shows that filled-in work is dropped. Rejected is also the
    // value before closing, so the empty store is the stronger check.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(store().getMedicines().isEmpty());
}

void TestMedicineDialog::barcodeIsStoredAndAScannersEnterMovesOn() {
    {
        AddMedicineDialog dialog(*_inventory);
        dialog.show();
        // Keyboard focus is only reported for the active window, and the focus check below depends
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        type(dialog, "nameField", QStringLiteral("Dolo 650"));
        QLineEdit* barcode = field<QLineEdit>(dialog, "barcodeField");
        QCOMPARE(barcode->accessibleName(), QStringLiteral("Barcode"));
        barcode->setFocus();
        // What a scanner sends: the digits, then Enter.
        QTest::keyClicks(barcode, QStringLiteral("8901234567890"));
        // In a dialog, Enter normally presses the default button. Here it must only move the focus
        // on, or a scan would save a half-filled form.
        QTest::keyClick(barcode, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(store().getMedicines().isEmpty());
        QVERIFY(QApplication::focusWidget() != barcode);
        pressSave(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const MedicineModel added = storedMedicine();
    QCOMPARE(added.barcode, std::optional<QString>(QStringLiteral("8901234567890")));

    // Edited twice: another code, then none at all.
    const struct {
        QString typed;
        std::optional<QString> stored;
    } edits[] = {{QStringLiteral(" 8909999000011 "), QStringLiteral("8909999000011")},
                 {QString(), std::nullopt}};
    for (const auto& edit : edits) {
        // Reads the medicine again for each round, so the second edit starts from the code the
        // first one stored.
        AddMedicineDialog dialog(*_inventory, storedMedicine());
        dialog.show();
        QCOMPARE(field<QLineEdit>(dialog, "barcodeField")->text(),
                 storedMedicine().barcode.value_or(QString()));
        type(dialog, "barcodeField", edit.typed);
        pressSave(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedMedicine().barcode, edit.stored);
        // The same id shows that the edit changed the record instead of adding a new one.
        QCOMPARE(storedMedicine().id, added.id);
    }
}

// The owner of the code is stored before each row runs. Only a different medicine with the same
// code is refused.
void TestMedicineDialog::barcodeBelongsToOneMedicine_data() {
    QTest::addColumn<bool>("editOwner"); // false: a new medicine
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a new medicine with the same code") << false << "8901234567890" << true;
    // The code is trimmed before it is compared, so spaces can't be used to store the same code
    // twice.
    QTest::newRow("the same code with spaces around") << false << "  8901234567890 " << true;
    QTest::newRow("a new medicine with another code") << false << "8901234567891" << false;
    // Having no code is not a shared code: several medicines may go without one.
    QTest::newRow("a new medicine without a code") << false << "" << false;
    QTest::newRow("the owner keeps its own code") << true << "8901234567890" << false;
}

void TestMedicineDialog::barcodeBelongsToOneMedicine() {
    QFETCH(bool, editOwner);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    MedicineModel owner;
    owner.name = QStringLiteral("Dolo 650");
    owner.barcode = QStringLiteral("8901234567890");
    store().insertMedicine(owner);
    _inventory->loadInventory();

    // With a medicine the dialog edits it, with nullopt it adds a new one.
    AddMedicineDialog dialog(*_inventory, editOwner ? std::optional<MedicineModel>(owner) : std::nullopt);
    dialog.show();
    if (!editOwner)
        type(dialog, "nameField", QStringLiteral("Crocin 650"));
    type(dialog, "barcodeField", typed);
    pressSave(dialog);
    QLabel* error = field<QLabel>(dialog, "barcodeError");
    // The message and the open dialog go together: each is seen exactly when the code is refused.
    QCOMPARE(error->isVisible(), refused);
    QCOMPARE(dialog.isVisible(), refused);
    // Reads as (editOwner or refused) ? 1 : 2. An edit or a refusal leaves only the owner, and a
    // new medicine with a free code makes two.
    const int expected = editOwner || refused ? 1 : 2;
    QCOMPARE(store().getMedicines().size(), expected);
    if (refused) {
        QCOMPARE(error->text(), QStringLiteral("Barcode already used by Dolo 650"));
        // The rule holds below the form as well.
        MedicineModel twin;
        twin.name = QStringLiteral("Twin");
        // Uses the code just as it was typed, so in the row with spaces the provider must
        // recognise it as taken as well.
        twin.barcode = typed;
        QVERIFY_THROWS_EXCEPTION(AppError, _inventory->addMedicine(twin));
        QCOMPARE(store().getMedicines().size(), 1);
        // Corrected, the second save goes through.
        type(dialog, "barcodeField", QStringLiteral("8901234567899"));
        pressSave(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(store().getMedicines().size(), 2);
    }
}

// Each code is tried twice, in a new medicine and then in an edit, and must get the same answer
// both times.
void TestMedicineDialog::hsnCodeIsCheckedAndStored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // under the field; empty when the code is taken
    QTest::addColumn<QString>("stored");  // after the first save (a refused code corrected to 30049099)

    const QString refused = QStringLiteral("Enter the HSN code: 4 to 8 digits");
    QTest::newRow("eight digits, spaces around") << " 30049099 "
                                                 << ""
                                                 << "30049099";
    QTest::newRow("four digits") << "3004"
                                 << ""
                                 << "3004";
    // An emptied field is refused; it doesn't fall back to the default 3004.
    QTest::newRow("emptied") << "" << refused << "30049099";
    QTest::newRow("three digits") << "300" << refused << "30049099";
    // The lengths 3 and 9 lie just outside the accepted range of 4 to 8, and the rows above sit on
    // its two ends.
    QTest::newRow("nine digits") << "300490991" << refused << "30049099";
    QTest::newRow("a letter") << "30A4" << refused << "30049099";
    // Only outer spaces are dropped. One between the digits makes the code invalid.
    QTest::newRow("a space inside") << "30 04" << refused << "30049099";
}

// The code is checked under its field in both modes; a refused code stores nothing (or keeps the
// stored one), and the stored code is what the form shows when opened again.
void TestMedicineDialog::hsnCodeIsCheckedAndStored() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    // Gives the message the user can see, or an empty text while the label is hidden, so it
    // compares directly with the message column.
    const auto shownError = [](QWidget& dialog) {
        QLabel* error = field<QLabel>(dialog, "hsnError");
        return error->isVisible() ? error->text() : QString();
    };
    {
        AddMedicineDialog dialog(*_inventory);
        dialog.show();
        QCOMPARE(field<QLineEdit>(dialog, "hsnField")->text(), QStringLiteral("3004"));
        QCOMPARE(field<QLineEdit>(dialog, "hsnField")->accessibleName(), QStringLiteral("HSN Code *"));
        type(dialog, "nameField", QStringLiteral("Dolo 650"));
        type(dialog, "hsnField", typed);
        pressSave(dialog);
        QCOMPARE(shownError(dialog), message);
        // For a refused code the same dialog is corrected and saved again, so in every row it must
        // end as accepted.
        if (!message.isEmpty()) {
            QVERIFY(dialog.isVisible());
            QVERIFY(store().getMedicines().isEmpty());
            type(dialog, "hsnField", QStringLiteral("30049099"));
            pressSave(dialog);
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(storedMedicine().hsnCode, stored);

    {
        AddMedicineDialog dialog(*_inventory, storedMedicine());
        dialog.show();
        QCOMPARE(field<QLineEdit>(dialog, "hsnField")->text(), stored);
        type(dialog, "hsnField", typed);
        pressSave(dialog);
        QCOMPARE(shownError(dialog), message);
        if (!message.isEmpty()) {
            QVERIFY(dialog.isVisible());
            // In edit mode a medicine already exists, so a refusal is checked by the old code
            // still being stored, not by an empty store.
            QCOMPARE(storedMedicine().hsnCode, stored);
        }
        // Saved in every row, whether the typed code was refused or taken, so that all rows end
        // with 3003. The error must be gone after it.
        type(dialog, "hsnField", QStringLiteral("3003"));
        pressSave(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shownError(dialog), QString());
    }
    QCOMPARE(storedMedicine().hsnCode, QStringLiteral("3003"));
    // The text can be read without showing the dialog. It proves that the form is filled from the
    // stored code and not from the default.
    AddMedicineDialog reopened(*_inventory, storedMedicine());
    QCOMPARE(field<QLineEdit>(reopened, "hsnField")->text(), QStringLiteral("3003"));
}

// The offered column is filled only where the rate is refused. The stored one holds the sale rate
// after the fix, or as typed if nothing was wrong.
void TestMedicineDialog::saleRateAboveTheMrpIsRefused_data() {
    QTest::addColumn<QString>("mrp");
    QTest::addColumn<QString>("sale");
    QTest::addColumn<QString>("message"); // empty when the sale rate is taken
    QTest::addColumn<QString>("offered"); // what "Use MRP" puts in the field
    QTest::addColumn<double>("stored");

    // The smallest step over the limit is already refused: 100.01 against 100.
    QTest::newRow("a paisa above") << "100"
                                   << "100.01"
                                   << "Above the MRP (₹100.00): a bill may not charge more"
                                   << "100.00" << 100.0;
    // The message groups the thousands, but the field gets 1250.50 without a comma, and it is
    // stored as 1250.5.
    QTest::newRow("above, grouped") << "1250.5"
                                    << "1300"
                                    << "Above the MRP (₹1,250.50): a bill may not charge more"
                                    << "1250.50" << 1250.5;
    // The limit itself is allowed: a rate equal to the MRP passes.
    QTest::newRow("at the MRP") << "100"
                                << "100.00"
                                << ""
                                << "" << 100.0;
    QTest::newRow("below the MRP") << "120.5"
                                   << "110"
                                   << ""
                                   << "" << 110.0;
    // An empty MRP sets no limit, and neither does 0 in the next row. Otherwise every sale rate
    // would be refused.
    QTest::newRow("no MRP, no cap") << ""
                                    << "250"
                                    << ""
                                    << "" << 250.0;
    QTest::newRow("MRP of 0, no cap") << "0"
                                      << "250"
                                      << ""
                                      << "" << 250.0;
}

// A first batch may not sell above its MRP: the message stands under the sale rate with the MRP
// offered beside it (reached by Tab, pressed with Space), and nothing is stored until it is fixed.
void TestMedicineDialog::saleRateAboveTheMrpIsRefused() {
    QFETCH(QString, mrp);
    QFETCH(QString, sale);
    QFETCH(QString, message);
    QFETCH(QString, offered);
    QFETCH(double, stored);

    AddMedicineDialog dialog(*_inventory);
    dialog.show();
    // The Tab and focus checks below need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    type(dialog, "nameField", QStringLiteral("Dolo 650"));
    type(dialog, "batchNumberField", QStringLiteral("B1"));
    type(dialog, "expiryField", QStringLiteral("12/28"));
    type(dialog, "mrpField", mrp);
    type(dialog, "saleRateField", sale);
    pressSave(dialog);

    QLabel* error = field<QLabel>(dialog, "saleRateError");
    QPushButton* useMrp = field<QPushButton>(dialog, "useMrpButton");
    QCOMPARE(error->isVisible() ? error->text() : QString(), message);
    // The button is offered only together with the message; with an allowed rate there is nothing
    // to correct.
    QCOMPARE(useMrp->isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        QVERIFY(dialog.isVisible());
        QVERIFY(store().getMedicines().isEmpty());
        QLineEdit* saleField = field<QLineEdit>(dialog, "saleRateField");
        saleField->setFocus();
        QTest::keyClick(saleField, Qt::Key_Tab);
        // The button must come directly after the sale rate in the tab order, so that the
        // correction needs no mouse.
        QCOMPARE(QApplication::focusWidget(), useMrp);
        // Pressing it must put in the MRP, hide both the message and itself, and hand the focus
        // back to the sale rate. Otherwise the focus would be left on a hidden button.
        QTest::keyClick(useMrp, Qt::Key_Space);
        QCOMPARE(saleField->text(), offered);
        QVERIFY(!error->isVisible());
        QVERIFY(!useMrp->isVisible());
        QCOMPARE(QApplication::focusWidget(), saleField);
        // The button only fills the field; the corrected batch is stored by this second save.
        pressSave(dialog);
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<BatchModel> batches = store().getBatchesForMedicine(storedMedicine().id);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.first().saleRate, stored);
}

// Creates the QApplication that the widgets need and runs the slots of the class above.
QTEST_MAIN(TestMedicineDialog)
#include "tst_medicine_dialog.moc"
