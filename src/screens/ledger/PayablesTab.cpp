/*
 * Shows the provider's total and suppliers, and hands a chosen supplier to the callback given at
 * construction. The provider's change signal runs refresh(), which rewrites the total and refills
 * the model. A row's button and an activated row both end in _payAt(), the one place where the
 * callback is called.
 */
#include "PayablesTab.h"

#include "AccountList.h"
#include "AccountRowDelegate.h"
#include "SupplierPayablesModel.h"
#include "core/Formatters.h"
#include "providers/SupplierProvider.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

PayablesTab::PayablesTab(SupplierProvider& suppliers, std::function<void(const SupplierModel&)> pay,
                         QWidget* parent)
    : QWidget(parent), _suppliers(suppliers), _pay(std::move(pay)), _total(new QLabel),
      _model(new SupplierPayablesModel(this)) {
    setObjectName(QStringLiteral("payablesTab"));
    auto* layout = new QVBoxLayout(this);
    _total->setObjectName(QStringLiteral("payablesTotal"));
    _total->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(_total);
    _list = new AccountList(QStringLiteral("payablesList"), QStringLiteral("Supplier Payables"), _model,
                            QString(), this);
    layout->addWidget(_list, 1);
    connect(_list->delegate(), &AccountRowDelegate::buttonClicked, this,
            [this](const QModelIndex& index, int) { _payAt(index.row()); });
    connect(_list->view(), &QListView::activated, this,
            [this](const QModelIndex& index) { _payAt(index.row()); });
    connect(&_suppliers, &SupplierProvider::changed, this, &PayablesTab::refresh);
    // The signal covers later changes only, so the first fill is made here.
    refresh();
}

void PayablesTab::refresh() {
    _total->setText(QStringLiteral("Total Outstanding Payables: ") +
                    Formatters::currency(_suppliers.totalOutstandingPayables()));
    _model->setSuppliers(_suppliers.suppliers());
}

void PayablesTab::_payAt(int row) {
    // An invalid index has row -1 and stops here.
    if (row < 0 || row >= _model->rowCount())
        return;
    // A copy, since supplierAt() returns a reference into rows that refresh() replaces.
    const SupplierModel supplier = _model->supplierAt(row);
    // Activating a row does not depend on its button, so the debt is checked here too.
    if (supplier.isOwed())
        _pay(supplier);
}
