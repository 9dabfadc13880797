/*
 * Runs the suppliers page: a search field, the total owed, a table and the dialogs opened from it.
 * The provider holds the data and the search text; its changed signal leads to redraw, which
 * refills the table model and picks the loading, empty or table page. Buttons in a row, keyboard
 * shortcuts and the context menu all end in runAction with a row and an action number. Changes are
 * made through the provider, by the dialogs or by the delete method, and not in the table model.
 * The suppliers are loaded when the page is first shown, not when it is built.
 */
#include "SupplierListScreen.h"

#include "SupplierDialog.h"
#include "SupplierLedgerDialog.h"
#include "SupplierTableDelegate.h"
#include "SupplierTableModel.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/RecordTable.h"
#include "components/common/Spinner.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/PaySupplierDialog.h"
#include "components/dialogs/SupplierPaymentReceiptDialog.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/LedgerProvider.h"
#include "providers/SupplierProvider.h"
#include "services/SettingsService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The values are page indexes in the stacked widget, so they must match the order in which
// makeStates inserts the pages.
enum State { LoadingState, EmptyState, TableState };

// Gives the key of a row action for both the shortcuts and the menu. Delete is the fallback, so a
// new action needs its own case here; otherwise two shortcuts on the table would share one key and
// become ambiguous.
QKeySequence actionKey(int action) {
    switch (action) {
    case SupplierTableModel::PayAction:
        return QKeySequence(Qt::Key_P);
    case SupplierTableModel::LedgerAction:
        return QKeySequence(Qt::Key_L);
    case SupplierTableModel::EditAction:
        return QKeySequence(Qt::Key_E);
    default:
        return QKeySequence(QKeySequence::Delete);
    }
}

} // namespace

SupplierListScreen::SupplierListScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _suppliers(ctx.get<SupplierProvider>()),
      _model(new SupplierTableModel(this)) {
    setObjectName(QStringLiteral("supplierListScreen"));
    setProperty("role", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(makeHeader());

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("supplierSearch"));
    _search->setPlaceholderText(QStringLiteral("Search suppliers by name, phone, or GSTIN..."));
    _search->setAccessibleName(_search->placeholderText());
    // The clear button empties the field, which clears the search.
    _search->setClearButtonEnabled(true);
    // Each edit goes straight to the provider, which keeps the query; showEvent later copies it
    // back into the field.
    connect(_search, &QLineEdit::textChanged, &_suppliers, &SupplierProvider::setSearchQuery);
    layout->addWidget(_search);
    layout->addWidget(makeStates(), 1);

    connect(&_suppliers, &SupplierProvider::changed, this, &SupplierListScreen::redraw);
    // Draws the provider's present state without waiting for a signal. It has to come last, since
    // it uses the total label and the widgets built by makeStates.
    redraw();
}

QWidget* SupplierListScreen::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Suppliers & Distributors"), header);
    title->setObjectName(QStringLiteral("suppliersTitle"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle = new QLabel(
        QStringLiteral("Manage pharmaceutical vendors, drug licenses, and purchase payables"), header);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    const QColor amber = AppTheme::status(AppTheme::Status::Amber);
    // Stays without text here; redraw fills it in.
    _total = new QLabel(header);
    _total->setObjectName(QStringLiteral("totalPayablesChip"));
    // The darker amber makes the text stand out from the pale background of the same tone.
    _total->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 14px; padding: 6px 12px; "
                       "font-weight: 700;")
            .arg(AppTheme::css(AppTheme::paleBackground(amber)), AppTheme::css(amber.darker(130))));
    auto* add = new QPushButton(Icons::icon(Icons::Kind::Plus, Qt::white, 16), QStringLiteral("Add Supplier"),
                                header);
    add->setObjectName(QStringLiteral("addSupplierButton"));
    add->setAccessibleName(add->text());
    add->setProperty("role", QStringLiteral("primary"));
    // An absent supplier opens the editor in its adding form.
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    row->addLayout(titles, 1);
    row->addWidget(_total, 0, Qt::AlignTop);
    row->addWidget(add, 0, Qt::AlignTop);
    return header;
}

// Needs _states to exist, as it is the parent of the page. The message and the visibility of the
// add button are left to redraw, which knows why the table is empty.
QWidget* SupplierListScreen::makeEmptyState() {
    auto* empty = new QWidget(_states);
    empty->setObjectName(QStringLiteral("suppliersEmpty"));
    auto* layout = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setPixmap(Icons::icon(Icons::Kind::Suppliers, AppTheme::lightTheme().mutedText, 48).pixmap(48, 48));
    _emptyText = new QLabel(empty);
    _emptyText->setObjectName(QStringLiteral("suppliersEmptyText"));
    _emptyText->setProperty("role", QStringLiteral("subtitle"));
    _addFirst = new QPushButton(QStringLiteral("Add First Supplier"), empty);
    _addFirst->setObjectName(QStringLiteral("addFirstSupplierButton"));
    _addFirst->setAccessibleName(_addFirst->text());
    _addFirst->setProperty("role", QStringLiteral("primary"));
    connect(_addFirst, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(_emptyText, 0, Qt::AlignHCenter);
    layout->addWidget(_addFirst, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

QWidget* SupplierListScreen::makeStates() {
    // Created before the pages, because they take it as their parent, the one from makeEmptyState
    // included.
    _states = new QStackedWidget(this);
    auto* loading = new QWidget(_states);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new Spinner(AppTheme::lightTheme().primary, 32, loading);
    spinner->setObjectName(QStringLiteral("suppliersSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    _table = new QTableView(_states);
    _table->setObjectName(QStringLiteral("supplierTable"));
    _table->setAccessibleName(QStringLiteral("Suppliers"));
    _table->setModel(_model);
    auto* delegate = new SupplierTableDelegate(_table);
    _table->setItemDelegate(delegate);
    RecordTable::configure(*_table, SupplierTableDelegate::rowHeight);
    // Wide tables slide smoothly sideways instead of jumping a whole column at a time.
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Makes the table emit the signal that showRowMenu is connected to, instead of handling the
    // context menu itself.
    _table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(delegate, &SupplierTableDelegate::actionRequested, this, &SupplierListScreen::runAction);
    connect(_table, &QTableView::customContextMenuRequested, this, &SupplierListScreen::showRowMenu);
    addRowShortcuts();

    // A parent alone doesn't make a widget a page. Inserting in the order 0, 1, 2 matters: an
    // index beyond the current count appends, so another order would give the pages other numbers
    // than the enum.
    _states->insertWidget(LoadingState, loading);
    _states->insertWidget(EmptyState, makeEmptyState());
    _states->insertWidget(TableState, _table);
    return _states;
}

// Relies on the actions being numbered from 0 up to ActionCount without gaps, as does the loop in
// showRowMenu.
void SupplierListScreen::addRowShortcuts() {
    for (int action = 0; action < SupplierTableModel::ActionCount; ++action) {
        // Widget scope limits the plain letter keys to the time the table itself has focus, so
        // typing "p" or "e" in the search field remains text.
        auto* shortcut = new QShortcut(actionKey(action), _table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            // The current row is looked up when the key is pressed; without one the key does
            // nothing.
            const QModelIndex current = _table->currentIndex();
            if (current.isValid())
                runAction(current.row(), action);
        });
    }
}

void SupplierListScreen::showRowMenu(const QPoint& position) {
    // A position off the rows, as can happen when the menu is opened by keyboard, falls back to
    // the current row. If there is none either, no menu appears.
    QModelIndex index = _table->indexAt(position);
    if (!index.isValid())
        index = _table->currentIndex();
    if (!index.isValid())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("supplierRowMenu"));
    for (int action = 0; action < SupplierTableModel::ActionCount; ++action) {
        QAction* item = menu.addAction(SupplierTableModel::actionText(action));
        item->setShortcut(actionKey(action));
        // The action number travels with the item and is read back once the menu closes.
        item->setData(action);
    }
    // The position is relative to the viewport, so it is mapped from there; mapping from the table
    // would be off by the size of its headers. exec() waits for a choice and returns null when the
    // menu is dismissed.
    if (QAction* chosen = menu.exec(_table->viewport()->mapToGlobal(position)))
        runAction(index.row(), chosen->data().toInt());
}

void SupplierListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and need no refresh of the page.
    if (event->spontaneous())
        return;
    {
        // Brings the field in line with the provider's query. With signals blocked, textChanged
        // doesn't send the same text back to the provider; the braces end the block right after
        // this step.
        const QSignalBlocker quiet(_search);
        _search->setText(_suppliers.searchQuery());
    }
    if (_loadedOnce)
        return;
    // Set before the attempt, so the load from here runs once per page even when it throws.
    _loadedOnce = true;
    try {
        _suppliers.loadSuppliers();
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not load the suppliers: ") + error.message());
    }
}

// Brings the whole page in line with the provider, and is called once by the constructor and then
// on each changed signal. The total is updated first, in all three states.
void SupplierListScreen::redraw() {
    _total->setText(QStringLiteral("Total Payables: ") +
                    Formatters::currency(_suppliers.totalOutstandingPayables()));
    _total->setAccessibleName(_total->text());
    // While loading, the method stops here and the model keeps its earlier rows behind the spinner
    // page.
    if (_suppliers.isLoading()) {
        _states->setCurrentIndex(LoadingState);
        return;
    }
    _model->setSuppliers(_suppliers.filteredSuppliers());
    if (_model->rowCount() == 0) {
        // An empty table has two causes, told apart by the query: a search without matches, or no
        // suppliers at all. The button for adding the first supplier is offered only in the second
        // case.
        const bool searching = !_suppliers.searchQuery().isEmpty();
        _emptyText->setText(searching ? QStringLiteral("No matching suppliers found.")
                                      : QStringLiteral("No suppliers registered yet."));
        _addFirst->setVisible(!searching);
        _states->setCurrentIndex(EmptyState);
        return;
    }
    // Column widths depend on the contents, so they are fitted after the model has its new rows.
    _table->resizeColumnsToContents();
    _states->setCurrentIndex(TableState);
}

void SupplierListScreen::runAction(int row, int action) {
    // Rows arrive as plain numbers from three sources, so the range is checked once here for all
    // of them.
    if (row < 0 || row >= _model->rowCount())
        return;
    // Held as a local value, because a redraw can refill the model while the action is still
    // running, for instance while the delete question waits for an answer.
    const SupplierModel supplier = _model->supplierAt(row);
    switch (action) {
    case SupplierTableModel::PayAction:
        openPayment(supplier);
        break;
    case SupplierTableModel::LedgerAction:
        openLedger(supplier);
        break;
    case SupplierTableModel::EditAction:
        openEditor(supplier);
        break;
    case SupplierTableModel::DeleteAction:
        deleteSupplier(supplier);
        break;
    default:
        break;
    }
}

// open() returns at once, and the dialog deletes itself when closed, so the returned pointer is
// good only until then. The same holds for the other dialogs opened below.
SupplierDialog* SupplierListScreen::openEditor(std::optional<SupplierModel> existing) {
    auto* dialog = new SupplierDialog(_suppliers, std::move(existing), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

PaySupplierDialog* SupplierListScreen::openPayment(const SupplierModel& supplier) {
    auto* dialog = new PaySupplierDialog(_suppliers, supplier, QStringLiteral("Current Balance Due:"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The paid signal supplies the supplier, the entry and the earlier payable, so the voucher
    // opens without another read from the provider.
    connect(dialog, &PaySupplierDialog::paid, this, &SupplierListScreen::openVoucher);
    dialog->open();
    return dialog;
}

// Serves two paths: right after a payment, and as a reprint from the ledger. The caller provides
// the payable before the payment, because the two paths get it differently.
SupplierPaymentReceiptDialog* SupplierListScreen::openVoucher(const SupplierModel& supplier,
                                                              const LedgerEntryModel& entry,
                                                              double previousPayable) {
    auto* dialog =
        new SupplierPaymentReceiptDialog(_ctx.get<SettingsService>(), supplier, entry, previousPayable, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Reads the entries before building the dialog, so a failed read shows a notice, opens nothing and
// returns null, which callers have to expect.
SupplierLedgerDialog* SupplierListScreen::openLedger(const SupplierModel& supplier) {
    QList<LedgerEntryModel> entries;
    try {
        entries = _suppliers.getSupplierLedger(supplier.id);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Could not read the supplier's ledger: ") + error.message());
        return nullptr;
    }
    auto* dialog = new SupplierLedgerDialog(supplier, std::move(entries), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The supplier passed on is the copy the ledger dialog was opened with.
    connect(dialog, &SupplierLedgerDialog::paymentRequested, this, &SupplierListScreen::openPayment);
    connect(dialog, &SupplierLedgerDialog::voucherRequested, this,
            [this](const SupplierModel& listed, const LedgerEntryModel& entry) {
                // A reprint shows what the first voucher showed: the payable the store held just
                // before this payment, also when the payment was larger than it.
                double previous = 0;
                try {
                    previous = _suppliers.payableBeforePayment(entry);
                } catch (const KestoraError& error) {
                    BottomNotice::showError(this,
                                            QStringLiteral("Could not read the voucher: ") + error.message());
                    // Without the earlier payable no voucher is opened; the ledger dialog stays as
                    // it is.
                    return;
                }
                openVoucher(listed, entry, previous);
            });
    dialog->open();
    return dialog;
}

// Returns false both when the user declines and when the provider fails; only the failure shows a
// notice. The table isn't touched here, since it is refilled by redraw on the provider's changed
// signal.
bool SupplierListScreen::deleteSupplier(const SupplierModel& supplier) {
    const ConfirmDialog::Question question{
        .title = QStringLiteral("Delete Supplier?"),
        .text = QStringLiteral("Are you sure you want to remove \"") + supplier.name +
                QStringLiteral("\"?\n") + QStringLiteral("Outstanding payable: ") +
                Formatters::currency(supplier.outstandingBalance),
        .cancelText = QStringLiteral("Cancel"),
        .confirmText = QStringLiteral("Delete"),
    };
    // Waits for the answer, and nothing is deleted before it is a yes. The payable in the question
    // is the one from the supplier passed in.
    if (!ConfirmDialog::ask(this, question))
        return false;
    try {
        _suppliers.deleteSupplier(supplier.id);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not delete the supplier: ") + error.message());
        return false;
    }
    return true;
}
