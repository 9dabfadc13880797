#pragma once

#include "CatalogueRowDelegate.h"

#include <QWidget>

class CatalogueListModel;
class InventoryFilterBar;
class InventoryProvider;
class QLabel;
class QListView;
class QStackedWidget;
class Spinner;

// The catalogue tab: the filter card and the list of the filtered medicines (a spinner while the
// inventory loads, "No medicines found." when nothing passes). Row buttons and keys (Enter: batches,
// F2: edit, Delete: delete) become requests for the page to act on.
class MedicineCatalogueTab : public QWidget {
    Q_OBJECT

public:
    explicit MedicineCatalogueTab(InventoryProvider& inventory, QWidget* parent = nullptr);

    InventoryFilterBar* filterBar() const { return _filterBar; }
    QListView* listView() const { return _list; }
    CatalogueListModel* listModel() const { return _model; }
    QWidget* currentListState() const;

    // Redraws from the inventory's current state.
    void refresh();

signals:
    void actionRequested(CatalogueRowDelegate::Action action, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _requestForCurrent(CatalogueRowDelegate::Action action);

    InventoryProvider& _inventory;
    InventoryFilterBar* _filterBar;
    CatalogueListModel* _model;
    QStackedWidget* _states;
    Spinner* _spinner;
    QLabel* _empty;
    QListView* _list;
};
