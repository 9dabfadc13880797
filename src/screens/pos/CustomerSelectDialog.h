#pragma once

#include <QDialog>

class CustomerListModel;
class CustomerProvider;
class PosProvider;
class QLineEdit;
class QListView;

// "Select or Add Customer Profile": the walk-in choice, the customers filtered by name or phone, and
// a way on to a new customer. Choosing closes the dialog (accepted).
class CustomerSelectDialog : public QDialog {
    Q_OBJECT

public:
    CustomerSelectDialog(PosProvider& pos, CustomerProvider& customers, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QListView* list() const { return _list; }
    const CustomerListModel& model() const { return *_model; }

signals:
    void newCustomerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refilter();
    void choose(const QModelIndex& index);

    PosProvider& _pos;
    CustomerProvider& _customers;
    QLineEdit* _search;
    CustomerListModel* _model;
    QListView* _list;
};
