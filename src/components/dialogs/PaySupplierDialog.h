#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QDateTime>
#include <QDialog>

class LedgerProvider;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class SupplierProvider;

// Records one payment made to a supplier. "Confirm Payment" is pressed once: it is disabled while
// the payment is written, and the dialog closes when it is stored; a storage error is shown in red
// and the dialog stays open. After the payment the day book reloads and `paid` hands over what the
// voucher shows.
class PaySupplierDialog : public QDialog {
    Q_OBJECT

public:
    // `balanceCaption` is the words in front of the balance ("Payable Balance:" on the ledger screen).
    PaySupplierDialog(SupplierProvider& suppliers, LedgerProvider& ledger, SupplierModel supplier,
                      const QString& balanceCaption = QStringLiteral("Payable Balance:"), QWidget* parent = nullptr);

    void confirm();

signals:
    // The supplier with its new balance, the stored entry and what was owed before it.
    void paid(const SupplierModel& supplier, const LedgerEntryModel& entry, double previousPayable);

private:
    SupplierProvider& _suppliers;
    LedgerProvider& _ledger;
    SupplierModel _supplier;
    QDateTime _paymentDate;
    QLineEdit* _amount;
    QLabel* _amountError;
    QDateEdit* _date;
    QComboBox* _mode;
    QLineEdit* _remarks;
    QPushButton* _confirm;
};
