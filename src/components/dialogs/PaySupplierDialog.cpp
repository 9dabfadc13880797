#include "PaySupplierDialog.h"

#include "AccountFormParts.h"
#include "components/common/BottomNotice.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/LedgerProvider.h"
#include "providers/SupplierProvider.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountFormParts;

PaySupplierDialog::PaySupplierDialog(SupplierProvider& suppliers, LedgerProvider& ledger, SupplierModel supplier,
                                     const QString& balanceCaption, QWidget* parent)
    : QDialog(parent), _suppliers(suppliers), _ledger(ledger), _supplier(std::move(supplier)),
      _paymentDate(Clock::now()) {
    setObjectName(QStringLiteral("paySupplierDialog"));
    const QString titleText = QStringLiteral("Make Payment to ") + _supplier.name;
    setWindowTitle(titleText);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel;
    title->setProperty("role", QStringLiteral("sectionTitle"));
    title->setText(QFontMetrics(title->font()).elidedText(titleText, Qt::ElideRight, 380));
    title->setToolTip(titleText);
    layout->addWidget(title);

    auto* box = new QFrame;
    box->setProperty("role", QStringLiteral("card"));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(new QLabel(balanceCaption));
    auto* balance = new QLabel(Formatters::currency(_supplier.outstandingBalance));
    balance->setObjectName(QStringLiteral("payBalance"));
    balance->setStyleSheet(QStringLiteral("font-weight: 700;"));
    boxLayout->addStretch(1);
    boxLayout->addWidget(balance);
    layout->addWidget(box);

    _amount = amountField(QStringLiteral("payAmount"), QStringLiteral("Amount Paid (₹) *"), layout);
    if (_supplier.outstandingBalance > 0)
        _amount->setText(QString::number(_supplier.outstandingBalance, 'f', 2));
    _amountError = fieldError(QStringLiteral("payAmountError"), layout);
    _date = dateField(QStringLiteral("payDate"), QStringLiteral("Payment Date *"), _paymentDate.date(), layout);
    _mode = new QComboBox;
    _mode->setObjectName(QStringLiteral("payMode"));
    addChoice(_mode, QStringLiteral("Bank Transfer (NEFT/RTGS)"), QStringLiteral("Bank Transfer"));
    addChoice(_mode, QStringLiteral("Cash"), QStringLiteral("Cash"));
    addChoice(_mode, QStringLiteral("UPI / QR"), QStringLiteral("UPI / QR"));
    addChoice(_mode, QStringLiteral("Cheque"), QStringLiteral("Cheque"));
    caption(QStringLiteral("Payment Mode"), _mode, layout);
    layout->addWidget(_mode);
    _remarks = new QLineEdit(QStringLiteral("Payment Paid to ") + _supplier.name);
    _remarks->setObjectName(QStringLiteral("payRemarks"));
    caption(QStringLiteral("Remarks / Voucher Ref"), _remarks, layout);
    layout->addWidget(_remarks);

    auto* buttons = new QHBoxLayout;
    auto* cancel = button(QStringLiteral("payCancel"), QStringLiteral("Cancel"));
    _confirm = button(QStringLiteral("payConfirm"), QStringLiteral("Confirm Payment"), true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &PaySupplierDialog::confirm);
    _amount->selectAll();
    _amount->setFocus();
}

void PaySupplierDialog::confirm() {
    if (!_confirm->isEnabled())
        return;
    const double amount = readAmount(_amount);
    if (amount <= 0) {
        showFieldError(_amountError, QStringLiteral("Enter an amount above 0"));
        return;
    }
    showFieldError(_amountError, {});
    // One payment, one record: the button stays off while the payment is written and after it.
    _confirm->setEnabled(false);
    LedgerEntryModel entry;
    double previous = 0;
    try {
        entry = _suppliers.makeSupplierPayment(_supplier, amount, _mode->currentData().toString(),
                                               _remarks->text().trimmed(), pickedMoment(_date, _paymentDate));
        previous = _suppliers.payableBeforePayment(entry);
    } catch (const KestoraError& error) {
        _confirm->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Payment error: ") + error.message());
        return;
    }
    try {
        _ledger.loadLedgerData();
    } catch (const KestoraError& error) {
        // The payment is stored; only the day book's refresh failed.
        BottomNotice::showError(parentWidget() ? parentWidget() : this,
                                QStringLiteral("Ledger refresh error: ") + error.message());
    }
    SupplierModel after = _supplier.copyWith(entry.balanceAfter);
    accept();
    emit paid(after, entry, previous);
}
