#pragma once

#include "data/models/CustomerModel.h"
#include "data/models/ExpenseModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QWidget>
#include <optional>

class AppContext;
class CollectDuesDialog;
class DaybookTab;
class ExpenseDialog;
class ExpensesTab;
class KhataTab;
class PayablesTab;
class PaySupplierDialog;
class QTabWidget;
class SupplierPaymentReceiptDialog;

// "Ledgers & Khata": customers' dues, suppliers' payables, today's day book and the shop's
// expenses in four tabs, with the dialogs that collect dues, pay suppliers (and print the voucher)
// and record, change or delete expenses. The lists load the first time the page is shown.
class LedgerDashboardScreen : public QWidget {
    Q_OBJECT

public:
    explicit LedgerDashboardScreen(AppContext& context, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    KhataTab* khataTab() const { return _khata; }
    PayablesTab* payablesTab() const { return _payables; }
    DaybookTab* daybookTab() const { return _daybook; }
    ExpensesTab* expensesTab() const { return _expenses; }

    // Each opens its dialog over the page (closed dialogs delete themselves) and returns it.
    CollectDuesDialog* openCollect(const CustomerModel& customer);
    PaySupplierDialog* openPay(const SupplierModel& supplier);
    SupplierPaymentReceiptDialog* openReceipt(const SupplierModel& supplier, const LedgerEntryModel& entry,
                                              double previousPayable);
    ExpenseDialog* openExpense(const std::optional<ExpenseModel>& existing = std::nullopt);
    // Asks first; deletes the expense only when the answer is "Delete".
    void confirmDeleteExpense(const ExpenseModel& expense);

    // Reads the three lists afresh; a storage error is shown in red.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _header();

    AppContext& _context;
    QTabWidget* _tabs;
    KhataTab* _khata;
    PayablesTab* _payables;
    DaybookTab* _daybook;
    ExpensesTab* _expenses;
    bool _loaded = false;
};
