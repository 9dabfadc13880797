#pragma once

#include "data/models/SupplierModel.h"

#include <QWidget>
#include <functional>

class AccountList;
class QLabel;
class SupplierPayablesModel;
class SupplierProvider;

// "Supplier Payables": what the shop owes in all, every supplier with its payable, and "Make
// Payment" for each supplier who is owed something.
class PayablesTab : public QWidget {
    Q_OBJECT

public:
    PayablesTab(SupplierProvider& suppliers, std::function<void(const SupplierModel&)> pay,
                QWidget* parent = nullptr);

    AccountList* list() const { return _list; }
    SupplierPayablesModel* model() const { return _model; }
    void refresh();

private:
    void _payAt(int row);

    SupplierProvider& _suppliers;
    std::function<void(const SupplierModel&)> _pay;
    QLabel* _total;
    SupplierPayablesModel* _model;
    AccountList* _list;
};
