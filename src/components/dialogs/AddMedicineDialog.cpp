/*
 * Collects a medicine's details, and for a new one optionally its first batch, then hands them to
 * the inventory. The constructor builds the widgets, fills them from the record or from defaults,
 * and sets the texts that depend on the unit. save() validates, asks about a repeated name, turns
 * the form into models and closes the dialog only when the inventory call returns without an
 * exception. The chosen unit and schedule type are held in _unit and _scheduleType, not read back
 * from their boxes. In edit mode the batch widgets are not built, so shared code tests for them
 * first.
 */
#include "AddMedicineDialog.h"

#include "components/common/BottomNotice.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "core/Gst.h"
#include "data/models/BatchModel.h"
#include "providers/InventoryProvider.h"
#include "providers/MedicineSearch.h"
#include "providers/PurchaseLineRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used as both minimum and maximum, so the width is fixed and only the height adapts to the
// window.
constexpr int kDialogWidth = 680;
// Space kept between a dialog and the edges of the window it opens over.
constexpr int kWindowMargin = 12;

// A whole number as typed (surrounding spaces ignored), or none.
std::optional<int> wholeNumber(const QString& text) {
    // Empty text, "10.5" and numbers beyond the range of int all give none. That leaves the
    // fallback to the caller: 10 for the pack size and the stock alert, 0 for the opening stock.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

double realOrZero(const QString& text) {
    bool ok = false;
    // An empty price field counts as 0, as does text that does not parse. "inf" and "nan" parse
    // successfully, so they are turned away by the finite check.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    return label;
}

QLabel* errorLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("fieldError"));
    // Hidden explicitly, so showing the dialog does not show it too, and it takes no room in its
    // column until a check fails.
    label->setVisible(false);
    return label;
}

QLineEdit* lineEdit(const QString& objectName, const QString& label, const QString& hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    // The hint disappears once something is typed, so assistive tools need a name of their own.
    // Fields whose caption depends on the unit pass an empty label here and are named in
    // _refreshUnitTexts().
    edit->setAccessibleName(label);
    return edit;
}

// A label above its field, and an optional message and note below it.
QWidget* column(QLabel* label, QWidget* field, const QList<QLabel*>& below, QWidget* parent) {
    // The order in the layout is label, field, the extra labels, then a stretch that keeps them at
    // the top when a neighbouring column is taller. The sale rate column inserts its button by
    // position, so a change of order here must be carried over there.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    for (QLabel* extra : below)
        layout->addWidget(extra);
    layout->addStretch(1);
    return box;
}

} // namespace

AddMedicineDialog::AddMedicineDialog(InventoryProvider& inventory, std::optional<MedicineModel> medicine,
                                     QWidget* parent)
    : QDialog(parent), _inventory(inventory), _original(std::move(medicine)) {
    setObjectName(QStringLiteral("addMedicineDialog"));
    setModal(true);
    setWindowTitle(isEditMode() ? QStringLiteral("Edit Product in Inventory")
                                : QStringLiteral("Add Medicine to Inventory"));
    setMinimumWidth(kDialogWidth);
    setMaximumWidth(kDialogWidth);
    // The order matters: _loadRecord() writes into the widgets made by _buildForm(), and
    // _refreshUnitTexts() reads _unit, which _loadRecord() replaces when a medicine is edited.
    _buildForm();
    _loadRecord();
    _refreshUnitTexts();
}

// Header and buttons go straight into the outer layout and the fields into a scroll area between
// them, so scrolling a long form moves neither the title nor the save button.
void AddMedicineDialog::_buildForm() {
    auto* outer = new QVBoxLayout(this);

    // Header: icon, title, close.
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(
        style()
            ->standardIcon(isEditMode() ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileDialogNewFolder)
            .pixmap(24, 24));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(close);
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    // Lets the form take the width of the viewport; otherwise it would keep its own preferred
    // size, with no horizontal scroll bar to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* section = new QLabel(QStringLiteral("Formulation, Category & Schedule Details"), body);
    section->setObjectName(QStringLiteral("sectionHeading"));
    section->setProperty("role", QStringLiteral("sectionTitle"));
    QFont sectionFont = section->font();
    sectionFont.setBold(true);
    section->setFont(sectionFont);
    form->addWidget(section);

    _buildNameRows(body, form);
    _buildShelfRows(body, form);
    // An existing medicine gets no batch fields. Their pointers are tested in _refreshUnitTexts(),
    // _validate() and _savesBatch(), and any new use of them needs the same test.
    if (!isEditMode())
        _buildBatchGroup(body, form);
    form->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Keeps Cancel from becoming the default button when it has the focus, so the save button
    // stays the one Enter presses from the fields.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _saveButton = new QPushButton(this);
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setDefault(true);
    _saveButton->setProperty("role", QStringLiteral("primary"));
    connect(_saveButton, &QPushButton::clicked, this, &AddMedicineDialog::save);
    buttons->addWidget(cancel);
    buttons->addWidget(_saveButton);
    outer->addLayout(buttons);
    // The save button was made without a caption; this gives it one, and does so before the sizes
    // are measured below.
    _setSaving(false);

    // All of the form when the window has room for it; otherwise as tall as the window allows, the
    // form scrolling inside, so the buttons are never off screen (a 1280x720 window, for one).
    const int wanted = sizeHint().height() - scroll->sizeHint().height() + body->sizeHint().height();
    // The limit is the parent's window when there is one, else the screen's usable area, else no
    // limit beyond the wanted height.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* display = window ? window->screen() : screen();
    const int room = window ? window->height() - 2 * kWindowMargin
                            : (display ? display->availableGeometry().height() - 2 * kWindowMargin : wanted);
    // std::clamp needs its upper bound to be no less than its lower one. A window 300 high leaves
    // room for 276, so the upper bound is raised to 320.
    resize(kDialogWidth, std::clamp(wanted, 320, std::max(320, room)));
}

// What identifies the medicine: name and schedule, unit and pack size, category and generic name.
void AddMedicineDialog::_buildNameRows(QWidget* body, QVBoxLayout* form) {
    // Name (three fifths) and schedule type (two fifths).
    _name = lineEdit(QStringLiteral("nameField"), QStringLiteral("Medicine / Brand Name *"),
                     QStringLiteral("e.g. Paracetamol 650mg / Dolo 650"), body);
    // Filled and shown by _validate() when a save is tried with an empty name.
    _nameError = errorLabel(QStringLiteral("nameError"), body);
    _schedule = new QComboBox(body);
    _schedule->setObjectName(QStringLiteral("scheduleField"));
    _schedule->setAccessibleName(QStringLiteral("Schedule Type *"));
    _schedule->addItems(scheduleTypes());
    // activated fires for the user's choice and not for setCurrentIndex(), so showing a record in
    // _loadRecord() does not write the box's entry over the stored type.
    connect(_schedule, &QComboBox::activated, this,
            [this](int index) { _scheduleType = _schedule->itemText(index); });
    auto* row1 = new QHBoxLayout;
    row1->addWidget(
        column(fieldLabel(QStringLiteral("Medicine / Brand Name *"), body), _name, {_nameError}, body), 3);
    row1->addWidget(column(fieldLabel(QStringLiteral("Schedule Type *"), body), _schedule, {}, body), 2);
    form->addLayout(row1);

    // Unit (three fifths) and pack size (two fifths).
    _unitBox = new QComboBox(body);
    _unitBox->setObjectName(QStringLiteral("unitField"));
    _unitBox->setAccessibleName(QStringLiteral("Dosage Form / Unit *"));
    _unitBox->setPlaceholderText(QStringLiteral("Select Tablet, Syrup, etc."));
    _unitBox->addItems(units());
    connect(_unitBox, &QComboBox::activated, this, &AddMedicineDialog::_onUnitChosen);
    // The caption stays empty until _refreshUnitTexts() words it for the unit, at the end of the
    // constructor and after each choice of unit.
    _packSizeLabel = fieldLabel(QString(), body);
    _packSizeLabel->setObjectName(QStringLiteral("packSizeLabel"));
    _packSize = lineEdit(QStringLiteral("packSizeField"), QString(), QString(), body);
    // The hint only steers on-screen keyboards; letters can still be typed, so the text is parsed
    // and checked when saving.
    _packSize->setInputMethodHints(Qt::ImhDigitsOnly);
    _packSizeNote = new QLabel(QStringLiteral("For loose tablet selling"), body);
    _packSizeNote->setObjectName(QStringLiteral("packSizeNote"));
    _packSizeNote->setProperty("role", QStringLiteral("subtitle"));
    _packSizeError = errorLabel(QStringLiteral("packSizeError"), body);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(column(fieldLabel(QStringLiteral("Dosage Form / Unit *"), body), _unitBox, {}, body), 3);
    row2->addWidget(column(_packSizeLabel, _packSize, {_packSizeError, _packSizeNote}, body), 2);
    form->addLayout(row2);

    // Category (free text with the suggestions that contain what is typed) and generic name.
    _category = new QComboBox(body);
    _category->setObjectName(QStringLiteral("categoryField"));
    _category->setAccessibleName(QStringLiteral("Category *"));
    // Editable so that a category outside the list can be entered, and with NoInsert so that
    // pressing Enter does not add the typed text to the list.
    _category->setEditable(true);
    _category->setInsertPolicy(QComboBox::NoInsert);
    _category->addItems(categorySuggestions());
    _category->lineEdit()->setPlaceholderText(QStringLiteral("Select or type (e.g. Antibiotics)"));
    // Replaces the box's built-in completer, which matches from the start of an entry. Matching
    // anywhere lets "bio" find an entry such as "Antibiotics"; this needs the popup mode, since
    // inline completion can only extend what is typed. The model belongs to the box and goes with
    // it.
    auto* completer = new QCompleter(new QStringListModel(categorySuggestions(), _category), _category);
    completer->setObjectName(QStringLiteral("categoryCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    _category->setCompleter(completer);
    _generic = lineEdit(QStringLiteral("genericField"), QStringLiteral("Generic Salt / Active Compound"),
                        QStringLiteral("e.g. Paracetamol IP"), body);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(column(fieldLabel(QStringLiteral("Category *"), body), _category, {}, body), 1);
    row3->addWidget(
        column(fieldLabel(QStringLiteral("Generic Salt / Active Compound"), body), _generic, {}, body), 1);
    form->addLayout(row3);
}

// Where it sits and how it is found: maker, rack, stock alert, barcode and HSN code.
void AddMedicineDialog::_buildShelfRows(QWidget* body, QVBoxLayout* form) {
    // Manufacturer, rack, minimum stock alert.
    _manufacturer = lineEdit(QStringLiteral("manufacturerField"), QStringLiteral("Manufacturer / Brand"),
                             QStringLiteral("e.g. Cipla / Sun Pharma"), body);
    _rack = lineEdit(QStringLiteral("rackField"), QStringLiteral("Rack / Shelf Location"),
                     QStringLiteral("e.g. Rack A-04"), body);
    _minStock = lineEdit(QStringLiteral("minStockField"), QStringLiteral("Low Stock Alert"), QString(), body);
    _minStock->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* row4 = new QHBoxLayout;
    row4->addWidget(column(fieldLabel(QStringLiteral("Manufacturer / Brand"), body), _manufacturer, {}, body),
                    1);
    row4->addWidget(column(fieldLabel(QStringLiteral("Rack / Shelf Location"), body), _rack, {}, body), 1);
    row4->addWidget(column(fieldLabel(QStringLiteral("Low Stock Alert"), body), _minStock, {}, body), 1);
    form->addLayout(row4);

    // The pack's barcode, for the counter's scanner. A scanner ends its code with Enter, which moves
    // on to the next field here instead of saving and closing the form.
    _barcode = lineEdit(QStringLiteral("barcodeField"), QStringLiteral("Barcode"),
                        QStringLiteral("Scan or type the pack's barcode"), body);
    _barcodeError = errorLabel(QStringLiteral("barcodeError"), body);
    // Sends the field's key presses through eventFilter() before the field handles them.
    _barcode->installEventFilter(this);
    // The HSN code every invoice line of the medicine prints.
    _hsn =
        lineEdit(QStringLiteral("hsnField"), QStringLiteral("HSN Code *"), QStringLiteral("e.g. 3004"), body);
    _hsn->setInputMethodHints(Qt::ImhDigitsOnly);
    _hsnError = errorLabel(QStringLiteral("hsnError"), body);
    auto* row5 = new QHBoxLayout;
    row5->addWidget(column(fieldLabel(QStringLiteral("Barcode"), body), _barcode, {_barcodeError}, body), 2);
    row5->addWidget(column(fieldLabel(QStringLiteral("HSN Code *"), body), _hsn, {_hsnError}, body), 1);
    form->addLayout(row5);
}

// A new medicine's first batch and its opening stock, shown while the box above it is ticked.
void AddMedicineDialog::_buildBatchGroup(QWidget* body, QVBoxLayout* form) {
    // "&&" shows one ampersand rather than marking a shortcut letter.
    _addBatch = new QCheckBox(QStringLiteral("Add Initial Batch && Opening Stock"), body);
    _addBatch->setAccessibleName(QStringLiteral("Add Initial Batch & Opening Stock"));
    _addBatch->setObjectName(QStringLiteral("addBatchCheck"));
    _addBatch->setChecked(true);
    form->addWidget(_addBatch);

    _batchGroup = new QGroupBox(body);
    _batchGroup->setObjectName(QStringLiteral("batchGroup"));
    auto* grid = new QGridLayout(_batchGroup);
    _batchNumber = lineEdit(QStringLiteral("batchNumberField"), QStringLiteral("Batch Number"),
                            QStringLiteral("e.g. BAT-2026"), _batchGroup);
    _expiry = lineEdit(QStringLiteral("expiryField"), QStringLiteral("Expiry (MM/YY)"),
                       QStringLiteral("12/28"), _batchGroup);
    _openingStockLabel = fieldLabel(QString(), _batchGroup);
    _openingStockLabel->setObjectName(QStringLiteral("openingStockLabel"));
    _openingStock = lineEdit(QStringLiteral("openingStockField"), QString(), QString(), _batchGroup);
    // A starting figure the user can overwrite; it counts only if the batch is saved.
    _openingStock->setText(QStringLiteral("10"));
    _purchaseRate = lineEdit(QStringLiteral("purchaseRateField"), QStringLiteral("Purchase Rate (₹)"),
                             QString(), _batchGroup);
    _mrp = lineEdit(QStringLiteral("mrpField"), QStringLiteral("MRP (₹)"), QString(), _batchGroup);
    _saleRate =
        lineEdit(QStringLiteral("saleRateField"), QStringLiteral("Sale Rate (₹)"), QString(), _batchGroup);
    _saleRateError = errorLabel(QStringLiteral("saleRateError"), _batchGroup);
    _saleRateError->setWordWrap(true);
    _expiryError = errorLabel(QStringLiteral("expiryError"), _batchGroup);
    // Made right after the sale rate, so Tab reaches it from there while it shows.
    _useMrpButton = new QPushButton(QStringLiteral("Use MRP"), _batchGroup);
    // Shown and hidden together with the sale rate message, whose problem it solves in one press.
    _useMrpButton->setObjectName(QStringLiteral("useMrpButton"));
    _useMrpButton->setAccessibleName(QStringLiteral("Use MRP"));
    _useMrpButton->setAutoDefault(false);
    _useMrpButton->setVisible(false);
    connect(_useMrpButton, &QPushButton::clicked, this, &AddMedicineDialog::_useMrp);
    // Once shown, the message follows the figures as they are corrected.
    for (QLineEdit* figure : {_mrp, _saleRate})
        connect(figure, &QLineEdit::textEdited, this, [this] {
            // The first check is left to save(), so no message appears while the prices are still
            // being typed. isVisibleTo() asks whether the label is shown within the group,
            // whatever the visibility of the group itself.
            if (_saleRateError->isVisibleTo(_batchGroup))
                _checkSaleRate();
        });
    _gst = new QComboBox(_batchGroup);
    _gst->setObjectName(QStringLiteral("gstField"));
    _gst->setAccessibleName(QStringLiteral("GST %"));
    for (double slab : Gst::slabs())
        _gst->addItem(Gst::rateText(slab), slab);
    // Each entry carries its rate as data beside the text, and both this selection and save() go
    // by the data, so the wording of the entries can change freely.
    _gst->setCurrentIndex(_gst->findData(Gst::kDefaultRate));
    grid->addWidget(
        column(fieldLabel(QStringLiteral("Batch Number"), _batchGroup), _batchNumber, {}, _batchGroup), 0, 0);
    grid->addWidget(column(fieldLabel(QStringLiteral("Expiry (MM/YY)"), _batchGroup), _expiry, {_expiryError},
                           _batchGroup),
                    0, 1);
    grid->addWidget(column(_openingStockLabel, _openingStock, {}, _batchGroup), 0, 2);
    grid->addWidget(
        column(fieldLabel(QStringLiteral("Purchase Rate (₹)"), _batchGroup), _purchaseRate, {}, _batchGroup),
        1, 0);
    grid->addWidget(column(fieldLabel(QStringLiteral("MRP (₹)"), _batchGroup), _mrp, {}, _batchGroup), 1, 1);
    // The button goes in at position 3: the label is 0, the field 1, the message 2, and the
    // stretch moves down to 4. Another label below the field would shift that position.
    QWidget* saleColumn = column(fieldLabel(QStringLiteral("Sale Rate (₹)"), _batchGroup), _saleRate,
                                 {_saleRateError}, _batchGroup);
    // Under the message, before the column's closing stretch.
    static_cast<QVBoxLayout*>(saleColumn->layout())->insertWidget(3, _useMrpButton, 0, Qt::AlignLeft);
    grid->addWidget(saleColumn, 1, 2);
    grid->addWidget(column(fieldLabel(QStringLiteral("GST %"), _batchGroup), _gst, {}, _batchGroup), 2, 0);
    form->addWidget(_batchGroup);
    // The box was ticked before this connection and the group starts visible, so the two agree
    // from the start. Unticking hides the fields but keeps their text, which returns if the box is
    // ticked again.
    connect(_addBatch, &QCheckBox::toggled, _batchGroup, &QWidget::setVisible);
}

// Fills the form with a new medicine's defaults or with the record being edited. The batch fields
// are left alone, since their starting values are set where they are built.
void AddMedicineDialog::_loadRecord() {
    if (!_original) {
        _unitBox->setCurrentIndex(static_cast<int>(units().indexOf(_unit)));
        _packSize->setText(QStringLiteral("10"));
        _category->setEditText(QStringLiteral("General"));
        _rack->setText(QStringLiteral("Rack A-1"));
        _minStock->setText(QStringLiteral("15"));
        _hsn->setText(Gst::kDefaultHsn);
        return;
    }
    const MedicineModel& m = *_original;
    _name->setText(m.name);
    _scheduleType = m.scheduleType;
    // indexOf() gives -1 for a type that is not in the list; the box then shows its first entry,
    // while _scheduleType keeps the record's own value until the user picks another.
    _schedule->setCurrentIndex(std::max(0, static_cast<int>(scheduleTypes().indexOf(m.scheduleType))));
    _unit = m.unit;
    // Handled like the schedule type: an unlisted unit shows as the first entry, but _unit, which
    // the saving and the captions use, still holds the stored one.
    _unitBox->setCurrentIndex(std::max(0, static_cast<int>(units().indexOf(m.unit))));
    _packSize->setText(QString::number(m.packSize));
    _category->setEditText(m.category);
    _generic->setText(m.genericName);
    _manufacturer->setText(m.manufacturer);
    _rack->setText(m.rackLocation);
    _minStock->setText(QString::number(m.minStockAlert));
    _barcode->setText(m.barcode.value_or(QString()));
    // A medicine stored before codes were kept has none: it starts at the heading of medicines.
    _hsn->setText(m.hsnCode.trimmed().isEmpty() ? Gst::kDefaultHsn : m.hsnCode);
}

// Turns Enter in the barcode field into a step to the next field. Returning true consumes the key;
// passed on, it would reach the dialog and press the default save button. Other keys and other
// widgets get the usual handling.
bool AddMedicineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _barcode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AddMedicineDialog::_onUnitChosen(int index) {
    // Stored before the texts are refreshed, because they are worded from _unit.
    _unit = _unitBox->itemText(index);
    _refreshUnitTexts();
}

// Words the pack size and opening stock fields for the current unit, in the visible captions and
// the accessible names alike. For "Tablet" the stock caption becomes "Opening Stock (Tablets)".
void AddMedicineDialog::_refreshUnitTexts() {
    const bool strip = MedicineModel::isStripLike(_unit);
    const QString label = strip ? QStringLiteral("Tabs / Strip *") : QStringLiteral("Pack Quantity");
    _packSizeLabel->setText(label);
    _packSize->setAccessibleName(label);
    _packSize->setPlaceholderText(strip ? QStringLiteral("e.g. 10 or 15") : QStringLiteral("e.g. 1"));
    _packSizeNote->setVisible(strip);
    // The pack size is checked only for strip-like units, so a message left from an earlier
    // attempt no longer applies once another unit is chosen.
    if (!strip)
        _packSizeError->setVisible(false);
    if (_openingStockLabel) {
        const QString stockLabel = QStringLiteral("Opening Stock (%1s)").arg(_unit);
        _openingStockLabel->setText(stockLabel);
        _openingStock->setAccessibleName(stockLabel);
    }
}

// Runs through the checks without stopping at the first failure, so one attempt marks everything
// to correct. Each check also hides its own message when it passes, which clears what an earlier
// attempt left behind.
bool AddMedicineDialog::_validate() {
    bool valid = true;
    if (_name->text().trimmed().isEmpty()) {
        _nameError->setText(QStringLiteral("Medicine name required"));
        _nameError->setVisible(true);
        valid = false;
    } else {
        _nameError->setVisible(false);
    }
    // A strip of no tablets would make every loose-tablet price a division by zero, so a strip
    // pack must hold at least one.
    const std::optional<int> pack = wholeNumber(_packSize->text());
    // "0", "-5" and "abc" are refused for a strip. Other units pass with any text, and
    // _medicineFromForm() supplies a fallback for them.
    if (MedicineModel::isStripLike(_unit) && (!pack || *pack < 1)) {
        _packSizeError->setText(QStringLiteral("Enter tabs/strip"));
        _packSizeError->setVisible(true);
        valid = false;
    } else {
        _packSizeError->setVisible(false);
    }
    // One code, one medicine: otherwise a scan at the counter cannot tell the packs apart.
    const std::optional<MedicineModel> owner =
        _inventory.barcodeOwner(_barcode->text(), _original ? _original->id : QString());
    _barcodeError->setText(owner ? QStringLiteral("Barcode already used by ") + owner->name : QString());
    _barcodeError->setVisible(owner.has_value());
    valid = valid && !owner;
    // A batch that is not stored sells at nothing, so only a stored one's sale rate is checked.
    if (_savesBatch()) {
        // The call stands first on purpose: after `valid &&` it would be skipped once another
        // field had failed, and its message would not be updated.
        valid = _checkSaleRate() && valid;
    } else if (_saleRateError) {
        // Reached when the batch was unticked or its number emptied after a failed attempt; the
        // old message and its button would otherwise come back with the group.
        _saleRateError->setVisible(false);
        _useMrpButton->setVisible(false);
    }
    // A stored batch's expiry must be a real month: "13/2027" would read as January 2028.
    if (_expiryError) {
        // No text means no error, so an expiry typed for a batch that will not be stored cannot
        // block the save.
        const QString expiryMessage =
            _savesBatch() ? PurchaseLineRules::expiryError(_expiry->text()) : QString();
        _expiryError->setText(expiryMessage);
        _expiryError->setVisible(!expiryMessage.isEmpty());
        valid = valid && expiryMessage.isEmpty();
    }
    const QString hsnMessage = Gst::hsnError(_hsn->text());
    _hsnError->setText(hsnMessage);
    _hsnError->setVisible(!hsnMessage.isEmpty());
    valid = valid && hsnMessage.isEmpty();
    return valid;
}

// The one test for whether a batch goes with the medicine, shared by the checks and save(). A
// ticked box is not enough: with a blank batch number the medicine is added without a batch and
// the other batch fields are ignored. The pointer test comes first because edit mode has no such
// box.
bool AddMedicineDialog::_savesBatch() const {
    return _addBatch && _addBatch->isChecked() && !_batchNumber->text().trimmed().isEmpty();
}

bool AddMedicineDialog::_checkSaleRate() {
    // In paise, as the bill charges; an MRP of 0 (or none typed) puts no cap.
    const qint64 mrp = Gst::toPaise(realOrZero(_mrp->text()));
    // Whole paise compare exactly, where decimal rupees might not. An MRP of 99.50 is 9950 paise:
    // a sale rate of 99.50 passes and 99.51, at 9951, is above it. An empty sale rate counts as 0
    // and passes.
    const bool above = mrp > 0 && Gst::toPaise(realOrZero(_saleRate->text())) > mrp;
    _saleRateError->setText(above ? QStringLiteral("Above the MRP (%1): a bill may not charge more")
                                        .arg(Formatters::currency(Gst::fromPaise(mrp)))
                                  : QString());
    _saleRateError->setVisible(above);
    _useMrpButton->setVisible(above);
    return !above;
}

void AddMedicineDialog::_useMrp() {
    // Read afresh, since the MRP may have been edited after the message appeared; with none left
    // there is nothing to copy.
    const qint64 mrp = Gst::toPaise(realOrZero(_mrp->text()));
    if (mrp <= 0)
        return;
    // Written with two decimals, so 99.5 becomes "99.50".
    _saleRate->setText(QString::number(Gst::fromPaise(mrp), 'f', 2));
    // setText() does not emit textEdited, so the check that follows typing would not run by itself
    // and the message would stay.
    _checkSaleRate();
    // The button has gone; the keyboard stays where the figure is.
    _saleRate->setFocus();
}

void AddMedicineDialog::_setSaving(bool saving) {
    // The enabled state is also what save() looks at to refuse a second run while one is under
    // way.
    _saveButton->setEnabled(!saving);
    if (saving)
        _saveButton->setText(QStringLiteral("Saving..."));
    else
        _saveButton->setText(isEditMode() ? QStringLiteral("Update Medicine")
                                          : QStringLiteral("Save Medicine"));
    _saveButton->setAccessibleName(_saveButton->text());
}

// Builds the model to store from the form, trimming the texts and replacing empty or unreadable
// entries with fallbacks. It shows no messages and expects _validate() to have passed, as it does
// not check for an empty name.
MedicineModel AddMedicineDialog::_medicineFromForm() const {
    // A pack of no units, or fewer, is no pack: other units fall back to 10 as for unreadable text.
    const std::optional<int> pack = wholeNumber(_packSize->text());
    // A strip has been checked by now, so the fallback serves the other units: a bottle with "0"
    // or nothing typed is stored with 10, and one with "1" keeps 1.
    const int packSize = pack && *pack >= 1 ? *pack : 10;
    const QString category = _category->currentText().trimmed();
    const QString rack = _rack->text().trimmed();
    const std::optional<int> minStock = wholeNumber(_minStock->text());
    const QString code = _barcode->text().trimmed();
    // An empty field becomes no barcode at all rather than a barcode of empty text.
    const std::optional<QString> barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);

    MedicineModel::Changes changes;
    changes.name = _name->text().trimmed();
    changes.genericName = _generic->text().trimmed();
    changes.manufacturer = _manufacturer->text().trimmed();
    changes.category = category.isEmpty() ? QStringLiteral("General") : category;
    changes.scheduleType = _scheduleType;
    changes.unit = _unit;
    changes.packSize = packSize;
    changes.rackLocation = rack.isEmpty() ? QStringLiteral("Unassigned") : rack;
    // 10 stands in only for text that is not a whole number; a typed 0 is kept as 0.
    changes.minStockAlert = minStock.value_or(10);
    if (_original) {
        // Starting from the original carries over what the form does not show; a model built from
        // the fields alone would lose it.
        MedicineModel edited = _original->copyWith(changes);
        // Set here rather than through the changes, where "absent" means "keep": an emptied field
        // removes the code.
        edited.barcode = barcode;
        edited.hsnCode = _hsn->text().trimmed();
        return edited;
    }

    const QDateTime now = Clock::now();
    // The changes are optional values, and the ones read here were all assigned above, so
    // dereferencing them is valid. Stock starts at 0 because the opening stock travels in the
    // batch, not in the medicine.
    return MedicineModel{.name = *changes.name,
                         .genericName = *changes.genericName,
                         .manufacturer = *changes.manufacturer,
                         .category = *changes.category,
                         .hsnCode = _hsn->text().trimmed(),
                         .scheduleType = *changes.scheduleType,
                         .packSize = *changes.packSize,
                         .unit = *changes.unit,
                         .minStockAlert = *changes.minStockAlert,
                         .rackLocation = *changes.rackLocation,
                         .barcode = barcode,
                         .createdAt = now,
                         .updatedAt = now,
                         .currentStock = 0};
}

// Returns true only after the inventory has taken the medicine and the dialog was accepted. In the
// other cases the dialog stays open with the entries as typed.
bool AddMedicineDialog::save() {
    if (!_saveButton->isEnabled() || !_validate())
        return false;
    // A second medicine of the same name splits its stock and its sales between two entries.
    const std::optional<MedicineModel> sameName =
        _original ? std::nullopt : MedicineSearch::named(_inventory.medicines(), _name->text().trimmed());
    // Asked only for a new medicine, since sameName is none when editing. A "No" returns before
    // the saving state is set, so the button needs no restoring.
    if (sameName && !ConfirmDialog::ask(this, {.title = QStringLiteral("Medicine already in the catalogue"),
                                               .text = QStringLiteral("%1 is already in the catalogue. Add "
                                                                      "another medicine with the same name?")
                                                           .arg(sameName->name),
                                               .cancelText = QStringLiteral("No"),
                                               .confirmText = QStringLiteral("Add Another")}))
        return false;
    _setSaving(true);
    _errorMessage.clear();
    // Built once and used for the batch too, which takes its medicine id and the pack size after
    // fallbacks from here.
    const MedicineModel medicine = _medicineFromForm();
    bool saved = false;
    try {
        if (_original) {
            _inventory.updateMedicine(medicine);
        } else {
            std::optional<BatchModel> batch;
            // Batch numbers are stored in capitals without outer spaces, so "bat-01 " becomes
            // "BAT-01".
            const QString batchNumber = _batchNumber->text().trimmed().toUpper();
            if (_savesBatch()) {
                const QDateTime now = Clock::now();
                // An empty or unreadable opening stock gives a batch with no stock rather than an
                // error.
                const int stock = wholeNumber(_openingStock->text()).value_or(0);
                // Stock is kept as whole packs plus the opened pack's tablets; a count asked in
                // tablets is split that way (50 tablets of a strip of 10 are 5 strips).
                const bool inTablets = _unit == QLatin1String("Tablet") && medicine.packSize > 1;
                // 57 tablets with a pack size of 10 become a stockQuantity of 5 and 7
                // looseTablets. For other units, or a pack size of 1, the 57 is stored as it is
                // with no loose tablets.
                batch = BatchModel{.medicineId = medicine.id,
                                   .batchNumber = batchNumber,
                                   .expiryDate = _expiry->text().trimmed(),
                                   .purchaseRate = realOrZero(_purchaseRate->text()),
                                   .mrp = realOrZero(_mrp->text()),
                                   .saleRate = realOrZero(_saleRate->text()),
                                   .gstPercent = _gst->currentData().toDouble(),
                                   .stockQuantity = inTablets ? stock / medicine.packSize : stock,
                                   .supplierId = std::nullopt,
                                   .createdAt = now,
                                   .updatedAt = now,
                                   .looseTablets = inTablets ? stock % medicine.packSize : 0};
            }
            // The batch goes along in the same call, or as none when the box or its number is
            // missing.
            _inventory.addMedicine(medicine, batch);
        }
        // Reached only if the inventory call did not throw, so a failure leaves it false.
        saved = true;
    } catch (const KestoraError& error) {
        _errorMessage = QStringLiteral("Error: ") + error.message();
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Error: ") + QString::fromUtf8(error.what());
    }
    // Done for success and failure alike, so after an error the button works again and the user
    // can retry.
    _setSaving(false);
    if (!saved) {
        BottomNotice::showError(this, _errorMessage);
        emit saveFailed(_errorMessage);
        return false;
    }
    // Set before accept(), which emits the dialog's finishing signals, so the text is ready for
    // whoever reads it then.
    _successMessage = medicine.name +
                      (_original ? QStringLiteral(" updated") : QStringLiteral(" added to inventory")) +
                      QStringLiteral(" successfully!");
    accept();
    return true;
}
