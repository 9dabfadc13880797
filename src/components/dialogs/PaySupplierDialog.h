#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SupplierProvider;

// "Make Payment to <supplier>": amount, payment date, mode and remarks, recorded through
// SupplierProvider::makeSupplierPayment in one call. "Confirm Payment" records at most once: it is
// off while the write runs and the dialog closes after it, so a double click pays once. An amount
// that is not above 0 is marked under its field; a storage failure shows in a red notice and keeps
// the dialog open with nothing recorded. After a payment the day book is reloaded and `paid` hands
// over what the voucher shows: the stored entry and the payable before it.
class PaySupplierDialog : public QDialog {
    Q_OBJECT

public:
    // `balanceCaption`: the words of the balance box ("Current Balance Due:" on the supplier page).
    PaySupplierDialog(SupplierProvider& suppliers, const SupplierModel& supplier,
                      const QString& balanceCaption, QWidget* parent = nullptr);

    // The mode choices as shown, and the mode each stores.
    static const QList<std::pair<QString, QString>>& modes();

    QDateTime paymentDate() const { return _paymentDate; }
    void setPaymentDate(const QDateTime& date);
    // The picker over today's range; a picked day (at midnight) replaces the payment date.
    void openDatePicker();
    // The earliest and latest days the picker offers, relative to today.
    static QDate earliestDate();
    static QDate latestDate();

    // Validates and records; true when the payment was stored (the dialog is then accepted).
    bool confirm();
    // Known after a recorded payment.
    double balanceBefore() const { return _balanceBefore; }
    double amountPaid() const { return _amountPaid; }
    QString notes() const { return _notes; }
    QString paymentMode() const;

signals:
    // The supplier with its new balance, the stored entry and what was owed before it.
    void paid(const SupplierModel& supplier, const LedgerEntryModel& entry, double previousPayable);

private:
    QWidget* makeBalanceBox(const QString& caption);

    SupplierProvider& _suppliers;
    SupplierModel _supplier;
    QDateTime _paymentDate;
    bool _recorded = false;
    double _balanceBefore = 0;
    double _amountPaid = 0;
    QString _notes;
    QLineEdit* _amount;
    QLabel* _amountError;
    QPushButton* _dateButton;
    QComboBox* _mode;
    QLineEdit* _remarks;
    QPushButton* _confirm;
};
