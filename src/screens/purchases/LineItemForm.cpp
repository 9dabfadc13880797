/*
 * Collects one purchase line from the medicine picker and the entry fields, has the line rules
 * read the typed text, and hands the result to the purchase provider as a draft item. Choosing a
 * medicine prefills unit, pack size and HSN code. addLine compares unit and pack size with the
 * chosen entry and writes a difference to the catalogue before the draft grows. A successful add
 * resets the form and puts the keyboard back in the picker; a failed one leaves the typed values
 * in place. The field columns are built once and moved between a wide and a narrow grid by the
 * width the page reports.
 */
#include "LineItemForm.h"

#include "FormParts.h"
#include "MedicinePicker.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Gst.h"
#include "providers/InventoryProvider.h"
#include "providers/PurchaseLineRules.h"
#include "providers/PurchaseProvider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Both providers are kept by reference, so they must outlive the form. _freeLabel stays null until
// _buildCells finds it, and the first _applyLayout call already writes to it.
LineItemForm::LineItemForm(InventoryProvider& inventory, PurchaseProvider& purchases, QWidget* parent)
    : QFrame(parent), _inventory(inventory), _purchases(purchases), _picker(new MedicinePicker(inventory)),
      _create(new QToolButton),
      _batch(FormParts::lineEdit(QStringLiteral("purchaseBatchField"), QStringLiteral("Batch Number *"),
                                 QStringLiteral("BAT019"))),
      _expiry(FormParts::lineEdit(QStringLiteral("purchaseExpiryField"), QStringLiteral("Expiry (MM/YY) *"),
                                  QStringLiteral("11/27"))),
      _unit(FormParts::comboBox(QStringLiteral("purchaseUnitField"),
                                QStringLiteral("Product Type (Dosage) *"))),
      _tabs(FormParts::lineEdit(QStringLiteral("purchaseTabsField"), QStringLiteral("Tabs per Strip *"),
                                QStringLiteral("e.g. 10 or 15"))),
      _hsn(FormParts::lineEdit(QStringLiteral("purchaseHsnField"), QStringLiteral("HSN Code *"),
                               QStringLiteral("e.g. 3004"))),
      _rate(FormParts::lineEdit(QStringLiteral("purchaseRateField"), QStringLiteral("Purchase Rate (₹) *"))),
      _mrp(FormParts::lineEdit(QStringLiteral("purchaseMrpField"), QStringLiteral("MRP (₹) *"))),
      _sale(FormParts::lineEdit(QStringLiteral("purchaseSaleField"), QStringLiteral("Sale Rate (₹)"))),
      _gst(FormParts::comboBox(QStringLiteral("purchaseGstField"), QStringLiteral("GST Slab"))),
      _quantity(
          FormParts::lineEdit(QStringLiteral("purchaseQuantityField"), QStringLiteral("Qty (Packs) *"))),
      _free(FormParts::lineEdit(QStringLiteral("purchaseFreeField"), QStringLiteral("Free Scheme Qty"))),
      _freeLabel(nullptr),
      _addRow(FormParts::button(QStringLiteral("purchaseAddRow"), QStringLiteral("Add Row"))),
      _addFree(FormParts::button(QStringLiteral("purchaseAddFree"), QStringLiteral("Add 100% Free Item"))),
      _medicineError(FormParts::errorLabel(QStringLiteral("purchaseMedicineError"))),
      _batchError(FormParts::errorLabel(QStringLiteral("purchaseBatchError"))),
      _expiryError(FormParts::errorLabel(QStringLiteral("purchaseExpiryError"))),
      _tabsError(FormParts::errorLabel(QStringLiteral("purchaseTabsError"))),
      _hsnError(FormParts::errorLabel(QStringLiteral("purchaseHsnError"))),
      _rateError(FormParts::errorLabel(QStringLiteral("purchaseRateError"))),
      _mrpError(FormParts::errorLabel(QStringLiteral("purchaseMrpError"))),
      _saleError(FormParts::errorLabel(QStringLiteral("purchaseSaleError"))),
      _quantityError(FormParts::errorLabel(QStringLiteral("purchaseQuantityError"))),
      _freeError(FormParts::errorLabel(QStringLiteral("purchaseFreeError"))), _grid(new QGridLayout) {
    setObjectName(QStringLiteral("lineItemForm"));
    setProperty("role", QStringLiteral("card"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Add Medicine Line Item"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    outer->addWidget(title);

    // The order of these steps matters: _buildCells fills _cells, _tabsBox and _freeLabel, which
    // _applyLayout and _reset use without checking them.
    _buildMedicineRow(outer);
    _prepareFields();
    _buildCells();
    // The grid is still empty here. Adding it to the card's layout first gives it an owner, so the
    // columns placed in it later become children of the card.
    outer->addLayout(_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_addFree);
    buttons->addWidget(_addRow);
    outer->addLayout(buttons);

    _applyLayout(true); // the cells join the card before their tab order is set
    _setTabOrder();
    _connectSignals();
    // The starting values come from the same method that empties the form after an added line, so
    // a first and a later line begin alike.
    _reset();
}

// The medicine picker with its message, and the button that opens a new catalogue entry.
void LineItemForm::_buildMedicineRow(QVBoxLayout* outer) {
    _create->setObjectName(QStringLiteral("purchaseCreateMedicine"));
    _create->setProperty("role", QStringLiteral("icon"));
    _create->setToolTip(QStringLiteral("Create New Medicine in Catalog"));
    _create->setAccessibleName(QStringLiteral("Create New Medicine in Catalog"));
    _create->setIcon(Icons::icon(Icons::Kind::Plus, AppTheme::lightTheme().primary, 20));
    auto* medicineRow = new QWidget;
    auto* medicineLayout = new QHBoxLayout(medicineRow);
    medicineLayout->setContentsMargins(0, 0, 0, 0);
    medicineLayout->addWidget(
        FormParts::column(_picker, {_medicineError}, _picker->field()->accessibleName()), 1);
    medicineLayout->addWidget(_create, 0, Qt::AlignVCenter);
    outer->addWidget(medicineRow);
}

// The choices of the two boxes, the on-screen keyboards of the number fields and the buttons' looks.
void LineItemForm::_prepareFields() {
    // _chosen looks up a medicine's unit by its position in this same list, so the box must keep
    // the list's order with nothing put in front of it.
    _unit->addItems(AddMedicineDialog::units());
    // The slab is stored as item data beside its text, and addLine reads that number back instead
    // of parsing what is displayed.
    for (double slab : Gst::slabs())
        _gst->addItem(Gst::rateText(slab), slab);
    // findData returns -1 for a value that is not in the box, which would leave no slab selected;
    // the default rate therefore has to be one of the slabs.
    _gst->setCurrentIndex(_gst->findData(Gst::kDefaultRate));
    // The hints only choose the on-screen keyboard. They don't restrict what a hardware keyboard
    // or a paste puts in, so the line rules still have to check the text.
    for (QLineEdit* number : {_tabs, _rate, _mrp, _sale, _quantity, _free})
        number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _hsn->setInputMethodHints(Qt::ImhDigitsOnly);
    _addRow->setProperty("role", QStringLiteral("primary"));
    _addFree->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid %1; font-weight: 600; }")
            .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Green))));
}

// The field columns in form order; _applyLayout places them in the grid.
void LineItemForm::_buildCells() {
    // Kept apart from the other columns because _refreshUnit hides it as a whole, with its caption
    // and message.
    _tabsBox = FormParts::column(_tabs, {_tabsError});
    auto* freeColumn = FormParts::column(_free, {_freeError});
    // This takes the first label found in the column, so the caption must be found ahead of the
    // message label. _applyLayout rewrites it with the long or the short text.
    _freeLabel = freeColumn->findChild<QLabel*>();
    // The position in this list decides the place in the grid. The five descriptive columns come
    // first, and index 5, the purchase rate, is where the wide layout breaks the row; a column
    // inserted before it means changing that index too.
    _cells = {FormParts::column(_batch, {_batchError}),
              FormParts::column(_expiry, {_expiryError}),
              FormParts::column(_unit, {}),
              _tabsBox,
              FormParts::column(_hsn, {_hsnError}),
              FormParts::column(_rate, {_rateError}),
              FormParts::column(_mrp, {_mrpError}),
              FormParts::column(_sale, {_saleError}),
              FormParts::column(_gst, {}),
              FormParts::column(_quantity, {_quantityError}),
              freeColumn};
}

// The keyboard goes through the form in reading order.
void LineItemForm::_setTabOrder() {
    const QList<QWidget*> order{
        _picker->field(), _create, _batch,   _expiry, _unit, _tabs, _hsn, _rate, _mrp, _sale, _gst,
        _quantity,        _free,   _addFree, _addRow};
    // Qt links tab stops in pairs, so the loop starts at 1 and joins each widget to the one before
    // it.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void LineItemForm::_connectSignals() {
    connect(_picker, &MedicinePicker::medicineChosen, this, &LineItemForm::_chosen);
    connect(_create, &QToolButton::clicked, this, &LineItemForm::createMedicineRequested);
    connect(_unit, &QComboBox::currentIndexChanged, this, &LineItemForm::_refreshUnit);
    // The sale rate follows the MRP at every change: typing 120 sets it to 1, 12 and then 120,
    // replacing a sale rate entered earlier. A different sale rate therefore has to be typed after
    // the MRP. Emptying the MRP leaves the sale rate alone.
    connect(_mrp, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            _sale->setText(text);
    });
    connect(_addRow, &QPushButton::clicked, this, [this] { addLine(false); });
    connect(_addFree, &QPushButton::clicked, this, [this] { addLine(true); });
    // Enter in the free quantity field adds a normal line, the same as the Add Row button; a line
    // of free packs needs its own button.
    connect(_free, &QLineEdit::returnPressed, this, [this] { addLine(false); });
}

// Searches the form's descendants, the picker's field included, and returns null when no line edit
// has that name.
QLineEdit* LineItemForm::field(const QString& objectName) const {
    return findChild<QLineEdit*>(objectName);
}

void LineItemForm::focusMedicine() {
    _picker->field()->setFocus();
}

// Runs whenever the picker reports a medicine, by typing, by the list or by a call to choose. A
// unit missing from the list gives -1, which max turns into 0, the first entry.
void LineItemForm::_chosen(const MedicineModel& medicine) {
    _unit->setCurrentIndex(std::max(0, static_cast<int>(AddMedicineDialog::units().indexOf(medicine.unit))));
    // The pack size is filled in even when the unit hides this field, because addLine passes its
    // text to the rules either way.
    _tabs->setText(QString::number(medicine.packSize));
    // A medicine stored before codes were kept has none: it starts at the heading of medicines.
    _hsn->setText(medicine.hsnCode.trimmed().isEmpty() ? Gst::kDefaultHsn : medicine.hsnCode);
    // The picker and the code have just been filled, so messages left from an earlier attempt no
    // longer apply.
    FormParts::showError(_medicineError, {});
    FormParts::showError(_hsnError, {});
    _refreshUnit();
}

// Hiding the column doesn't clear it: switching from a strip-like unit to another and back shows
// the same number again.
void LineItemForm::_refreshUnit() {
    _tabsBox->setVisible(MedicineModel::isStripLike(_unit->currentText()));
}

// Works in three stages: read the form and show the messages, bring the catalogue entry up to
// date, then append to the draft. A false return means the draft has not grown and the form has
// not been reset.
bool LineItemForm::addLine(bool freeLine) {
    const std::optional<MedicineModel> chosen = _picker->selected();
    FormParts::showError(_medicineError, chosen ? QString() : QStringLiteral("Please select a medicine"));
    // The text fields go over as typed; parsing and checking belong to the rules, which also learn
    // whether this is a line of free packs.
    PurchaseLineRules::Form form;
    form.batchNumber = _batch->text();
    form.expiry = _expiry->text();
    form.unit = _unit->currentText();
    form.tabsPerStrip = _tabs->text();
    form.hsnCode = _hsn->text();
    form.purchaseRate = _rate->text();
    form.mrp = _mrp->text();
    form.saleRate = _sale->text();
    form.quantity = _quantity->text();
    form.freeQuantity = _free->text();
    form.gstPercent = _gst->currentData().toDouble();
    // The fields are read even when no medicine is chosen, so one attempt shows the messages of
    // the whole form. Each label is set again on every attempt, and an empty text takes the old
    // message away.
    const PurchaseLineRules::Reading reading = PurchaseLineRules::readNewLine(form, freeLine);
    const PurchaseLineRules::Errors& e = reading.errors;
    FormParts::showError(_batchError, e.batchNumber);
    FormParts::showError(_expiryError, e.expiry);
    FormParts::showError(_tabsError, e.tabsPerStrip);
    FormParts::showError(_hsnError, e.hsnCode);
    FormParts::showError(_rateError, e.purchaseRate);
    FormParts::showError(_mrpError, e.mrp);
    FormParts::showError(_saleError, e.saleRate);
    FormParts::showError(_quantityError, e.quantity);
    FormParts::showError(_freeError, e.freeQuantity);
    // A missing medicine comes first in the notice, even when other fields have errors too.
    if (!chosen) {
        BottomNotice::showError(this, QStringLiteral("Please select a medicine"));
        return false;
    }
    if (!reading.ok()) {
        BottomNotice::showError(this, e.first());
        return false;
    }

    MedicineModel medicine = *chosen;
    // A unit or pack size that differs from the chosen entry changes the medicine itself, not just
    // this line. With 10 stored and 15 entered, the catalogue is updated to 15 before the line is
    // added.
    if (medicine.unit != form.unit || medicine.packSize != reading.packSize) {
        {
            MedicineModel::Changes changes;
            changes.packSize = reading.packSize;
            changes.unit = form.unit;
            medicine = medicine.copyWith(changes);
        }
        try {
            // The catalogue is written before the draft so that a refused change stops here, with
            // no line added that disagrees with the stored medicine.
            _inventory.updateMedicine(medicine);
        } catch (const KestoraError& error) {
            BottomNotice::showError(this,
                                    QStringLiteral("Could not change the medicine: ") + error.message());
            return false;
        }
    }
    PurchaseDraftItem item = reading.item;
    // The line takes the updated copy, so its unit and pack size match what was just written.
    item.medicine = medicine;
    // A changed code reaches the catalogue with the purchase, not before.
    item.medicine.hsnCode = reading.hsnCode.value_or(medicine.hsnCode);
    _purchases.addDraftItem(item);
    // Resetting also drops the picker's selection, so pressing the button again can't add the same
    // line twice.
    _reset();
    focusMedicine();
    return true;
}

// The GST slab is left out on purpose of this list of resets: the next line starts with the slab
// used last. Messages need no clearing, since a successful addLine has just emptied them.
void LineItemForm::_reset() {
    _picker->clear();
    _unit->setCurrentIndex(0); // "Tablet"
    _tabs->setText(QStringLiteral("10"));
    _hsn->setText(Gst::kDefaultHsn);
    // The MRP handler ignores empty text, so clearing the MRP would not clear the sale rate; it is
    // listed here itself.
    for (QLineEdit* edit : {_batch, _expiry, _rate, _mrp, _sale})
        edit->clear();
    _quantity->setText(QStringLiteral("10"));
    _free->setText(QStringLiteral("0"));
    // Called directly because the index signal stays silent when the box already stands at 0, as
    // it does on the first reset.
    _refreshUnit();
}

// Called for every resize, but the grid is rebuilt only when the limit is crossed: 749 is narrow,
// 750 is wide.
void LineItemForm::fitWidth(int width) {
    const bool wide = width >= wideLayoutMinWidth;
    if (wide != _wide)
        _applyLayout(wide);
}

void LineItemForm::_applyLayout(bool wide) {
    _wide = wide;
    // removeWidget only takes a column out of the grid. The widget stays a child of the card and
    // keeps its text, so a resize loses no input.
    for (QWidget* cell : _cells)
        _grid->removeWidget(cell);
    // Wide: batch, expiry, form, tabs and HSN code on one row, the six figures on the next. Narrow:
    // two a row.
    const int perRow = wide ? 6 : 2;
    // Counts grid slots, not columns. Wide: indexes 0 to 4 fill row 0, then the count jumps from 5
    // to 6, so index 5 lands at row 1, column 0 and index 10 at row 1, column 5. Narrow: slot and
    // index are equal, so index 10 lands at row 5, column 0.
    int at = 0;
    for (qsizetype i = 0; i < _cells.size(); ++i) {
        if (wide && i == 5)
            at = perRow; // the figures start a new row
        _grid->addWidget(_cells[i], at / perRow, at % perRow);
        ++at;
    }
    // The caption and the accessible name change together, so a screen reader announces the words
    // that are on screen.
    const QString freeText = wide ? QStringLiteral("Free Scheme Qty") : QStringLiteral("Free Qty");
    _freeLabel->setText(freeText);
    _free->setAccessibleName(freeText);
    _addFree->setText(wide ? QStringLiteral("Add 100% Free Item") : QStringLiteral("100% Free Item"));
    _addFree->setAccessibleName(_addFree->text());
}
