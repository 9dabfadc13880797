#pragma once

#include "CatalogueRowDelegate.h"
#include "data/models/BatchModel.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class ExpiryRadarTab;
class InventoryProvider;
class MedicineCatalogueTab;
class QPushButton;
class QTabWidget;
class ReorderTab;

// "Products & Stock": the medicine catalogue with its search and category filter, the batches of a
// medicine, the expiry radar and the reorder list. Adds and edits medicines through the medicine dialog and
// deletes them after a confirmation. Redraws whenever the inventory announces a change; while the page is
// hidden it only notes that it must redraw when shown again.
class InventoryScreen : public QWidget {
    Q_OBJECT

public:
    explicit InventoryScreen(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    MedicineCatalogueTab* catalogueTab() const { return _catalogue; }
    ExpiryRadarTab* radarTab() const { return _radar; }
    ReorderTab* reorderTab() const { return _reorder; }

    // How the reorder list's orders open the purchase entry screen.
    void setNavigator(std::function<void(int page)> navigate);

    void openAddMedicine();
    void openEditMedicine(int row);
    void openBatches(int row);
    void openDeleteConfirmation(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _onInventoryChanged();
    void _onAction(CatalogueRowDelegate::Action action, int row);

    InventoryProvider& _inventory;
    QTabWidget* _tabs;
    MedicineCatalogueTab* _catalogue;
    ExpiryRadarTab* _radar;
    ReorderTab* _reorder;
    QPushButton* _addButton;
    bool _stale = false;
    // What the radar was last drawn from: it is drawn again only after a change of the batches, another
    // loading state or another day, so a search keystroke does not judge every batch again.
    std::optional<quint64> _radarRevision;
    bool _radarLoading = false;
    QDate _radarDay;
};
