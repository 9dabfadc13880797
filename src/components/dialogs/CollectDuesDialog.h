#pragma once

#include "data/models/CustomerModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QDialog>

class CustomerProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Records one payment received from a customer against the khata. "Confirm Receipt" is pressed
// once: disabled while the payment is written, closing the dialog when it is stored; a storage
// error is shown in red and the dialog stays open. The day book reloads afterwards.
class CollectDuesDialog : public QDialog {
    Q_OBJECT

public:
    CollectDuesDialog(CustomerProvider& customers, CustomerModel customer, QWidget* parent = nullptr);

    void confirm();

signals:
    void collected(const LedgerEntryModel& entry);

private:
    CustomerProvider& _customers;
    CustomerModel _customer;
    QLineEdit* _amount;
    QLabel* _amountError;
    QComboBox* _mode;
    QLineEdit* _remarks;
    QPushButton* _confirm;
};
