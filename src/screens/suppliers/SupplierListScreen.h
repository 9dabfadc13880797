#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QWidget>
#include <optional>

class AppContext;
class PaySupplierDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SupplierDialog;
class SupplierLedgerDialog;
class SupplierPaymentReceiptDialog;
class SupplierProvider;
class SupplierTableModel;

// The suppliers and distributors directory: a table of SupplierProvider's suppliers passing the
// search (name, phone, GSTIN) with their payables, the total payable, and per row a payment, the
// ledger with its saved vouchers, an edit and a delete. Redrawn whenever the provider announces a
// change. Row actions from the keyboard: P pay, L ledger, E edit, Delete, or the context menu.
class SupplierListScreen : public QWidget {
    Q_OBJECT

public:
    explicit SupplierListScreen(AppContext& ctx, QWidget* parent = nullptr);

    SupplierTableModel* model() const { return _model; }
    QTableView* table() const { return _table; }
    QLineEdit* searchField() const { return _search; }
    QLabel* totalChip() const { return _total; }

    SupplierDialog* openEditor(std::optional<SupplierModel> existing);
    // After a payment its voucher opens.
    PaySupplierDialog* openPayment(const SupplierModel& supplier);
    // A payment's voucher; `previousPayable` is what was owed just before it.
    SupplierPaymentReceiptDialog* openVoucher(const SupplierModel& supplier, const LedgerEntryModel& entry,
                                              double previousPayable);
    // Reads the supplier's ledger, then opens it (null when the read failed: a red notice).
    SupplierLedgerDialog* openLedger(const SupplierModel& supplier);
    // Asks first; true when the supplier was deleted.
    bool deleteSupplier(const SupplierModel& supplier);
    // One of SupplierTableModel::Action on a table row.
    void runAction(int row, int action);

protected:
    // Each visit shows the provider's search text in the field, so the table is never narrowed by a
    // search the page does not show; the first visit also loads the suppliers.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeStates();
    QWidget* makeEmptyState();
    void addRowShortcuts();
    void showRowMenu(const QPoint& position);
    void redraw();

    AppContext& _ctx;
    SupplierProvider& _suppliers;
    bool _loadedOnce = false;
    SupplierTableModel* _model;
    QLabel* _total = nullptr;
    QLineEdit* _search = nullptr;
    QStackedWidget* _states = nullptr;
    QLabel* _emptyText = nullptr;
    QPushButton* _addFirst = nullptr;
    QTableView* _table = nullptr;
};
