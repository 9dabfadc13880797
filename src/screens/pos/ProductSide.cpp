/*
 * Shows the shared catalogue filter and turns keys, clicks and scans into signals. Edits of the
 * search field and clicks on a chip go to InventoryProvider, and its changed signal brings
 * everything back through redraw, which refills the chips, the model and the visible page.
 * Choosing a medicine only emits medicineChosen or medicineScanned; putting it on the bill is left
 * to whoever listens. The build helpers have to run before the connections and the first redraw,
 * as they create or arrange the widgets those use.
 */
#include "ProductSide.h"

#include "components/common/Accessibility.h"

#include "ProductCardDelegate.h"
#include "ProductListModel.h"
#include "components/common/ButtonText.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "providers/InventoryProvider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These values are the stack's page indexes, so buildStack has to insert the pages in this order.
enum Page { ListPage, LoadingPage, EmptyPage };

// How long the badge shows that a scanned pack went on the bill.
constexpr int kFlashMs = 900;

} // namespace

// _chipLayout is built on _chipRow, so _chipRow must stay declared before it in the class.
// _scanner and _flashEnd aren't set here but in buildHeader.
ProductSide::ProductSide(InventoryProvider& inventory, QWidget* parent)
    : QWidget(parent), _inventory(inventory), _search(new QLineEdit), _chipRow(new QWidget),
      _chipLayout(new QHBoxLayout(_chipRow)), _stack(new QStackedWidget), _loading(new QProgressBar),
      _empty(new QWidget), _list(new QListView), _model(new ProductListModel(this)) {
    setObjectName(QStringLiteral("posProductSide"));
    auto* layout = new QVBoxLayout(this);

    QToolButton* history = buildHeader(layout);
    buildChipRow(layout);
    buildStack(layout);

    connect(_search, &QLineEdit::textChanged, &_inventory, &InventoryProvider::setSearchQuery);
    connect(_search, &QLineEdit::returnPressed, this, &ProductSide::searchEntered);
    connect(history, &QToolButton::clicked, this, &ProductSide::historyRequested);
    connect(_list, &QListView::clicked, this, &ProductSide::choose);
    connect(&_inventory, &InventoryProvider::changed, this, &ProductSide::redraw);
    _search->installEventFilter(this);
    _list->installEventFilter(this);
    // The provider may already hold a search made elsewhere; the new field starts with it.
    if (_inventory.searchQuery() != _search->text())
        _search->setText(_inventory.searchQuery());
    // Fills the chips and the list at once, without waiting for the provider's next change.
    redraw();
}

// The search field, the scanner badge and the history button. Returns the history button.
QToolButton* ProductSide::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    _search->setObjectName(QStringLiteral("posSearch"));
    _search->setPlaceholderText(QStringLiteral("Search brand name, generic salt, batch, or barcode [F2]..."));
    _search->setAccessibleName(QStringLiteral("Search medicines"));
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(38);
    header->addWidget(_search, 1);
    _scanner = new QLabel;
    _scanner->setObjectName(QStringLiteral("posScannerReady"));
    header->addWidget(_scanner);
    _flashEnd = new QTimer(this);
    _flashEnd->setSingleShot(true);
    _flashEnd->setInterval(kFlashMs);
    connect(_flashEnd, &QTimer::timeout, this, [this] { showScannerBadge(false, {}); });
    // Needs the label created above; it gives the badge its idle text and colours before the first
    // scan.
    showScannerBadge(false, {});
    auto* history = new QToolButton;
    history->setObjectName(QStringLiteral("posViewHistory"));
    history->setProperty("role", QStringLiteral("icon"));
    history->setToolTip(QStringLiteral("View Sales History"));
    history->setAccessibleName(history->toolTip());
    history->setIcon(Icons::icon(Icons::Kind::History, AppTheme::lightTheme().primary, 22));
    history->setIconSize(QSize(22, 22));
    header->addWidget(history);
    layout->addLayout(header);
    return history;
}

// The category chips scroll sideways in one row; rebuildChips fills it.
void ProductSide::buildChipRow(QVBoxLayout* layout) {
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("posCategoryChips"));
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(46);
    _chipLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item for good: it pushes the chips to the left, and rebuildChips
    // counts on it being there.
    _chipLayout->addStretch(1);
    chipScroll->setWidget(_chipRow);
    layout->addWidget(chipScroll);
}

// The product list, with a loading and an empty page in its place when there is nothing to list.
void ProductSide::buildStack(QVBoxLayout* layout) {
    _list->setObjectName(QStringLiteral("posProductList"));
    _list->setAccessibleName(QStringLiteral("Medicines"));
    _list->setModel(_model);
    // The delegate looks medicines up by the view's row number, so no sorting or filtering proxy
    // may come between the list and _model.
    _list->setItemDelegate(new ProductCardDelegate(*_model, _list));
    // Every card is the same height: the view lays out tens of thousands of rows without asking each.
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _loading->setObjectName(QStringLiteral("posProductsLoading"));
    // An empty range makes the bar a busy indicator without a percentage.
    _loading->setRange(0, 0);
    _loading->setTextVisible(false);
    auto* loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(_loading);
    loadingLayout->addStretch(1);
    _empty->setObjectName(QStringLiteral("posProductsEmpty"));
    auto* emptyLayout = new QVBoxLayout(_empty);
    auto* emptyTitle = new QLabel(QStringLiteral("No medicines found matching query"));
    emptyTitle->setProperty("role", QStringLiteral("sectionTitle"));
    auto* emptyHint = new QLabel(QStringLiteral("Try searching by generic salt, brand name, or barcode"));
    emptyHint->setProperty("role", QStringLiteral("subtitle"));
    emptyLayout->addStretch(1);
    for (QLabel* label : {emptyTitle, emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    emptyLayout->addStretch(1);
    _stack->insertWidget(ListPage, _list);
    _stack->insertWidget(LoadingPage, loadingPage);
    _stack->insertWidget(EmptyPage, _empty);
    layout->addWidget(_stack, 1);
}

void ProductSide::showScannerBadge(bool flashing, const QString& text) {
    // Green and quiet while waiting; filled green with the medicine's name for a moment after a scan.
    const QColor green = AppTheme::status(AppTheme::Status::Green);
    _scanner->setText(flashing ? text : QStringLiteral("Scanner Ready"));
    _scanner->setAccessibleName(_scanner->text());
    _scanner->setProperty("flashing", flashing);
    _scanner->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 4px 8px; font-weight: 600;")
            .arg(flashing ? QStringLiteral("white") : AppTheme::css(green),
                 AppTheme::css(flashing ? green : AppTheme::paleBackground(green))));
}

// Starting a running timer restarts it: after scans at 0 and 600 ms the badge shows the second
// name until 1500 ms, and the first scan's time-out doesn't cut it short.
void ProductSide::flashAdded(const MedicineModel& medicine) {
    showScannerBadge(true, QStringLiteral("Added: ") + medicine.name);
    _flashEnd->start();
}

// Selecting the old text lets the next typed or scanned code replace it.
void ProductSide::focusSearch() {
    _search->setFocus(Qt::ShortcutFocusReason);
    _search->selectAll();
}

// Brings every part in line with the provider. The field is compared trimmed, so while "para " is
// being typed against a query of "para" the text isn't rewritten and the space stays.
void ProductSide::redraw() {
    // The search text is shared with the inventory screen: follow a change made there.
    if (_inventory.searchQuery() != _search->text().trimmed()) {
        // Without the blocker, setText would send the text back to the provider through
        // textChanged while its own change is still being handled.
        const QSignalBlocker quiet(_search);
        _search->setText(_inventory.searchQuery());
    }
    rebuildChips(_inventory.categories());
    const QString category = _inventory.selectedCategory();
    // The provider decides which chip is checked, not the click that toggled it. The loop also
    // meets the stretch, which has no widget, and the cast then gives null.
    for (int i = 0; i < _chipLayout->count(); ++i) {
        if (auto* chip = qobject_cast<QPushButton*>(_chipLayout->itemAt(i)->widget()))
            chip->setChecked(chip->property("category").toString() == category);
    }

    // The model has to be filled first, as the choice between the list and the empty page reads
    // its row count.
    _model->setMedicines(_inventory.filteredMedicines());
    if (_inventory.isLoading())
        _stack->setCurrentIndex(LoadingPage);
    else
        _stack->setCurrentIndex(_model->rowCount() == 0 ? EmptyPage : ListPage);
}

// Leaves the chips alone while the categories are the same. This keeps the keyboard focus on a
// chip across redraws, and a redraw caused by a chip's click doesn't delete that chip while its
// signal is still running.
void ProductSide::rebuildChips(const QStringList& categories) {
    if (categories == _chipTexts)
        return;
    _chipTexts = categories;
    // Takes from the front until only the stretch is left: three chips make four items, so three
    // rounds. takeAt hands the item over without deleting its widget, so both are deleted here.
    while (_chipLayout->count() > 1) {
        QLayoutItem* item = _chipLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < categories.size(); ++i) {
        const QString text = categories.at(i);
        auto* chip = new QPushButton(ButtonText::literal(text));
        chip->setObjectName(QStringLiteral("posCategoryChip"));
        // redraw compares this raw text with the selected category; the button's own text has been
        // through ButtonText::literal and may differ.
        chip->setProperty("category", text);
        chip->setAccessibleName(text);
        chip->setCheckable(true);
        // Its accessible action is a click, so a screen reader's toggle filters as a click does.
        Accessibility::markChoice(chip);
        chip->setAutoDefault(false);
        // A mouse click on a chip doesn't take the focus, so typing or scanning goes on in the
        // search field.
        chip->setFocusPolicy(Qt::TabFocus);
        connect(chip, &QPushButton::clicked, this, [this, text] { _inventory.setCategory(text); });
        _chipLayout->insertWidget(i, chip);
    }
}

// Only the rows now listed are searched. With "123" entered and barcodes 123 and 1234 listed, one
// is exact and counts as scanned. If two medicines carry the same code, exact is 2 and at least
// two rows are listed, so nothing is chosen and the user picks one.
void ProductSide::searchEntered() {
    // A scanner types the whole code: one medicine carrying exactly that barcode is the pack scanned,
    // even where other codes contain it.
    const QString code = _search->text().trimmed();
    // A copy, not a reference: clearing the field below changes the query, and the redraw that
    // follows can replace the model's rows before the signal is sent.
    std::optional<MedicineModel> scanned;
    int exact = 0;
    for (int row = 0; !code.isEmpty() && row < _model->rowCount(); ++row) {
        const MedicineModel& medicine = _model->medicineAt(row);
        if (medicine.barcode && medicine.barcode->trimmed() == code) {
            scanned = medicine;
            ++exact;
        }
    }
    if (exact == 1) {
        _search->clear(); // empties the search query as well
        emit medicineScanned(*scanned);
        return;
    }
    // No exact barcode: Enter chooses a medicine only if it is the single one listed. With none or
    // several the text stays for further typing.
    if (_model->rowCount() != 1)
        return;
    // Copied before the clear for the same reason as the scanned pack.
    const MedicineModel medicine = _model->medicineAt(0);
    _search->clear();
    emit medicineChosen(medicine);
}

// Serves both mouse clicks and Enter in the list, where there may be no current card and the index
// is invalid.
void ProductSide::choose(const QModelIndex& index) {
    if (index.isValid())
        emit medicineChosen(_model->medicineAt(index.row()));
}

// Watches the search field and the list. Returning true uses the key up; a key not handled here
// goes on to the widget as usual.
bool ProductSide::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == _search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown) &&
        _model->rowCount() > 0) {
        // Down from the search moves into the list, at its first card.
        _list->setFocus(Qt::TabFocusReason);
        _list->setCurrentIndex(_model->index(0));
        return true;
    }
    if (watched == _list) {
        // Enter here, clicks through clicked(): one choice per press whatever the style activates on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose(_list->currentIndex());
            return true;
        }
        // Also true without a current card, when the row is -1.
        if (key->key() == Qt::Key_Up && _list->currentIndex().row() <= 0) {
            _search->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Typing while in the list goes on with the search.
        const QString text = key->text();
        // Control characters such as Escape or Tab aren't printable and go on to the list, as do
        // Ctrl and Alt combinations, so shortcuts keep working.
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The focus reason matters: arriving by Tab would select the whole text, and insert
            // would then replace the query instead of adding to it.
            _search->setFocus(Qt::OtherFocusReason);
            _search->insert(text);
            return true;
        }
        // Backspace gives a control character, which the printable test above turns away, so it
        // needs its own branch.
        if (key->key() == Qt::Key_Backspace) {
            _search->setFocus(Qt::OtherFocusReason);
            _search->backspace();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
