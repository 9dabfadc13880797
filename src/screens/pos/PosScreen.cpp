/*
 * Runs the sales counter: the product list on the left, the cart beside it or a small bar below,
 * and the dialogs that act on the cart. The child widgets emit requests and this screen answers
 * them by opening dialogs, which read and change the shared providers themselves. Payment runs as
 * a chain, from pay() through an optional compliance dialog to openPayment(), then saleCompleted()
 * and a success dialog or the invoice preview. Dialogs are opened without blocking, so each next
 * step hangs on a signal. The paths lead back to focusSearch(), leaving the counter ready for the
 * next item.
 */
#include "PosScreen.h"

#include "AddToCartFlow.h"
#include "BillDateDialog.h"
#include "CartStation.h"
#include "CustomerSelectDialog.h"
#include "DiscountDialog.h"
#include "HeldCartsDialog.h"
#include "InvoicePreviewScreen.h"
#include "MobileCartBar.h"
#include "NewCustomerDialog.h"
#include "ProductSide.h"
#include "SalesHistoryScreen.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/ResponsiveWindow.h"
#include "components/dialogs/NrxComplianceDialog.h"
#include "components/dialogs/PaymentDialog.h"
#include "components/dialogs/SaleSuccessDialog.h"
#include "core/Errors.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "services/SettingsService.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

PosScreen::PosScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _products(new ProductSide(ctx.get<InventoryProvider>())),
      _station(new CartStation(ctx.get<PosProvider>())),
      _mobileBar(new MobileCartBar(ctx.get<PosProvider>())), _rule(new QFrame),
      _flow(new AddToCartFlow(ctx.get<InventoryProvider>(), ctx.get<PosProvider>(), this)) {
    setObjectName(QStringLiteral("posScreen"));
    setProperty("role", QStringLiteral("page"));
    // Lets the screen itself hold the focus, so a click on an empty area still leaves the
    // shortcuts below active.
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    left->addWidget(_products, 1);
    left->addWidget(_mobileBar);
    // Stretch factors: of 1000 pixels the products get about 580 and the cart 420. When the cart
    // is hidden the left column takes the full width.
    layout->addLayout(left, 58);
    _rule->setObjectName(QStringLiteral("posDivider"));
    _rule->setFrameShape(QFrame::VLine);
    _rule->setFrameShadow(QFrame::Plain);
    layout->addWidget(_rule);
    layout->addWidget(_station, 42);

    // Active while the screen or any of its fields has the focus.
    const auto shortcut = [this](Qt::Key key, void (PosScreen::*action)()) {
        auto* s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(Qt::Key_F1, &PosScreen::newBill);
    shortcut(Qt::Key_F2, &PosScreen::focusSearch);
    shortcut(Qt::Key_F4, &PosScreen::pay);

    // A chosen and a scanned medicine enter the flow by different slots, and both report back
    // through the same flow signals.
    connect(_products, &ProductSide::medicineChosen, _flow, &AddToCartFlow::start);
    connect(_products, &ProductSide::medicineScanned, _flow, &AddToCartFlow::startScanned);
    connect(_flow, &AddToCartFlow::addedAtOnce, _products, &ProductSide::flashAdded);
    connect(_products, &ProductSide::historyRequested, this, &PosScreen::openSalesHistory);
    // Returns the cursor to the search field after each medicine, so the next one can be typed
    // directly.
    connect(_flow, &AddToCartFlow::finished, this, &PosScreen::focusSearch);
    connect(_station, &CartStation::customerRequested, this, &PosScreen::openCustomerDialog);
    connect(_station, &CartStation::heldCartsRequested, this, &PosScreen::openHeldCarts);
    connect(_station, &CartStation::discountRequested, this, &PosScreen::openDiscount);
    connect(_station, &CartStation::billDateRequested, this, &PosScreen::openBillDate);
    connect(_station, &CartStation::payRequested, this, &PosScreen::pay);
    connect(_mobileBar, &MobileCartBar::payRequested, this, &PosScreen::pay);
    applyLayout();
}

// Runs each time the screen is shown: layout and focus are refreshed every time, while the loading
// below is scheduled once.
void PosScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyLayout();
    focusSearch();
    if (_loaded)
        return;
    // Set before the timer fires, so being hidden and shown again in between does not schedule a
    // second load.
    _loaded = true;
    // After the first frame: the lists load behind a drawn screen, the catalogue only if no other
    // page has loaded it. The providers keep their previous lists on a failure.
    QTimer::singleShot(0, this, [this] {
        try {
            _ctx.get<InventoryProvider>().ensureLoaded();
        } catch (const std::exception& error) {
            qWarning("Catalogue load failed: %s", error.what());
            BottomNotice::showError(this, QStringLiteral("Could not load the catalogue: ") +
                                              QString::fromUtf8(error.what()));
        }
        // A separate try block, so a failed catalogue load does not keep the customers from
        // loading.
        try {
            _ctx.get<CustomerProvider>().loadCustomers();
        } catch (const std::exception& error) {
            qWarning("Customer load failed: %s", error.what());
            BottomNotice::showError(this, QStringLiteral("Could not load the customers: ") +
                                              QString::fromUtf8(error.what()));
        }
    });
}

void PosScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// The cart panel and the mobile bar exclude each other. The bar is only told that it may appear;
// it also needs a cart with lines.
void PosScreen::applyLayout() {
    _desktop = Responsive::isDesktop(this);
    _rule->setVisible(_desktop);
    _station->setVisible(_desktop);
    _mobileBar->setActive(!_desktop);
}

void PosScreen::newBill() {
    _ctx.get<PosProvider>().clearCart();
    focusSearch();
}

// The common way back to the search field, called after dialogs, pages and medicines, sometimes
// while another dialog is already open.
void PosScreen::focusSearch() {
    // A dialog still open over the counter keeps the keyboard.
    if (QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget() != window())
        return;
    // The window comes back to the front when the last dialog over it closed.
    if (isVisible() && !window()->isActiveWindow())
        window()->activateWindow();
    _products->focusSearch();
}

// Shared entry for F4, the cart panel and the mobile bar, so the checks hold for all three. An
// empty cart gives a notice, a cart with NRX items goes through the compliance dialog, and any
// other goes straight to payment.
void PosScreen::pay() {
    PosProvider& pos = _ctx.get<PosProvider>();
    if (pos.isEmpty()) {
        BottomNotice::showError(this, QStringLiteral("Cart is empty. Add medicines to bill."));
        return;
    }
    if (!pos.hasNRXItems()) {
        openPayment();
        return;
    }
    auto* nrx = new NrxComplianceDialog(pos, this);
    nrx->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the decision waits for the dialog's result. Payment follows only
    // an accepted form; anything else returns to the counter with no payment started.
    connect(nrx, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            openPayment();
        else
            focusSearch();
    });
    nrx->open();
}

// Does not check the cart itself; pay() has to do that first.
void PosScreen::openPayment() {
    auto* payment = new PaymentDialog(_ctx.get<PosProvider>(), _ctx.get<SettingsService>(), this);
    payment->setAttribute(Qt::WA_DeleteOnClose);
    // The message appears on the payment dialog, which is in front, and not on the screen behind
    // it.
    connect(payment, &PaymentDialog::failed, payment,
            [payment](const QString& message) { BottomNotice::showError(payment, message); });
    // Connected to rejected and not to finished: after a completed sale the success dialog or the
    // preview comes next, and that one returns the focus.
    connect(payment, &QDialog::rejected, this, &PosScreen::focusSearch);
    connect(payment, &PaymentDialog::saleCompleted, this, &PosScreen::saleCompleted);
    payment->open();
}

void PosScreen::saleCompleted(const InvoiceModel& invoice, bool preview) {
    if (preview) {
        openPreview(invoice);
        return;
    }
    auto* success = new SaleSuccessDialog(invoice, this);
    success->setAttribute(Qt::WA_DeleteOnClose);
    connect(success, &SaleSuccessDialog::printRequested, this, &PosScreen::openPreview);
    // If a preview is open when this dialog finishes, the modal check in focusSearch() leaves the
    // keyboard with the preview.
    connect(success, &QDialog::finished, this, &PosScreen::focusSearch);
    success->open();
}

void PosScreen::openPreview(const InvoiceModel& invoice) {
    // A null page means open() has already told the user, so only the focus is left to restore.
    if (InvoicePreviewScreen* page = InvoicePreviewScreen::open(_ctx, invoice, this)) {
        // Back at the counter once the page has gone.
        connect(page, &QObject::destroyed, this, &PosScreen::focusSearch, Qt::QueuedConnection);
    } else {
        focusSearch();
    }
}

// Common setup for dialogs whose result does not matter here. finished is emitted for accept and
// reject alike, so the focus returns either way, and the dialog deletes itself after closing.
void PosScreen::openDialog(QDialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, &PosScreen::focusSearch);
    dialog->open();
}

void PosScreen::openCustomerDialog() {
    auto* dialog = new CustomerSelectDialog(_ctx.get<PosProvider>(), _ctx.get<CustomerProvider>(), this);
    // Queued, so the new dialog is created from the event loop after the selection dialog's own
    // handler has returned, not in the middle of it.
    connect(dialog, &CustomerSelectDialog::newCustomerRequested, this, &PosScreen::openNewCustomerDialog,
            Qt::QueuedConnection);
    openDialog(dialog);
}

// Nothing is passed back: the dialog selects the saved customer on the bill itself.
void PosScreen::openNewCustomerDialog() {
    openDialog(new NewCustomerDialog(_ctx.get<PosProvider>(), _ctx.get<CustomerProvider>(), this));
}

// Resuming or deleting a cart happens inside the dialog through the provider, so only the focus is
// handled afterwards.
void PosScreen::openHeldCarts() {
    openDialog(new HeldCartsDialog(_ctx.get<PosProvider>(), this));
}

void PosScreen::openDiscount() {
    openDialog(new DiscountDialog(_ctx.get<PosProvider>(), this));
}

void PosScreen::openBillDate() {
    openDialog(new BillDateDialog(_ctx.get<PosProvider>(), this));
}

void PosScreen::openSalesHistory() {
    SalesHistoryScreen::openAsPage(_ctx, this);
}
