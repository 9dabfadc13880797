/*
 * Shows what customers owe and starts a collection for the chosen one through a callback. The
 * search and the only-with-dues switch live in CustomerProvider, not here: the checkbox and the
 * clear button change the provider, and its change signal brings the new state back through
 * refresh(). refresh() therefore sets the checkbox as well as reading it being of no use there,
 * and does so with signals blocked. Row buttons and row activation both end in _collectAt(), which
 * has the final say on whether there is anything to collect.
 */
#include "KhataTab.h"

#include "AccountList.h"
#include "AccountRowDelegate.h"
#include "KhataListModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "providers/CustomerProvider.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

KhataTab::KhataTab(CustomerProvider& customers, std::function<void(const CustomerModel&)> collect,
                   QWidget* parent)
    : QWidget(parent), _customers(customers), _collect(std::move(collect)), _total(new QLabel),
      _onlyWithDues(new QCheckBox(QStringLiteral("Show only with dues"))), _filterBar(new QFrame),
      _filterText(new QLabel), _model(new KhataListModel(this)) {
    setObjectName(QStringLiteral("khataTab"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    _total->setObjectName(QStringLiteral("khataTotal"));
    _total->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;")
                              .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    _onlyWithDues->setObjectName(QStringLiteral("khataOnlyWithDues"));
    _onlyWithDues->setAccessibleName(_onlyWithDues->text());
    top->addWidget(_total, 1);
    top->addWidget(_onlyWithDues);
    layout->addLayout(top);

    _filterBar->setObjectName(QStringLiteral("khataFilterBar"));
    _filterBar->setProperty("role", QStringLiteral("card"));
    auto* filterLayout = new QHBoxLayout(_filterBar);
    filterLayout->setContentsMargins(10, 4, 6, 4);
    _filterText->setObjectName(QStringLiteral("khataFilterText"));
    auto* clear = new QPushButton(QStringLiteral("Clear Filter"));
    clear->setObjectName(QStringLiteral("khataClearFilter"));
    clear->setAccessibleName(clear->text());
    clear->setProperty("role", QStringLiteral("link"));
    clear->setAutoDefault(false);
    filterLayout->addWidget(_filterText, 1);
    filterLayout->addWidget(clear);
    layout->addWidget(_filterBar);

    _list = new AccountList(QStringLiteral("khataList"), QStringLiteral("Customer Khata (Dues)"), _model,
                            QStringLiteral("No customers found with dues."), this);
    layout->addWidget(_list, 1);

    connect(_onlyWithDues, &QCheckBox::toggled, &_customers, &CustomerProvider::toggleOnlyWithDues);
    // Only the provider's search is emptied here. The filter bar is hidden by refresh(), which
    // reads the search back.
    connect(clear, &QPushButton::clicked, this, [this] { _customers.setSearchQuery(QString()); });
    // The button number is ignored because a khata row has a single button.
    connect(_list->delegate(), &AccountRowDelegate::buttonClicked, this,
            [this](const QModelIndex& index, int) { _collectAt(index.row()); });
    // Enter on a row does what its button does.
    connect(_list->view(), &QListView::activated, this,
            [this](const QModelIndex& index) { _collectAt(index.row()); });
    connect(&_customers, &CustomerProvider::changed, this, &KhataTab::refresh);
    refresh();
}

void KhataTab::refresh() {
    _total->setText(QStringLiteral("Total Outstanding Customer Dues: ") +
                    Formatters::currency(_customers.totalOutstandingDues()));
    {
        // setChecked() emits toggled when the state changes, and that signal is connected to the
        // provider's toggle. Without the blocker, showing the provider's state would change it
        // again. The braces end the blocking before the rest of the refresh.
        const QSignalBlocker quiet(_onlyWithDues);
        _onlyWithDues->setChecked(_customers.onlyWithDues());
    }
    const QString search = _customers.searchQuery();
    // The bar takes up room only while a search is narrowing the list.
    _filterBar->setVisible(!search.isEmpty());
    _filterText->setText(QStringLiteral("Filtered by the customer search: \u201C%1\u201D").arg(search));
    _filterText->setAccessibleName(_filterText->text());
    _model->setCustomers(_customers.filteredCustomers());
}

void KhataTab::_collectAt(int row) {
    // Covers an invalid index, whose row is -1, and a row beyond the present list.
    if (row < 0 || row >= _model->rowCount())
        return;
    // A copy, since collecting may refresh the tab and replace the rows while the callback still
    // uses the customer.
    const CustomerModel customer = _model->customerAt(row);
    // Activation works on every row, also for customers who owe nothing, so the dues are tested
    // here and not left to the button.
    if (customer.hasDues())
        _collect(customer);
}
