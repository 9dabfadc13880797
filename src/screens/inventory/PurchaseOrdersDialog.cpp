/*
 * Shows a list of purchase orders beside a PDF preview of the chosen one. Each row of the list
 * stands for the order at the same index of _orders, and current() turns the row into a pointer
 * that the other methods start from. A row change runs showCurrent(), which sets the buttons and
 * renders the preview, while printing and saving generate the PDF again through currentPdf().
 * Receiving loads the order into the purchase provider's draft, closes the dialog and then
 * navigates to the purchase entry page.
 */
#include "PurchaseOrdersDialog.h"

#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/DocumentShop.h"
#include "components/common/PdfPreviewWidget.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "data/database/DatabaseHelper.h"
#include "providers/PurchaseProvider.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* orderButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

// An order with 3 items reads as its number, the supplier's name, "3 lines" and its status, parted
// by bullets.
QString orderTitle(const PurchaseOrderModel& order) {
    return QStringLiteral("%1 • %2 • %3 lines • %4")
        .arg(order.orderNumber, order.supplierName)
        .arg(order.items.size())
        .arg(order.status);
}

} // namespace

PurchaseOrdersDialog::PurchaseOrdersDialog(AppContext& context, QList<PurchaseOrderModel> orders,
                                           std::function<void(int)> navigate, QWidget* parent)
    : QDialog(parent), _context(context), _orders(std::move(orders)), _navigate(std::move(navigate)) {
    setObjectName(QStringLiteral("purchaseOrdersDialog"));
    setWindowTitle(QStringLiteral("Purchase Orders"));
    setModal(true);
    resize(900, 620);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("purchaseOrderList"));
    _list->setAccessibleName(QStringLiteral("Purchase Orders"));
    // Tab then leaves the list for the next control instead of stepping through the orders; the
    // arrow keys still change the row.
    _list->setTabKeyNavigation(false);
    _list->setMaximumWidth(320);
    // Rows are added in the order of _orders and must stay so, because current() uses the row
    // number as the index.
    for (const PurchaseOrderModel& order : _orders)
        _list->addItem(orderTitle(order));
    _preview = new PdfPreviewWidget(this);
    _preview->setObjectName(QStringLiteral("purchaseOrderPreview"));

    _print = orderButton(QStringLiteral("purchaseOrderPrint"), QStringLiteral("Print"), this);
    _save = orderButton(QStringLiteral("purchaseOrderSave"), QStringLiteral("Save PDF"), this);
    _receive = orderButton(QStringLiteral("purchaseOrderReceive"), QStringLiteral("Receive Goods"), this);
    _receive->setToolTip(QStringLiteral("Open the purchase entry with this order's lines"));
    auto* close = orderButton(QStringLiteral("purchaseOrderClose"), QStringLiteral("Close"), this);

    auto* body = new QHBoxLayout;
    body->addWidget(_list);
    body->addWidget(_preview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(_save);
    buttons->addWidget(_print);
    buttons->addWidget(_receive);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(_list, &QListWidget::currentRowChanged, this, &PurchaseOrdersDialog::showCurrent);
    connect(_print, &QPushButton::clicked, this, &PurchaseOrdersDialog::printCurrent);
    connect(_save, &QPushButton::clicked, this, &PurchaseOrdersDialog::saveCurrent);
    connect(_receive, &QPushButton::clicked, this, &PurchaseOrdersDialog::receiveCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    _list->setCurrentRow(_orders.isEmpty() ? -1 : 0);
    // Needed when there are no orders: the row is already -1, so setting it sends no change
    // signal, and this call is what disables the three buttons.
    showCurrent();
}

// Returns null when no row is chosen. The pointer leads into _orders, which is filled once in the
// constructor, so it holds for as long as the dialog lives.
const PurchaseOrderModel* PurchaseOrdersDialog::current() const {
    const int row = _list->currentRow();
    return row >= 0 && row < _orders.size() ? &_orders[row] : nullptr;
}

// Gives an empty array when no order is chosen. The supplier and the shop details are looked up at
// each call, and errors pass through to the caller, each of which reports them in its own words.
QByteArray PurchaseOrdersDialog::currentPdf() const {
    const PurchaseOrderModel* order = current();
    if (!order)
        return {};
    const QList<SupplierModel> suppliers = DatabaseHelper::instance().getSuppliersByIds({order->supplierId});
    // A supplier that the database no longer returns is passed as nullopt, so the generator is
    // still called for the order.
    return PdfService::generatePurchaseOrderPdf(
        *order, suppliers.isEmpty() ? std::nullopt : std::optional<SupplierModel>(suppliers.first()),
        documentShop(_context.get<SettingsService>()));
}

void PurchaseOrdersDialog::showCurrent() {
    const PurchaseOrderModel* order = current();
    for (QPushButton* button : {_print, _save, _receive})
        button->setEnabled(order != nullptr);
    if (!order)
        return;
    // Comes after the loop because it narrows what the loop enabled: an order that is not open can
    // still be printed and saved, but its Receive button is off.
    _receive->setEnabled(order->status == PurchaseOrderModel::kOpen);
    try {
        _preview->setDocument(currentPdf(), PdfPreviewWidget::Fit::PageWidth);
    } catch (const std::exception& error) {
        BottomNotice::showError(this, QStringLiteral("Could not show the order: ") +
                                          QString::fromUtf8(error.what()));
    }
}

void PurchaseOrdersDialog::printCurrent() {
    if (const PurchaseOrderModel* order = current()) {
        try {
            DocumentOutput output(this);
            output.print(currentPdf(), PdfService::purchaseOrderDocumentName(*order));
        } catch (const KestoraError& error) {
            BottomNotice::showError(this, QStringLiteral("Print failed: ") + error.message());
        }
    }
}

void PurchaseOrdersDialog::saveCurrent() {
    if (const PurchaseOrderModel* order = current()) {
        try {
            DocumentOutput output(this);
            // A false result means nothing was saved and brings no message; just a true one is
            // reported as success.
            if (output.save(currentPdf(), PdfService::purchaseOrderDocumentName(*order)))
                BottomNotice::showSuccess(this, QStringLiteral("Purchase order saved"));
        } catch (const KestoraError& error) {
            BottomNotice::showError(this, QStringLiteral("Saving failed: ") + error.message());
        }
    }
}

// The order of steps matters: ask, load the draft, close, navigate, then report. A refusal or an
// error returns before accept(), so the dialog stays open on the same order.
void PurchaseOrdersDialog::receiveCurrent() {
    const PurchaseOrderModel* order = current();
    if (!order)
        return;
    PurchaseProvider& purchases = _context.get<PurchaseProvider>();
    // The question is asked just when the draft has lines to lose. With an empty draft the second
    // operand is never evaluated and the order is loaded at once.
    if (!purchases.draftItems().isEmpty() &&
        !ConfirmDialog::ask(this,
                            {.title = QStringLiteral("Replace the Purchase Draft?"),
                             .text = QStringLiteral("The purchase entry holds %1 lines not yet saved. They "
                                                    "will be replaced by the lines of order %2.")
                                         .arg(purchases.draftItems().size())
                                         .arg(order->orderNumber),
                             .cancelText = QStringLiteral("Cancel"),
                             .confirmText = QStringLiteral("Replace Draft")}))
        return;
    try {
        purchases.startFromOrder(*order);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Could not receive the order: ") + error.message());
        return;
    }
    // ReorderTab opens this dialog with WA_DeleteOnClose, but Qt defers that deletion to the event
    // loop, so _navigate and the order pointer can still be used below.
    accept();
    // The navigator may be unset, and calling an empty std::function throws, hence the check.
    if (_navigate)
        _navigate(kPurchaseEntryPage);
    // The notice goes to the parent because this dialog is closed by now; without a parent there
    // is no notice.
    if (parentWidget())
        BottomNotice::showSuccess(
            parentWidget(),
            QStringLiteral("Order %1 is in the purchase entry: type each line's batch, expiry "
                           "and rates, then save.")
                .arg(order->orderNumber));
}
