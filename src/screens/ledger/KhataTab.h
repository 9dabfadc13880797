#pragma once

#include "data/models/CustomerModel.h"

#include <QWidget>
#include <functional>

class AccountList;
class CustomerProvider;
class KhataListModel;
class QCheckBox;
class QLabel;
class QPushButton;

// "Customer Khata (Dues)": what all customers owe, the customers of the directory's search and the
// only-with-dues switch, and "Collect Dues" for each customer who owes. The directory's search
// narrows this list too, so it is shown here with a way to clear it.
class KhataTab : public QWidget {
    Q_OBJECT

public:
    KhataTab(CustomerProvider& customers, std::function<void(const CustomerModel&)> collect,
             QWidget* parent = nullptr);

    AccountList* list() const { return _list; }
    KhataListModel* model() const { return _model; }
    void refresh();

private:
    void _collectAt(int row);

    CustomerProvider& _customers;
    std::function<void(const CustomerModel&)> _collect;
    QLabel* _total;
    QCheckBox* _onlyWithDues;
    QWidget* _filterBar;
    QLabel* _filterText;
    KhataListModel* _model;
    AccountList* _list;
};
