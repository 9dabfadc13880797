/*
 * Builds a modal payment form for one supplier and carries its values to the provider. The
 * constructor lays out the widgets and fills them from the dialog's own copy of the supplier; the
 * payment date is held in a field that the date button shows, while amount, mode and remarks are
 * read from their widgets when confirm() runs. confirm() checks the amount, writes the payment,
 * asks for the payable before it, keeps the results for the getters, and then closes and emits
 * paid. Until then balanceBefore() and amountPaid() return 0 and notes() is empty.
 */
#include "PaySupplierDialog.h"

#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/SupplierProvider.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The buddy ties the caption to its field, so assistive tools can name the field by it. The field
// has to exist before its caption is made.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The first pair is the mode a new dialog starts with, since a combo box selects the first item
// added to it. Choosing "Bank Transfer (NEFT/RTGS)" stores the shorter "Bank Transfer".
const QList<std::pair<QString, QString>>& PaySupplierDialog::modes() {
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("Bank Transfer (NEFT/RTGS)"), QStringLiteral("Bank Transfer")},
        {QStringLiteral("Cash"), QStringLiteral("Cash")},
        {QStringLiteral("UPI / QR"), QStringLiteral("UPI / QR")},
        {QStringLiteral("Cheque"), QStringLiteral("Cheque")},
    };
    return list;
}

// Worked out at each call, so the range moves with the clock. On 29 February it gives 28 February
// when the target year has no 29th.
QDate PaySupplierDialog::earliestDate() {
    return Clock::now().date().addYears(-5);
}

// Counts days, not a calendar year: from 1 January of a leap year it gives 31 December of the same
// year.
QDate PaySupplierDialog::latestDate() {
    return Clock::now().date().addDays(365);
}

PaySupplierDialog::PaySupplierDialog(SupplierProvider& suppliers, const SupplierModel& supplier,
                                     const QString& balanceCaption, QWidget* parent)
    : QDialog(parent), _suppliers(suppliers), _supplier(supplier), _paymentDate(Clock::now()),
      _amount(new QLineEdit(this)), _amountError(new QLabel(this)), _dateButton(new QPushButton(this)),
      _mode(new QComboBox(this)), _remarks(new QLineEdit(this)),
      _confirm(new QPushButton(QStringLiteral("Confirm Payment"), this)) {
    const QString title = QStringLiteral("Make Payment to ") + supplier.name;
    setObjectName(QStringLiteral("paySupplierDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("payTitle"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    // A long supplier name is cut to 380 pixels so that it cannot stretch the dialog; the tooltip
    // carries the full title.
    heading->setText(QFontMetrics(heading->font()).elidedText(title, Qt::ElideRight, 380));
    heading->setToolTip(title);
    layout->addWidget(heading);
    layout->addWidget(makeBalanceBox(balanceCaption));

    _amount->setObjectName(QStringLiteral("payAmount"));
    _amount->setAccessibleName(QStringLiteral("Amount Paid (₹) *"));
    // The validator limits what can be typed to two decimals and the given range, but it lets 0
    // and an empty field stand, so confirm() checks the amount again.
    _amount->setValidator(new QDoubleValidator(0, 1e12, 2, _amount));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (supplier.isOwed())
        _amount->setText(QString::number(supplier.outstandingBalance, 'f', 2));
    auto* amountRow = new QHBoxLayout;
    auto* rupee = new QLabel(QStringLiteral("₹ "), this);
    amountRow->addWidget(rupee);
    amountRow->addWidget(_amount, 1);
    _amountError->setObjectName(QStringLiteral("payAmountError"));
    _amountError->setProperty("role", QStringLiteral("fieldError"));
    _amountError->hide();
    connect(_amount, &QLineEdit::textEdited, _amountError, &QLabel::hide);
    layout->addWidget(fieldLabel(QStringLiteral("Amount Paid (₹) *"), _amount, this));
    layout->addLayout(amountRow);
    layout->addWidget(_amountError);

    _dateButton->setObjectName(QStringLiteral("payDateButton"));
    _dateButton->setIcon(Icons::icon(Icons::Kind::Clock, AppTheme::lightTheme().primary, 16));
    connect(_dateButton, &QPushButton::clicked, this, &PaySupplierDialog::openDatePicker);
    layout->addWidget(fieldLabel(QStringLiteral("Payment Date *"), _dateButton, this));
    layout->addWidget(_dateButton);
    // Gives the button its first text, the date the dialog was opened on.
    setPaymentDate(_paymentDate);

    _mode->setObjectName(QStringLiteral("payMode"));
    _mode->setAccessibleName(QStringLiteral("Payment Mode"));
    for (const auto& [shown, stored] : modes())
        _mode->addItem(shown, stored);
    layout->addWidget(fieldLabel(QStringLiteral("Payment Mode"), _mode, this));
    layout->addWidget(_mode);

    _remarks->setObjectName(QStringLiteral("payRemarks"));
    _remarks->setAccessibleName(QStringLiteral("Remarks / Voucher Ref"));
    _remarks->setText(QStringLiteral("Payment Paid to ") + supplier.name);
    layout->addWidget(fieldLabel(QStringLiteral("Remarks / Voucher Ref"), _remarks, this));
    layout->addWidget(_remarks);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("payCancel"));
    _confirm->setObjectName(QStringLiteral("payConfirm"));
    _confirm->setProperty("role", QStringLiteral("primary"));
    // With auto-default left on, Cancel would become the default button on taking the focus and
    // Enter would press it. Confirm is made the default explicitly below.
    for (QPushButton* button : {cancel, _confirm}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    _confirm->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &PaySupplierDialog::confirm);
    _amount->setFocus();
    // The offered balance is selected, so typing a part payment replaces it at once.
    _amount->selectAll();
}

QWidget* PaySupplierDialog::makeBalanceBox(const QString& caption) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("payBalanceBox"));
    const QColor tone = AppTheme::status(AppTheme::Status::Amber);
    // The rule names the box by its object name, which keeps the background and rounded corners
    // off the labels inside it.
    box->setStyleSheet(QStringLiteral("#payBalanceBox { background: %1; border-radius: 10px; }")
                           .arg(AppTheme::css(AppTheme::paleBackground(tone))));
    auto* row = new QHBoxLayout(box);
    auto* label = new QLabel(caption, box);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    auto* amount = new QLabel(Formatters::currency(_supplier.outstandingBalance), box);
    amount->setObjectName(QStringLiteral("payBalance"));
    amount->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(amount);
    return box;
}

QString PaySupplierDialog::paymentMode() const {
    return _mode->currentData().toString();
}

// Keeps the field and the button in step, so date changes go through here. The accessible name
// stays the caption, and the description carries the date itself.
void PaySupplierDialog::setPaymentDate(const QDateTime& date) {
    _paymentDate = date;
    _dateButton->setText(Formatters::date(date));
    _dateButton->setAccessibleName(QStringLiteral("Payment Date *"));
    _dateButton->setAccessibleDescription(_dateButton->text());
}

void PaySupplierDialog::openDatePicker() {
    auto* picker = new QDialog(this);
    picker->setObjectName(QStringLiteral("payDatePicker"));
    picker->setWindowTitle(QStringLiteral("Payment Date"));
    // open() below returns at once, so the picker must outlive this method: it deletes itself on
    // closing, and the calendar goes with it as its child.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(picker);
    auto* calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("payCalendar"));
    calendar->setAccessibleName(QStringLiteral("Payment Date"));
    calendar->setDateRange(earliestDate(), latestDate());
    calendar->setSelectedDate(_paymentDate.date());
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
    // A double click or Enter on a day picks it without a press of Ok.
    connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    connect(picker, &QDialog::accepted, this, [this, calendar] {
        // Picking a day drops the time of day: even today's date turns from the opening time into
        // 00:00.
        setPaymentDate(QDateTime(calendar->selectedDate(), QTime(0, 0), Qt::LocalTime));
    });
    picker->open();
    calendar->setFocus();
}

bool PaySupplierDialog::confirm() {
    // One payment per dialog: a second press (a double click, Enter held) records nothing.
    if (_recorded || !_confirm->isEnabled())
        return false;
    bool ok = false;
    const double amount = _amount->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount <= 0) {
        _amountError->setText(QStringLiteral("Enter an amount above 0"));
        _amountError->show();
        return false;
    }
    const QString notes = _remarks->text().trimmed();
    _confirm->setEnabled(false);
    LedgerEntryModel entry;
    double before = 0;
    try {
        entry = _suppliers.makeSupplierPayment(_supplier, amount, paymentMode(), notes, _paymentDate);
        // What the store held just before this payment, not the list's copy, which may be older.
        before = _suppliers.payableBeforePayment(entry);
    } catch (const KestoraError& error) {
        _confirm->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Could not record the payment: ") + error.message());
        return false;
    }
    // Set before accept(), so that slots run by accepted or paid already find the getters filled
    // and a further confirm() returns at its first test.
    _recorded = true;
    _balanceBefore = before;
    _amountPaid = amount;
    _notes = notes;
    accept();
    // Sent after accept(), so receivers run with the dialog already closed. The supplier goes out
    // as a copy holding the balance after this payment, not the one shown in the box.
    emit paid(_supplier.copyWith(entry.balanceAfter), entry, before);
    return true;
}
