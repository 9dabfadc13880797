/*
 * Builds the inventory page from a header and three tabs over one shared inventory, and opens the
 * dialogs that work on it. The inventory's changed signal leads to _refresh() at once while the
 * page is visible; otherwise it sets _stale and showEvent() catches up. showEvent() also starts
 * loading the inventory if that has not happened yet. Catalogue clicks arrive in _onAction() as a
 * row number, which the open methods look up in the catalogue's list model, so a row is meaningful
 * only for the list as it stands at that moment.
 */
#include "InventoryScreen.h"

#include "BatchDetailsDialog.h"
#include "CatalogueListModel.h"
#include "DeleteMedicineDialog.h"
#include "ExpiryRadarTab.h"
#include "MedicineCatalogueTab.h"
#include "ReorderTab.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "core/Clock.h"
#include "providers/InventoryProvider.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Opens a dialog without blocking the event loop; it deletes itself once closed.
void openDialog(QDialog* dialog) {
    // The dialogs are children of the page; without this attribute each closed one would stay in
    // memory until the page itself is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

InventoryScreen::InventoryScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _inventory(ctx.get<InventoryProvider>()) {
    setObjectName(QStringLiteral("inventoryScreen"));
    setProperty("role", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Inventory & Expiry Radar"), this);
    title->setObjectName(QStringLiteral("inventoryTitle"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle = new QLabel(
        QStringLiteral("Batch tracking, rack locations, low stock alerts, and expiration management"), this);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    _addButton =
        new QPushButton(Icons::icon(Icons::Kind::Plus, Qt::white, 16), QStringLiteral("Add Medicine"), this);
    _addButton->setObjectName(QStringLiteral("addMedicineButton"));
    _addButton->setAccessibleName(_addButton->text());
    _addButton->setProperty("role", QStringLiteral("primary"));
    connect(_addButton, &QPushButton::clicked, this, &InventoryScreen::openAddMedicine);
    _addButton->setToolTip(QStringLiteral("Add Medicine (Ctrl+N)"));
    // The shortcut works only while the focus is on this page or a widget inside it, so Ctrl+N
    // does not open the dialog from elsewhere in the window. The two null arguments are the
    // optional slots, as the signal is connected separately below.
    auto* addKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(addKey, &QShortcut::activated, this, &InventoryScreen::openAddMedicine);
    header->addWidget(_addButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("inventoryTabs"));
    _catalogue = new MedicineCatalogueTab(_inventory, _tabs);
    _radar = new ExpiryRadarTab(_inventory, _tabs);
    // The positions 0, 1 and 2 are used as fixed indexes by the setTabText() calls, so tabs must
    // not be reordered without changing those. The first two titles stay empty until _refresh()
    // fills them at the end of the constructor.
    _tabs->addTab(_catalogue, QString());
    _tabs->addTab(_radar, QString());
    _reorder = new ReorderTab(ctx, _tabs);
    _tabs->addTab(_reorder, QStringLiteral("Reorder List"));
    connect(_reorder, &ReorderTab::countChanged, this,
            [this](int rows) { _tabs->setTabText(2, QStringLiteral("Reorder List (%1)").arg(rows)); });
    layout->addWidget(_tabs, 1);

    connect(_catalogue, &MedicineCatalogueTab::actionRequested, this, &InventoryScreen::_onAction);
    connect(&_inventory, &InventoryProvider::changed, this, &InventoryScreen::_onInventoryChanged);
    _refresh();
}

void InventoryScreen::setNavigator(std::function<void(int)> navigate) {
    _reorder->setNavigator(std::move(navigate));
}

void InventoryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_stale)
        _refresh();
    // The catalogue is loaded once, after this page's first frame, and shared with the counter; a
    // failure leaves the lists as they are and is tried again the next time the page shows.
    if (!_inventory.isLoaded()) {
        // A zero timer runs the load from the event loop instead of inside the show event. With
        // this as the context object, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Exceptions are caught here because Qt does not support letting them pass through its
            // event loop.
            try {
                _inventory.ensureLoaded();
            } catch (const std::exception& error) {
                qWarning().noquote() << "Loading the inventory failed:" << error.what();
                BottomNotice::showError(this, QStringLiteral("Could not load the inventory: ") +
                                                  QString::fromUtf8(error.what()));
            }
        });
    }
}

void InventoryScreen::_onInventoryChanged() {
    // Several changes while hidden set the same flag and so cost one redraw, at the next show.
    if (!isVisible()) {
        _stale = true;
        return;
    }
    _refresh();
}

void InventoryScreen::_refresh() {
    _stale = false;
    _catalogue->refresh();
    const QDate today = Clock::now().date();
    // The day counts because batches move between the lists as time passes, even when no batch
    // changes. If the radar was drawn on Monday at revision 7, a search on Monday that leaves the
    // revision and loading state alone skips it, while the first refresh on Tuesday draws it
    // again. _radarRevision starts empty, which differs from any number, so the first call draws.
    if (_inventory.batchesRevision() != _radarRevision || _inventory.isLoading() != _radarLoading ||
        today != _radarDay) {
        _radar->refresh();
        // Recorded after the redraw, so if that throws, the old marks remain and the next refresh
        // tries again.
        _radarRevision = _inventory.batchesRevision();
        _radarLoading = _inventory.isLoading();
        _radarDay = today;
    }
    _tabs->setTabText(0, QStringLiteral("Medicine Catalogue (%1)").arg(_inventory.medicines().size()));
    // Counted from the radar's models, so this must follow the radar refresh above. The 90-day
    // card is left out: 2 expired, 3 urgent and 10 near batches give "Expiry Radar (5 Alerts)".
    const int alerts = _radar->model(StockBatchModel::Kind::Expired)->rowCount() +
                       _radar->model(StockBatchModel::Kind::Urgent)->rowCount();
    _tabs->setTabText(1, QStringLiteral("Expiry Radar (%1 Alerts)").arg(alerts));
}

void InventoryScreen::_onAction(CatalogueRowDelegate::Action action, int row) {
    switch (action) {
    case CatalogueRowDelegate::Action::Batches:
        openBatches(row);
        break;
    case CatalogueRowDelegate::Action::Edit:
        openEditMedicine(row);
        break;
    case CatalogueRowDelegate::Action::Delete:
        openDeleteConfirmation(row);
        break;
    }
}

void InventoryScreen::openAddMedicine() {
    // std::nullopt stands for no existing medicine; openEditMedicine() passes one in its place.
    auto* dialog = new AddMedicineDialog(_inventory, std::nullopt, this);
    // openDialog() returns at once, so the outcome arrives through accepted. The captured dialog
    // still exists then, because deletion on close is deferred to the event loop. The notice
    // belongs to the page, as the dialog is closing.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { BottomNotice::showSuccess(this, dialog->successMessage()); });
    openDialog(dialog);
}

void InventoryScreen::openEditMedicine(int row) {
    const CatalogueListModel* model = _catalogue->listModel();
    // A row outside the current list is ignored without a message, which also covers -1 and an
    // empty catalogue.
    if (row < 0 || row >= model->rowCount())
        return;
    auto* dialog = new AddMedicineDialog(_inventory, model->medicineAt(row), this);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { BottomNotice::showSuccess(this, dialog->successMessage()); });
    openDialog(dialog);
}

void InventoryScreen::openBatches(int row) {
    const CatalogueListModel* model = _catalogue->listModel();
    if (row < 0 || row >= model->rowCount())
        return;
    // A copy, so the medicine stays the same for the dialog even if the list changes while the
    // batches are being read.
    const MedicineModel medicine = model->medicineAt(row);
    QList<BatchModel> batches;
    try {
        batches = _inventory.getBatchesForMedicine(medicine.id);
    } catch (const std::exception& error) {
        // No dialog when the batches cannot be read; the user is told why.
        qWarning().noquote() << "Reading batches failed:" << error.what();
        BottomNotice::showError(this, QStringLiteral("Could not read the batches: ") +
                                          QString::fromUtf8(error.what()));
        return;
    }
    openDialog(new BatchDetailsDialog(medicine, std::move(batches), this));
}

void InventoryScreen::openDeleteConfirmation(int row) {
    const CatalogueListModel* model = _catalogue->listModel();
    if (row < 0 || row >= model->rowCount())
        return;
    // The dialog identifies the medicine by id, not by row, so a catalogue reordered while the
    // question is open does not change what gets deleted.
    openDialog(new DeleteMedicineDialog(_inventory, model->medicineAt(row), this));
}
