#pragma once

#include "data/models/PurchaseOrderModel.h"

#include <QWidget>
#include <functional>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class ReorderTableModel;

// The reorder list tab of the stock page: the medicines to order for the cover the pharmacist
// chooses (15 days at first), sortable by any column and filtered by last supplier. Rows are picked
// and quantities edited in the table; "Make Purchase Orders" turns the picked rows into one order per
// supplier. The list is worked out afresh when the tab shows, when the cover changes and on "Refresh".
class ReorderTab : public QWidget {
    Q_OBJECT

public:
    explicit ReorderTab(AppContext& context, QWidget* parent = nullptr);

    ReorderTableModel* model() const { return _model; }
    QSortFilterProxyModel* view() const { return _proxy; }
    // Works the list out again from the store; the supplier filter keeps its choice when it still applies.
    void refresh();
    // How the orders dialog opens the purchase entry screen (the shell's navigation).
    void setNavigator(std::function<void(int page)> navigate) { _navigate = std::move(navigate); }
    // The picked rows (those the filter shows) as one order per supplier, stored, then shown.
    void makeOrders();
    // The stored orders, newest first.
    void openOrders();

Q_SIGNALS:
    void countChanged(int rows);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillSuppliers();
    void applySupplier();
    void showOrders(QList<PurchaseOrderModel> orders);

    AppContext& _context;
    std::function<void(int)> _navigate;
    ReorderTableModel* _model;
    QSortFilterProxyModel* _proxy;
    QSpinBox* _cover;
    QComboBox* _supplier;
    QPushButton* _refresh;
    QPushButton* _makeOrders;
    QPushButton* _orders;
    QTableView* _table;
    QLabel* _empty;
};
