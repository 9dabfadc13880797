/*
 * Builds the expense form and writes its contents through LedgerProvider, as an update when an
 * expense was passed in and as an addition otherwise. The constructor creates the fields and, for
 * an edit, fills them from the stored expense. save() checks the input, lays the fields over a
 * copy of the stored or new record, and calls the provider. The dialog is accepted only after that
 * call returns without an error, so a failed write leaves the typed values in place for another
 * try.
 */
#include "ExpenseDialog.h"

#include "components/common/BottomNotice.h"
#include "components/dialogs/AccountFormParts.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "providers/LedgerProvider.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountFormParts;

// _date is read from _existing, not from the parameter, which has been moved from by then. This
// relies on _existing being declared before _date in the class, since members are initialised in
// declaration order.
ExpenseDialog::ExpenseDialog(LedgerProvider& ledger, std::optional<ExpenseModel> existing, QWidget* parent)
    : QDialog(parent), _ledger(ledger), _existing(std::move(existing)),
      _date(_existing ? _existing->date : Clock::now()) {
    setObjectName(QStringLiteral("expenseDialog"));
    const QString titleText =
        _existing ? QStringLiteral("Edit Shop Expense") : QStringLiteral("Record Shop Expense");
    setWindowTitle(titleText);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(titleText);
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);

    _category = new QComboBox;
    _category->setObjectName(QStringLiteral("expenseCategory"));
    _category->addItems(LedgerProvider::expenseCategories());
    caption(QStringLiteral("Expense Category"), _category, layout);
    layout->addWidget(_category);
    _title = new QLineEdit;
    _title->setObjectName(QStringLiteral("expenseTitle"));
    _title->setPlaceholderText(QStringLiteral("e.g. October Rent / Electric Bill"));
    caption(QStringLiteral("Expense Title *"), _title, layout);
    layout->addWidget(_title);
    _titleError = fieldError(QStringLiteral("expenseTitleError"), layout);
    _amount = amountField(QStringLiteral("expenseAmount"), QStringLiteral("Amount (₹) *"), layout);
    _amountError = fieldError(QStringLiteral("expenseAmountError"), layout);
    _mode = new QComboBox;
    _mode->setObjectName(QStringLiteral("expenseMode"));
    _mode->addItems(LedgerProvider::expensePaymentModes());
    caption(QStringLiteral("Paid via"), _mode, layout);
    layout->addWidget(_mode);
    _dateField =
        dateField(QStringLiteral("expenseDate"), QStringLiteral("Expense Date"), _date.date(), layout);
    _notes = new QLineEdit;
    _notes->setObjectName(QStringLiteral("expenseNotes"));
    caption(QStringLiteral("Notes / Remarks"), _notes, layout);
    layout->addWidget(_notes);

    if (_existing) {
        // A category or mode the lists no longer offer is kept as it was stored.
        if (_category->findText(_existing->category) < 0)
            _category->addItem(_existing->category);
        // setCurrentText() on a combo box that is not editable selects only an item already in the
        // list. A missing value must therefore be added first, or the box would stay on its first
        // item and saving would change the category unnoticed.
        _category->setCurrentText(_existing->category);
        if (_mode->findText(_existing->paymentMode) < 0)
            _mode->addItem(_existing->paymentMode);
        _mode->setCurrentText(_existing->paymentMode);
        _title->setText(_existing->title);
        // The field gets a plain number with two decimals, such as 1250.50 for 1250.5, without the
        // currency formatting used in the lists.
        _amount->setText(QString::number(_existing->amount, 'f', 2));
        _notes->setText(_existing->notes.value_or(QString()));
    }

    auto* buttons = new QHBoxLayout;
    auto* cancel = button(QStringLiteral("expenseCancel"), QStringLiteral("Cancel"));
    _save = button(QStringLiteral("expenseSave"),
                   _existing ? QStringLiteral("Update Expense") : QStringLiteral("Save Expense"), true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &ExpenseDialog::save);
    _title->setFocus();
}

void ExpenseDialog::save() {
    // save() is public and can be called without a click, so the disabled button also serves as
    // the sign that a write is in progress.
    if (!_save->isEnabled())
        return;
    const QString title = _title->text().trimmed();
    const double amount = readAmount(_amount);
    // Both errors are set before returning, so the user sees all problems at once. An empty text
    // is passed for a field that is now valid, which replaces the message of an earlier try.
    showFieldError(_titleError, title.isEmpty() ? QStringLiteral("Enter a title") : QString());
    showFieldError(_amountError, amount > 0 ? QString() : QStringLiteral("Enter an amount above 0"));
    if (title.isEmpty() || amount <= 0)
        return;

    // Starting from the stored record keeps the values this form does not show, such as the id and
    // the creation time. A new expense starts from _new, so each retry sends the same id.
    ExpenseModel expense = _existing.value_or(_new);
    expense.category = _category->currentText();
    expense.title = title;
    expense.amount = amount;
    expense.paymentMode = _mode->currentText();
    // The date field was given only the day of _date, so the full moment is passed along with it.
    expense.date = pickedMoment(_dateField, _date);
    const QString notes = _notes->text().trimmed();
    // Blank notes are stored as no value, not as an empty text.
    expense.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    if (!_existing)
        expense.createdAt = Clock::now();

    // Disabled before the write starts, so that another press cannot send the expense a second
    // time.
    _save->setEnabled(false);
    try {
        if (_existing)
            _ledger.updateExpense(expense);
        else
            _ledger.addExpense(expense);
    } catch (const KestoraError& error) {
        // Enabled again only on failure, to allow a retry. After success the dialog closes with
        // the button still disabled.
        _save->setEnabled(true);
        BottomNotice::showError(this, QStringLiteral("Expense error: ") + error.message());
        return;
    }
    accept();
}
