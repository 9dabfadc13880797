#pragma once

#include "data/models/CustomerModel.h"

#include <QWidget>
#include <optional>

class AppContext;
class CustomerDirectoryModel;
class CustomerProfileDialog;
class CustomerProvider;
class CustomerSheet;
class QLineEdit;
class QListView;
class QStackedWidget;

// The customer and patient directory: every customer of CustomerProvider passing its search, with
// dues and credit limits; a row opens the customer's sheet with the khata history, and profiles are
// added and edited here. Collecting dues belongs to the ledger page. Redrawn whenever the provider
// announces a change.
class CustomerListScreen : public QWidget {
    Q_OBJECT

public:
    explicit CustomerListScreen(AppContext& ctx, QWidget* parent = nullptr);

    CustomerDirectoryModel* model() const { return _model; }
    QListView* list() const { return _list; }
    QLineEdit* searchField() const { return _search; }

    // Reads the customer's ledger, then opens the sheet (null when the read failed: a red notice).
    CustomerSheet* openSheet(int row);
    CustomerProfileDialog* openProfile(std::optional<CustomerModel> existing);

protected:
    // Each visit starts from the provider's search text, shown in the field, so the list is never
    // narrowed by a search the page does not show; the first visit also loads the customers.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeStates();
    void redraw();

    AppContext& _ctx;
    CustomerProvider& _customers;
    bool _loadedOnce = false;
    CustomerDirectoryModel* _model;
    QLineEdit* _search = nullptr;
    QStackedWidget* _states = nullptr;
    QListView* _list = nullptr;
};
