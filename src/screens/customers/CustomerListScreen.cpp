/*
 * Shows the customers of a shared CustomerProvider and opens the sheet and profile dialogs for
 * them. Typing goes to the provider as a search query, and the provider's changed signal leads
 * back to redraw(), which copies the filtered customers into the model and picks the page to show.
 * The widgets must exist before the first redraw(), so the constructor builds them first. Loading
 * waits until the screen is first shown, and provider errors of type KestoraError become notices.
 */
#include "CustomerListScreen.h"

#include "CustomerDirectoryDelegate.h"
#include "CustomerDirectoryModel.h"
#include "CustomerProfileDialog.h"
#include "CustomerSheet.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/KhataStatementShare.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "providers/CustomerProvider.h"
#include "services/SettingsService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// These values are the page indexes of the stacked widget, so makeStates() must insert the pages
// in the same order.
enum State { LoadingState, EmptyState, ListState };
} // namespace

CustomerListScreen::CustomerListScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _customers(ctx.get<CustomerProvider>()),
      _model(new CustomerDirectoryModel(this)) {
    setObjectName(QStringLiteral("customerListScreen"));
    setProperty("role", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("customerSearch"));
    _search->setPlaceholderText(QStringLiteral("Search by customer name, phone number..."));
    _search->setAccessibleName(QStringLiteral("Search by customer name, phone number..."));
    _search->setClearButtonEnabled(true);
    // The field does not touch the list itself: the rows follow once the provider emits changed.
    connect(_search, &QLineEdit::textChanged, &_customers, &CustomerProvider::setSearchQuery);
    layout->addWidget(_search);
    layout->addWidget(makeStates(), 1);

    connect(&_customers, &CustomerProvider::changed, this, &CustomerListScreen::redraw);
    redraw();
}

QWidget* CustomerListScreen::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Customer & Patient Directory"), header);
    title->setObjectName(QStringLiteral("customersTitle"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle = new QLabel(
        QStringLiteral("Manage customer accounts, khata credit limits, and prescription history"), header);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* add = new QPushButton(Icons::icon(Icons::Kind::Plus, Qt::white, 16),
                                QStringLiteral("Add Customer Profile"), header);
    add->setObjectName(QStringLiteral("addCustomerButton"));
    add->setAccessibleName(add->text());
    add->setProperty("role", QStringLiteral("primary"));
    connect(add, &QPushButton::clicked, this, [this] { openProfile(std::nullopt); });
    row->addLayout(titles, 1);
    row->addWidget(add, 0, Qt::AlignTop);
    return header;
}

QWidget* CustomerListScreen::makeStates() {
    _states = new QStackedWidget(this);
    auto* loading = new QWidget(_states);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new Spinner(AppTheme::lightTheme().primary, 32, loading);
    spinner->setObjectName(QStringLiteral("customersSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto* empty = new QLabel(QStringLiteral("No customers found."), _states);
    empty->setObjectName(QStringLiteral("customersEmpty"));
    empty->setProperty("role", QStringLiteral("subtitle"));
    empty->setAlignment(Qt::AlignCenter);

    _list = new QListView(_states);
    _list->setObjectName(QStringLiteral("customerList"));
    _list->setAccessibleName(QStringLiteral("Customers"));
    _list->setModel(_model);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // freed.
    _list->setItemDelegate(new CustomerDirectoryDelegate(_list));
    // Every row has one height: the view lays out thousands of them without asking each.
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setProperty("role", QStringLiteral("card"));
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { openSheet(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { openSheet(index.row()); });

    _states->insertWidget(LoadingState, loading);
    _states->insertWidget(EmptyState, empty);
    _states->insertWidget(ListState, _list);
    return _states;
}

void CustomerListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. They are not a new visit, so the search text and the load are left alone.
    if (event->spontaneous())
        return;
    {
        // Without the blocker, setText() would emit textChanged and send the provider its own
        // query back as if the user had typed it.
        const QSignalBlocker quiet(_search);
        _search->setText(_customers.searchQuery());
    }
    if (_loadedOnce)
        return;
    // Set before the load, so showing the screen again does not start a second one, even when the
    // first threw.
    _loadedOnce = true;
    try {
        _customers.loadCustomers();
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not load the customers: ") + error.message());
    }
}

void CustomerListScreen::redraw() {
    // While loading, the model keeps its earlier rows behind the spinner; they are replaced by the
    // first redraw after the load.
    if (_customers.isLoading()) {
        _states->setCurrentIndex(LoadingState);
        return;
    }
    _model->setCustomers(_customers.filteredCustomers());
    // The count is read after the rows are replaced. Zero rows selects the empty page, whether
    // there are no customers at all or the search matches none.
    _states->setCurrentIndex(_model->rowCount() == 0 ? EmptyState : ListState);
}

CustomerSheet* CustomerListScreen::openSheet(int row) {
    if (row < 0 || row >= _model->rowCount())
        return nullptr;
    // Taken as a copy because customerAt() refers into the model's rows, which a redraw replaces.
    // The sheet gets the same customer the ledger was read for.
    const CustomerModel customer = _model->customerAt(row);
    QList<LedgerEntryModel> ledger;
    try {
        ledger = _customers.getCustomerLedger(customer.id);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not read the khata history: ") + error.message());
        return nullptr;
    }
    CustomerSheet* sheet = CustomerSheet::open(this, customer, std::move(ledger));
    connect(sheet, &CustomerSheet::editRequested, this,
            [this](const CustomerModel& edited) { openProfile(edited); });
    connect(sheet, &CustomerSheet::shareRequested, this, [this, sheet](const CustomerModel& shared) {
        KhataStatementShare::share(sheet, _customers, _ctx.get<SettingsService>(), shared);
    });
    return sheet;
}

// An empty optional opens the form for a new customer, a value opens it for editing. The call
// returns at once with the dialog still open, and the dialog deletes itself on closing, so the
// pointer must not be kept beyond that.
CustomerProfileDialog* CustomerListScreen::openProfile(std::optional<CustomerModel> existing) {
    auto* dialog = new CustomerProfileDialog(_customers, std::move(existing), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
