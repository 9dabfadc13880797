/*
 * Edits one purchase line in a modal form and writes it back only when the input passes. The
 * constructor copies the line, builds the fields from that copy and marks the values that were not
 * read from the invoice. Saving hands the raw texts to the shared line rules, shows the resulting
 * messages and stops on an error. Otherwise it updates the catalogue first if the unit of a known
 * medicine changed, and the draft after that, so a refused catalogue change leaves the draft as it
 * was.
 */
#include "EditLineDialog.h"

#include "FormParts.h"
#include "components/common/BottomNotice.h"
#include "components/dialogs/AddMedicineDialog.h"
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
#include <QVBoxLayout>

namespace {

const QString kNotRead = QStringLiteral("Not read from the invoice");

// The line's value with two decimals, or empty with a note when the program filled it in.
void start(QLineEdit* edit, const QString& value, bool filledIn) {
    // The stored figure is left out on purpose: an empty field has to be answered, whereas a
    // filled one could be saved unnoticed.
    if (filledIn) {
        edit->setPlaceholderText(kNotRead);
        edit->setProperty("invalid", true);
    } else {
        edit->setText(value);
    }
}

// Whether the program filled in this value of the line instead of reading it from the invoice.
bool filledIn(const PurchaseDraftItem& line, PurchaseDraftItem::Field field) {
    return (line.unconfirmed & field) != 0;
}

// Without a currency sign, since the text goes into an editable field whose content is read back
// on saving.
QString money(double value) {
    return QString::number(value, 'f', 2);
}

// The catalogue's own record of a medicine, which a line's copy may already differ from.
std::optional<MedicineModel> catalogued(const InventoryProvider& inventory, const QString& id) {
    // A plain search by id that returns a copy of the first match, or nothing for an id the
    // catalogue does not hold.
    for (const MedicineModel& medicine : inventory.medicines()) {
        if (medicine.id == id)
            return medicine;
    }
    return std::nullopt;
}

} // namespace

// The line is copied here, and a position outside the draft gives a default line rather than a
// crash. The position is used again on saving, so the draft's lines must not shift while the
// dialog is open. The fields have to be built before _refreshUnit(), which reads them.
EditLineDialog::EditLineDialog(PurchaseProvider& purchases, InventoryProvider& inventory, int position,
                               QWidget* parent)
    : QDialog(parent), _purchases(purchases), _inventory(inventory), _position(position),
      _line(purchases.draftItems().value(position)) {
    setObjectName(QStringLiteral("editLineDialog"));
    setWindowTitle(QStringLiteral("Edit ") + _line.medicine.name);
    setModal(true);
    setFixedWidth(460);
    _build();
    _refreshUnit();
}

// Grid row 0 takes the unit, row 1 the HSN code and schedule, and the line's values start at row
// 2. The focus starts on the schedule if it is asked for, else on the batch.
void EditLineDialog::_build() {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setProperty("role", QStringLiteral("sectionTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    _addUnitRow(grid);
    _addHsnRow(grid, 1);
    _addValueRows(grid, 2);
    _addButtons(layout);
    (_schedule ? static_cast<QWidget*>(_schedule) : _batch)->setFocus();
}

// The dosage form and the pack size, which go to the medicine rather than to the line.
void EditLineDialog::_addUnitRow(QGridLayout* grid) {
    _unit = FormParts::comboBox(QStringLiteral("editUnitField"), QStringLiteral("Product Type (Dosage) *"));
    _unit->addItems(AddMedicineDialog::units());
    // A proposed unit is preselected together with its pack size, so saving the form unchanged
    // accepts the proposal.
    const QString unit = _line.proposedUnit ? _line.proposedUnit->unit : _line.medicine.unit;
    // A unit that is not in the list gives -1, which is raised to 0 and selects the first entry.
    _unit->setCurrentIndex(std::max(0, static_cast<int>(AddMedicineDialog::units().indexOf(unit))));
    _tabs = FormParts::lineEdit(QStringLiteral("editTabsField"), QStringLiteral("Tabs / Strip *"),
                                QStringLiteral("e.g. 10"));
    _tabs->setText(
        QString::number(_line.proposedUnit ? _line.proposedUnit->packSize : _line.medicine.packSize));
    _tabsError = FormParts::errorLabel(QStringLiteral("editTabsError"));
    _tabsBox = FormParts::column(_tabs, {_tabsError});
    grid->addWidget(FormParts::column(_unit, {}), 0, 0);
    grid->addWidget(_tabsBox, 0, 1);
    // Connected after the list is filled and the pack size box exists, so filling the list cannot
    // call the slot too early.
    connect(_unit, &QComboBox::currentIndexChanged, this, &EditLineDialog::_refreshUnit);
}

void EditLineDialog::_addHsnRow(QGridLayout* grid, int row) {
    using F = PurchaseDraftItem;
    _hsn = FormParts::lineEdit(QStringLiteral("editHsnField"), QStringLiteral("HSN Code *"),
                               QStringLiteral("e.g. 3004"));
    _hsn->setInputMethodHints(Qt::ImhDigitsOnly);
    // A blank code starts as the default HSN; a code that is present is shown as it stands.
    _hsn->setText(_line.medicine.hsnCode.trimmed().isEmpty() ? Gst::kDefaultHsn : _line.medicine.hsnCode);
    _hsnError = FormParts::errorLabel(QStringLiteral("editHsnError"));
    grid->addWidget(FormParts::column(_hsn, {_hsnError}), row, 0);
    _scheduleError = FormParts::errorLabel(QStringLiteral("editScheduleError"));
    if (_line.newMedicine) {
        // A medicine new to the catalogue: its schedule decides the register, so it is asked for.
        _schedule =
            FormParts::comboBox(QStringLiteral("editScheduleField"), QStringLiteral("Schedule Type *"));
        _schedule->addItems(AddMedicineDialog::scheduleTypes());
        _schedule->setPlaceholderText(QStringLiteral("Check the schedule"));
        // Index -1 selects nothing and lets the placeholder show. Saving refuses that state, so an
        // unread schedule needs a deliberate choice.
        _schedule->setCurrentIndex(
            filledIn(_line, F::Schedule)
                ? -1
                : static_cast<int>(AddMedicineDialog::scheduleTypes().indexOf(_line.medicine.scheduleType)));
        grid->addWidget(FormParts::column(_schedule, {_scheduleError}), row, 1);
    }
}

// The line's own values, two to a row from `row` on.
void EditLineDialog::_addValueRows(QGridLayout* grid, int row) {
    using F = PurchaseDraftItem;
    _batch = FormParts::lineEdit(QStringLiteral("editBatchField"), QStringLiteral("Batch Number *"));
    start(_batch, _line.batchNumber, filledIn(_line, F::Batch));
    _expiry = FormParts::lineEdit(QStringLiteral("editExpiryField"),
                                  QStringLiteral("Expiry (MM/YY or YYYY-MM-DD) *"));
    // Unlike the other fields, an expiry that is unconfirmed but has text keeps it, so the user
    // can correct the text instead of typing it afresh.
    start(_expiry, _line.expiryDate, filledIn(_line, F::Expiry) && _line.expiryDate.isEmpty());
    _batchError = FormParts::errorLabel(QStringLiteral("editBatchError"));
    _expiryError = FormParts::errorLabel(QStringLiteral("editExpiryError"));
    grid->addWidget(FormParts::column(_batch, {_batchError}), row, 0);
    grid->addWidget(FormParts::column(_expiry, {_expiryError}), row++, 1);

    _rate = FormParts::lineEdit(QStringLiteral("editRateField"), QStringLiteral("Purchase Rate (₹) *"));
    start(_rate, money(_line.purchaseRate), filledIn(_line, F::PurchaseRate));
    _mrp = FormParts::lineEdit(QStringLiteral("editMrpField"), QStringLiteral("MRP (₹) *"));
    start(_mrp, money(_line.mrp), filledIn(_line, F::Mrp));
    _rateError = FormParts::errorLabel(QStringLiteral("editRateError"));
    _mrpError = FormParts::errorLabel(QStringLiteral("editMrpError"));
    grid->addWidget(FormParts::column(_rate, {_rateError}), row, 0);
    grid->addWidget(FormParts::column(_mrp, {_mrpError}), row++, 1);

    _sale = FormParts::lineEdit(QStringLiteral("editSaleField"), QStringLiteral("Sale Rate (₹)"));
    start(_sale, money(_line.saleRate), filledIn(_line, F::SaleRate));
    _gst = FormParts::comboBox(QStringLiteral("editGstField"), QStringLiteral("GST Slab"));
    // A rate no longer in force (an invoice's 12 %) stays readable as it stands, beside the slabs.
    for (double slab : filledIn(_line, F::Gst) ? Gst::slabs() : Gst::slabsShowing(_line.gstPercent))
        _gst->addItem(Gst::rateText(slab), slab);
    // The slab itself is the item's data, so the line's rate is found by value rather than by its
    // text. An unread rate leaves the box without a selection.
    _gst->setCurrentIndex(filledIn(_line, F::Gst) ? -1 : _gst->findData(_line.gstPercent));
    _saleError = FormParts::errorLabel(QStringLiteral("editSaleError"));
    _gstError = FormParts::errorLabel(QStringLiteral("editGstError"));
    grid->addWidget(FormParts::column(_sale, {_saleError}), row, 0);
    grid->addWidget(FormParts::column(_gst, {_gstError}), row++, 1);

    _quantity =
        FormParts::lineEdit(QStringLiteral("editQuantityField"), QStringLiteral("Quantity (Packs) *"));
    start(_quantity, QString::number(_line.quantity), filledIn(_line, F::Quantity));
    _free = FormParts::lineEdit(QStringLiteral("editFreeField"), QStringLiteral("Free Qty"));
    start(_free, QString::number(_line.freeQuantity), filledIn(_line, F::FreeQuantity));
    _quantityError = FormParts::errorLabel(QStringLiteral("editQuantityError"));
    _freeError = FormParts::errorLabel(QStringLiteral("editFreeError"));
    grid->addWidget(FormParts::column(_quantity, {_quantityError}), row, 0);
    grid->addWidget(FormParts::column(_free, {_freeError}), row++, 1);
}

void EditLineDialog::_addButtons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    auto* cancel = FormParts::button(QStringLiteral("editLineCancel"), QStringLiteral("Cancel"));
    auto* saveButton = FormParts::button(QStringLiteral("editLineSave"), QStringLiteral("Save Changes"));
    saveButton->setProperty("role", QStringLiteral("primary"));
    // Enter in a field presses this button.
    saveButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A refused save leaves the dialog open with its messages, since only a successful one
    // accepts.
    connect(saveButton, &QPushButton::clicked, this, &EditLineDialog::save);
}

void EditLineDialog::_refreshUnit() {
    // Hides the label, field and message together. The text stays in the hidden field and is still
    // passed on when saving.
    _tabsBox->setVisible(MedicineModel::isStripLike(_unit->currentText()));
}

bool EditLineDialog::save() {
    // The texts go over as typed; reading numbers and dates out of them is left to the line rules.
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
    // No selection is passed as no value, which keeps an unanswered rate apart from a real 0 %
    // slab.
    form.gstPercent =
        _gst->currentIndex() >= 0 ? std::optional<double>(_gst->currentData().toDouble()) : std::nullopt;
    const PurchaseLineRules::Reading reading = PurchaseLineRules::readEditedLine(form, _line);
    const PurchaseLineRules::Errors& e = reading.errors;
    // The labels are set on each attempt, also with empty messages, so an error corrected since
    // the last attempt disappears.
    FormParts::showError(_batchError, e.batchNumber);
    FormParts::showError(_expiryError, e.expiry);
    FormParts::showError(_tabsError, e.tabsPerStrip);
    FormParts::showError(_hsnError, e.hsnCode);
    FormParts::showError(_rateError, e.purchaseRate);
    FormParts::showError(_mrpError, e.mrp);
    FormParts::showError(_saleError, e.saleRate);
    FormParts::showError(_gstError, e.gst);
    FormParts::showError(_quantityError, e.quantity);
    FormParts::showError(_freeError, e.freeQuantity);
    // The schedule is not part of the form given to the rules, so it is checked here. Without a
    // schedule box there is nothing to miss.
    const bool scheduleMissing = _schedule && _schedule->currentIndex() < 0;
    FormParts::showError(_scheduleError, scheduleMissing ? QStringLiteral("Check the schedule") : QString());
    // Up to here nothing outside the dialog has changed, so returning leaves draft and catalogue
    // untouched.
    if (!reading.ok() || scheduleMissing)
        return false;

    PurchaseDraftItem item = reading.item;
    MedicineModel medicine = _line.medicine;
    // Compared with the medicine's present unit, not the proposed one: a pack of 10 proposed as 15
    // and accepted counts as a change.
    const bool unitChanged = medicine.unit != form.unit || medicine.packSize != reading.packSize;
    if (unitChanged) {
        MedicineModel::Changes changes;
        changes.packSize = reading.packSize;
        changes.unit = form.unit;
        medicine = medicine.copyWith(changes);
    }
    if (_schedule)
        medicine.scheduleType = _schedule->currentText();
    // A new medicine skips this step because it has no catalogue record yet; its changes go
    // through updateNewMedicine() below.
    if (!_line.newMedicine && unitChanged) {
        // The catalogue takes the unit now, over its own record: a code changed on the line waits
        // for the purchase.
        MedicineModel::Changes changes;
        changes.packSize = reading.packSize;
        changes.unit = form.unit;
        // Starting from the catalogue's record keeps other differences in the line's copy out of
        // the catalogue. The line's copy is used only if no record is found.
        const std::optional<MedicineModel> own = catalogued(_inventory, medicine.id);
        try {
            _inventory.updateMedicine(own ? own->copyWith(changes) : medicine);
        } catch (const KestoraError& error) {
            // The draft has not been touched yet, so the user can try again or cancel. Errors of
            // other types are not caught here.
            BottomNotice::showError(this,
                                    QStringLiteral("Could not change the medicine: ") + error.message());
            return false;
        }
    }
    // Set after the catalogue update on purpose: set earlier, the code would reach the catalogue
    // at once whenever the line's copy is used there.
    if (reading.hsnCode)
        medicine.hsnCode = *reading.hsnCode;
    item.medicine = medicine;
    // Saving settles the unit question either way, so the name cell stops asking for it.
    item.proposedUnit.reset();
    // Clears this one bit and leaves the other unconfirmed fields as the rules returned them.
    if (_schedule)
        item.unconfirmed &= ~PurchaseDraftItem::Schedule;
    _purchases.updateDraftItem(_position, item);
    // The line above replaced a single line; this passes the new medicine's details on for the
    // draft's other lines.
    if (_line.newMedicine)
        _purchases.updateNewMedicine(medicine);
    accept();
    return true;
}
