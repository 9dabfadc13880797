/*
 * Joins the four ledger tabs into one page and opens the dialogs they ask for. The tabs know only
 * callbacks; this screen connects those to the collection, payment, expense and delete dialogs and
 * takes the providers from the AppContext. Data is loaded when the page is first shown, and the
 * tabs then follow the providers' change signals, so nothing here passes results back to them.
 * Storage errors are caught at the calls made here and shown as notices.
 */
#include "LedgerDashboardScreen.h"

#include "DaybookTab.h"
#include "ExpenseDialog.h"
#include "ExpensesTab.h"
#include "KhataTab.h"
#include "PayablesTab.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/dialogs/CollectDuesDialog.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/PaySupplierDialog.h"
#include "components/dialogs/SupplierPaymentReceiptDialog.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/CustomerProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/SupplierProvider.h"
#include "services/SettingsService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shows a dialog without blocking: open() returns at once, and the dialog deletes itself when
// closed. The returned pointer is therefore good only until then. Being a template, it gives back
// the concrete dialog type, which the open methods return in turn.
template <class Dialog> Dialog* present(Dialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace

LedgerDashboardScreen::LedgerDashboardScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _tabs(new QTabWidget) {
    setObjectName(QStringLiteral("ledgerDashboardScreen"));
    setProperty("role", QStringLiteral("page"));
    auto& customers = _context.get<CustomerProvider>();
    auto& suppliers = _context.get<SupplierProvider>();
    auto& ledger = _context.get<LedgerProvider>();
    // Each tab receives lambdas that capture this screen. The tabs are created without a parent
    // and belong to the tab widget once addTab() has taken them, so they live no longer than the
    // screen.
    _khata = new KhataTab(customers, [this](const CustomerModel& customer) { openCollect(customer); });
    _payables = new PayablesTab(suppliers, [this](const SupplierModel& supplier) { openPay(supplier); });
    _daybook = new DaybookTab(ledger);
    _expenses = new ExpensesTab(
        ledger, [this](const ExpenseModel& expense) { openExpense(expense); },
        [this](const ExpenseModel& expense) { confirmDeleteExpense(expense); });
    _tabs->setObjectName(QStringLiteral("ledgerTabs"));
    _tabs->setAccessibleName(QStringLiteral("Ledgers & Khata Management"));
    _tabs->setUsesScrollButtons(true);
    _tabs->addTab(_khata, QStringLiteral("Customer Khata (Dues)"));
    _tabs->addTab(_payables, QStringLiteral("Supplier Payables"));
    _tabs->addTab(_daybook, QStringLiteral("Daybook (Cashflow)"));
    _tabs->addTab(_expenses, QStringLiteral("Shop Expenses"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(_header());
    layout->addWidget(_tabs, 1);
}

QWidget* LedgerDashboardScreen::_header() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Ledgers & Khata Management"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle =
        new QLabel(QStringLiteral("Customer credit accounts, supplier payables, daybook cashflow, "
                                  "and expenses"));
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* add = new QPushButton(QStringLiteral("Add Expense"));
    add->setObjectName(QStringLiteral("ledgerAddExpense"));
    add->setAccessibleName(add->text());
    add->setProperty("role", QStringLiteral("primary"));
    add->setAutoDefault(false);
    // The lambda drops the checked flag that clicked carries and calls openExpense() without an
    // expense, which means a new one.
    connect(add, &QPushButton::clicked, this, [this] { openExpense(); });
    row->addLayout(texts, 1);
    row->addWidget(add, 0, Qt::AlignTop);
    return header;
}

void LedgerDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page is shown again each time the user returns to it, but the loading is done for the
    // first time only. Later calls have to go through reload().
    if (_loaded)
        return;
    // Set before loading, so a show event that arrives during the load does not start a second
    // one, and a failed load is not repeated at each visit.
    _loaded = true;
    reload();
}

void LedgerDashboardScreen::reload() {
    // Runs one load and turns its storage error into a notice with the given words in front. Each
    // provider gets its own call, so a failure in the ledger still lets customers and suppliers
    // load. Other exception types pass through.
    const auto guarded = [this](const QString& words, const auto& load) {
        try {
            load();
        } catch (const KestoraError& error) {
            BottomNotice::showError(this, words + error.message());
        }
    };
    guarded(QStringLiteral("Ledger error: "), [this] { _context.get<LedgerProvider>().loadLedgerData(); });
    guarded(QStringLiteral("Customer error: "), [this] { _context.get<CustomerProvider>().loadCustomers(); });
    guarded(QStringLiteral("Supplier error: "), [this] { _context.get<SupplierProvider>().loadSuppliers(); });
}

CollectDuesDialog* LedgerDashboardScreen::openCollect(const CustomerModel& customer) {
    auto* dialog = new CollectDuesDialog(_context.get<CustomerProvider>(), customer, this);
    // Connected before the dialog is shown, so no collection can be missed. This screen is the
    // receiver, which ends the connection if the screen goes first.
    connect(dialog, &CollectDuesDialog::collected, this, [this](const LedgerEntryModel& entry) {
        BottomNotice::showSuccess(this, QStringLiteral("Payment of %1 received from %2 (%3)")
                                            .arg(Formatters::currency(entry.amount), entry.partyName,
                                                 entry.referenceId.value_or(entry.id)));
    });
    return present(dialog);
}

PaySupplierDialog* LedgerDashboardScreen::openPay(const SupplierModel& supplier) {
    auto* dialog = new PaySupplierDialog(_context.get<SupplierProvider>(), supplier,
                                         QStringLiteral("Payable Balance:"), this);
    // The signal carries the supplier as it stands after the payment together with the payable
    // from before it. The receipt needs both, and the earlier figure could not be read from the
    // updated supplier.
    connect(dialog, &PaySupplierDialog::paid, this,
            [this](const SupplierModel& after, const LedgerEntryModel& entry, double previous) {
                openReceipt(after, entry, previous);
            });
    return present(dialog);
}

SupplierPaymentReceiptDialog* LedgerDashboardScreen::openReceipt(const SupplierModel& supplier,
                                                                 const LedgerEntryModel& entry,
                                                                 double previousPayable) {
    // The receipt is a child of this screen and not of the payment dialog, which deletes itself on
    // closing and would take the receipt with it.
    return present(new SupplierPaymentReceiptDialog(_context.get<SettingsService>(), supplier, entry,
                                                    previousPayable, this));
}

ExpenseDialog* LedgerDashboardScreen::openExpense(const std::optional<ExpenseModel>& existing) {
    // With no expense the dialog records a new one; otherwise it edits its own copy, so the
    // caller's expense need not outlive this call.
    return present(new ExpenseDialog(_context.get<LedgerProvider>(), existing, this));
}

void LedgerDashboardScreen::confirmDeleteExpense(const ExpenseModel& expense) {
    const ConfirmDialog::Question question{
        .title = QStringLiteral("Delete Expense?"),
        .text = QStringLiteral("Are you sure you want to delete \"%1\" of %2?")
                    .arg(expense.title, Formatters::currency(expense.amount)),
        .cancelText = QStringLiteral("Cancel"),
        .confirmText = QStringLiteral("Delete"),
    };
    // The answer is needed before going on, and anything but a confirmation leaves the expense
    // untouched. The expense is used again afterwards, so the caller's object must stay alive
    // while the question is open; ExpensesTab passes a local copy for its whole callback.
    if (!ConfirmDialog::ask(this, question))
        return;
    try {
        // Only the id goes to the provider. The row disappears when the expenses tab refreshes on
        // the provider's change signal, not through any step here.
        _context.get<LedgerProvider>().deleteExpense(expense.id);
    } catch (const KestoraError& error) {
        // On failure the list is left as it is and the user can try again from the same row.
        BottomNotice::showError(this, QStringLiteral("Expense error: ") + error.message());
    }
}
