/*
 * Takes an amount, a payment mode and remarks for one customer and turns them into a single
 * payment call on the customer provider. The constructor lays out the fields, fills them from the
 * customer and wires the buttons; confirm() reads them back, refuses an amount that is not above
 * 0, and sends the rest. The dialog works on its own copy of the customer, so the balance on
 * display is the one passed in at opening. The ledger entry that comes back leaves through the
 * collected signal.
 */
#include "CollectDuesDialog.h"

#include "AccountFormParts.h"
#include "components/common/BottomNotice.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/CustomerProvider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace AccountFormParts;

CollectDuesDialog::CollectDuesDialog(CustomerProvider& customers, CustomerModel customer, QWidget* parent)
    : QDialog(parent), _customers(customers), _customer(std::move(customer)) {
    setObjectName(QStringLiteral("collectDuesDialog"));
    const QString titleText = QStringLiteral("Collect Dues from ") + _customer.name;
    setWindowTitle(titleText);
    setModal(true);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(titleText);
    title->setProperty("role", QStringLiteral("sectionTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* dues = new QLabel(QStringLiteral("Current Outstanding Dues: ") +
                            Formatters::currency(_customer.outstandingBalance));
    dues->setObjectName(QStringLiteral("collectDues"));
    dues->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;")
                            .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    layout->addWidget(dues);

    _amount = amountField(QStringLiteral("collectAmount"), QStringLiteral("Amount Received (₹) *"), layout);
    // Offers the balance in whole rupees, halves rounded away from zero: 249.50 becomes "250" and
    // 249.40 becomes "249". The offer can therefore differ from the balance by up to half a rupee.
    _amount->setText(QString::number(std::round(_customer.outstandingBalance), 'f', 0));
    _amountError = fieldError(QStringLiteral("collectAmountError"), layout);
    _mode = new QComboBox;
    _mode->setObjectName(QStringLiteral("collectMode"));
    addChoice(_mode, QStringLiteral("Cash"), QStringLiteral("Cash"));
    addChoice(_mode, QStringLiteral("UPI / QR"), QStringLiteral("UPI / QR"));
    // The two texts differ for this mode alone: one is displayed, the other is the value confirm()
    // reads through currentData() and passes to the provider.
    addChoice(_mode, QStringLiteral("Bank Transfer (NEFT/IMPS)"), QStringLiteral("Bank Transfer"));
    addChoice(_mode, QStringLiteral("Cheque"), QStringLiteral("Cheque"));
    caption(QStringLiteral("Payment Mode"), _mode, layout);
    layout->addWidget(_mode);
    _remarks = new QLineEdit(QStringLiteral("Payment Received from ") + _customer.name);
    _remarks->setObjectName(QStringLiteral("collectRemarks"));
    caption(QStringLiteral("Remarks / Receipt Notes"), _remarks, layout);
    layout->addWidget(_remarks);

    auto* buttons = new QHBoxLayout;
    auto* cancel = button(QStringLiteral("collectCancel"), QStringLiteral("Cancel"));
    _confirm = button(QStringLiteral("collectConfirm"), QStringLiteral("Confirm Receipt"), true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &CollectDuesDialog::confirm);
    // With the offered amount selected, typing a part payment replaces it at once.
    _amount->selectAll();
    _amount->setFocus();
}

void CollectDuesDialog::confirm() {
    // confirm() is public, so it can be called without a click; the button's state then serves as
    // the guard against a second payment.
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
    try {
        entry = _customers.collectCustomerPayment(_customer, amount, _mode->currentData().toString(),
                                                  _remarks->text().trimmed());
    } catch (const KestoraError& error) {
        // Nothing in the form was cleared, so the user can press the button again with the same
        // entries.
        _confirm->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Payment error: ") + error.message());
        return;
    }
    // The dialog is already closed with an accepted result when listeners receive the entry.
    accept();
    emit collected(entry);
}
