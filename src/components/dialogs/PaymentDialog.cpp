/*
 * Takes the payment for the cart held by PosProvider. The chosen mode and the cash tendered live
 * in the provider, not here: tiles, keys and the cash field write to it, and its changed signal,
 * like that of the settings, runs redraw(), which brings the widgets in line. completeCheckout()
 * checks the credit account, the credit limit and the cash, asks where a sale needs a deliberate
 * yes, then runs the checkout. On success the dialog closes and emits saleCompleted; on failure it
 * emits failed and stays open for another try.
 */
#include "PaymentDialog.h"

#include "ConfirmDialog.h"
#include "components/common/Accessibility.h"
#include "core/AppTheme.h"
#include "core/Config.h"
#include "core/Counted.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/PosProvider.h"
#include "services/SettingsService.h"
#include "services/UpiQrCode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each string is at once the tile's caption, the mode handed to the cart and the value redraw()
// compares with, so changing one changes all three uses.
const QString kCash = QStringLiteral("Cash");
const QString kUpi = QStringLiteral("UPI / QR");
const QString kCard = QStringLiteral("Card / POS");
const QString kCredit = QStringLiteral("Credit (Khata)");

// The panels in the stack, by mode.
enum Panel { CashPanel, UpiPanel, CardPanel, CreditPanel };

// Text that is not a number counts as 0.
double amountOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// Rounds to whole rupees for the cash field: 249.60 becomes "250".
QString whole(double amount) {
    return QString::number(amount, 'f', 0);
}

// The label is made without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* label(const QString& objectName, const QString& text = {}) {
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    return l;
}

// The QR code's module count is small; draw each module as a square of this many pixels.
constexpr int kQrPixelsPerModule = 5;

} // namespace

// The order is shared: a mode's position here is also its tile's index, its Panel value and its
// number key less one. "Card / POS" is at 2, has CardPanel and answers to key 3. A mode added or
// moved here must be moved in Panel too.
const QStringList& PaymentDialog::modes() {
    static const QStringList all{kCash, kUpi, kCard, kCredit};
    return all;
}

// The order of steps matters. The panels come before the opening amount because buildCashPanel()
// creates the cash field, and the signals are connected after both, so redraw() finds its tiles
// and labels in place. The explicit redraw() then fills them for the first time.
PaymentDialog::PaymentDialog(PosProvider& pos, SettingsService& settings, QWidget* parent)
    : QDialog(parent), _pos(pos), _settings(settings), _billFor(label(QStringLiteral("payBillFor"))),
      _totalPayable(label(QStringLiteral("payTotalPayable"))), _panels(new QStackedWidget),
      _back(new QPushButton(QStringLiteral("Back to Cart"))),
      _complete(new QPushButton(QStringLiteral("Direct Complete"))),
      _print(new QPushButton(QStringLiteral("Print Bill"))) {
    setObjectName(QStringLiteral("paymentDialog"));
    setWindowTitle(QStringLiteral("Complete Payment"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    addHeader(layout);
    addModeTiles(layout);

    _panels->setObjectName(QStringLiteral("payPanels"));
    // Inserted in the order of the Panel values, so that each value is the page's index, which
    // redraw() passes to setCurrentIndex().
    _panels->insertWidget(CashPanel, buildCashPanel());
    _panels->insertWidget(UpiPanel, buildUpiPanel());
    _panels->insertWidget(CardPanel, buildCardPanel());
    _panels->insertWidget(CreditPanel, buildCreditPanel());
    layout->addWidget(_panels, 1);

    addButtons(layout);

    // The cash field starts at what was tendered before, else the payable, and the cart agrees.
    const double start = _pos.tenderedAmount() > 0 ? _pos.tenderedAmount() : payable();
    // The amount is rounded for the field and the cart then gets it read back from there, so both
    // start equal: 1249.60 shows as 1250 and is stored as 1250.
    _tenderedEdit->setText(whole(start));
    _pos.setTenderedAmount(amountOf(_tenderedEdit->text()));

    connect(&_pos, &PosProvider::changed, this, &PaymentDialog::redraw);
    connect(&_settings, &SettingsService::changed, this, &PaymentDialog::redraw);
    redraw();
    focusChosenTile();
}

// The title and whom the bill is for, beside the boxed total payable.
void PaymentDialog::addHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Complete Payment"));
    title->setProperty("role", QStringLiteral("title"));
    titles->addWidget(title);
    titles->addWidget(_billFor);
    header->addLayout(titles, 1);
    auto* totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("payTotalBox"));
    totalBox->setProperty("role", QStringLiteral("card"));
    auto* totalLayout = new QVBoxLayout(totalBox);
    totalLayout->addWidget(new QLabel(QStringLiteral("TOTAL PAYABLE")));
    _totalPayable->setFont(AppTheme::font(18, true));
    totalLayout->addWidget(_totalPayable);
    header->addWidget(totalBox);
    layout->addLayout(header);
}

// One checkable tile per payment mode, numbered for the 1–4 keys.
void PaymentDialog::addModeTiles(QVBoxLayout* layout) {
    auto* tileRow = new QHBoxLayout;
    for (int i = 0; i < modes().size(); ++i) {
        const QString mode = modes().at(i);
        auto* tile = new QToolButton;
        tile->setObjectName(QStringLiteral("payMode%1").arg(i + 1));
        tile->setText(mode);
        tile->setAccessibleName(mode);
        Accessibility::markChoice(tile);
        tile->setToolTip(QStringLiteral("%1 [%2]").arg(mode).arg(i + 1));
        tile->setCheckable(true);
        // One option of a choice: Enter on it completes the sale (the dialog's default button).
        tile->setProperty("choiceOption", true);
        tile->setMinimumSize(120, 56);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The tile would take Left and Right itself (as a move to the next widget in the chain).
        tile->installEventFilter(this);
        // The mode is captured by value, as the loop's variable is gone by the time the tile is
        // clicked.
        connect(tile, &QToolButton::clicked, this, [this, mode] { selectMode(mode); });
        tileRow->addWidget(tile);
        _tiles.append(tile);
    }
    layout->addLayout(tileRow);
}

// Back only closes the dialog: a mode or amount already written to the cart is not undone here.
// The two other buttons run the same checkout and differ only in the preview flag that is passed
// on with the finished sale.
void PaymentDialog::addButtons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    _back->setObjectName(QStringLiteral("payBack"));
    _complete->setObjectName(QStringLiteral("payDirectComplete"));
    _print->setObjectName(QStringLiteral("payPrintBill"));
    for (QPushButton* button : {_back, _complete, _print})
        button->setAccessibleName(button->text());
    _complete->setProperty("role", QStringLiteral("primary"));
    _complete->setDefault(true);
    buttons->addWidget(_back);
    buttons->addStretch(1);
    buttons->addWidget(_print);
    buttons->addWidget(_complete);
    layout->addLayout(buttons);
    connect(_back, &QPushButton::clicked, this, &QDialog::reject);
    connect(_complete, &QPushButton::clicked, this, [this] { completeCheckout(false); });
    connect(_print, &QPushButton::clicked, this, [this] { completeCheckout(true); });
}

// Builds the cash field and its quick-amount buttons beside the change and status labels, which
// redraw() fills. Must run before the constructor sets the opening amount.
QWidget* PaymentDialog::buildCashPanel() {
    auto* panel = new QWidget;
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Cash Tendered")), 0, 0);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(QStringLiteral("₹ ")));
    _tenderedEdit = new QLineEdit;
    _tenderedEdit->setObjectName(QStringLiteral("payTendered"));
    _tenderedEdit->setAccessibleName(QStringLiteral("Cash Tendered"));
    _tenderedEdit->setPlaceholderText(QStringLiteral("0"));
    _tenderedEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fieldRow->addWidget(_tenderedEdit, 1);
    layout->addLayout(fieldRow, 1, 0);
    // textEdited reports typing but not setText(), so amounts set by code do not come back through
    // here and setTendered() has to tell the cart itself.
    connect(_tenderedEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { _pos.setTenderedAmount(amountOf(text)); });

    auto* chips = new QHBoxLayout;
    // The added amount doubles as a marker: 0 replaces the field with the payable, any other value
    // is added to what the field holds. With 500 in the field, "+₹100" gives 600; with an empty
    // field, which counts as 0, "+₹500" gives 500.
    const struct {
        const char* name;
        const char* text;
        double add; // 0: the exact payable
    } chipList[] = {{"payExact", "Exact", 0},
                    {"payPlus100", "+₹100", 100},
                    {"payPlus500", "+₹500", 500},
                    {"payPlus2000", "+₹2000", 2000}};
    for (const auto& chip : chipList) {
        auto* button = new QPushButton(QString::fromUtf8(chip.text));
        button->setObjectName(QLatin1String(chip.name));
        button->setAccessibleName(button->text());
        // Otherwise a focused chip would become the default button and take Enter from Direct
        // Complete.
        button->setAutoDefault(false);
        // Copied out of the array, which ends with this method while the button lives on. The
        // payable, in contrast, is asked for at each press, so "Exact" follows a changed cart.
        const double add = chip.add;
        connect(button, &QPushButton::clicked, this,
                [this, add] { setTendered(add == 0 ? payable() : amountOf(_tenderedEdit->text()) + add); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    layout->addLayout(chips, 2, 0);

    layout->addWidget(new QLabel(QStringLiteral("Change to Return")), 0, 1);
    _changeLabel = label(QStringLiteral("payChange"));
    _changeLabel->setFont(AppTheme::font(16, true));
    layout->addWidget(_changeLabel, 1, 1);
    _cashStatus = label(QStringLiteral("payCashStatus"));
    layout->addWidget(_cashStatus, 2, 1);
    return panel;
}

// Lays out the code, the shop's id and the amount together with a notice for a shop without an id;
// redraw() shows either the notice or the other three. The code's label holds a picture or, if
// drawing failed, the reason as text.
QWidget* PaymentDialog::buildUpiPanel() {
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    _upiCode = label(QStringLiteral("payUpiQr"));
    _upiCode->setAccessibleName(QStringLiteral("Instant Dynamic QR Code"));
    layout->addWidget(_upiCode);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Instant Dynamic QR Code"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    texts->addWidget(heading);
    _upiVpa = label(QStringLiteral("payUpiVpa"));
    _upiAmount = label(QStringLiteral("payUpiAmount"));
    _upiMissing = label(QStringLiteral("payUpiMissing"),
                        QStringLiteral("Add the shop's UPI id in Settings to accept UPI."));
    _upiMissing->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    texts->addWidget(_upiVpa);
    texts->addWidget(_upiAmount);
    texts->addWidget(_upiMissing);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return panel;
}

// Fixed text with nothing for redraw() to fill: no call is made to a terminal, and the cashier
// vouches for the card payment by completing the sale.
QWidget* PaymentDialog::buildCardPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* heading = label(QStringLiteral("payCardHeading"), QStringLiteral("Card Swiped on POS Machine"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    layout->addWidget(label(QStringLiteral("payCardText"),
                            QStringLiteral("Collect card payment on EDC terminal and confirm receipt.")));
    layout->addStretch(1);
    return panel;
}

// Creates the three labels empty; redraw() writes the linked customer's figures into them, or a
// request to select one.
QWidget* PaymentDialog::buildCreditPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    _creditAccount = label(QStringLiteral("payCreditAccount"));
    _creditAccount->setProperty("role", QStringLiteral("sectionTitle"));
    _creditDetails = label(QStringLiteral("payCreditDetails"));
    _creditBalance = label(QStringLiteral("payCreditBalance"));
    layout->addWidget(_creditAccount);
    layout->addWidget(_creditDetails);
    layout->addWidget(_creditBalance);
    layout->addStretch(1);
    return panel;
}

// Asked of the cart at each use instead of being kept, so a total that changes while the dialog is
// open is picked up.
double PaymentDialog::payable() const {
    return _pos.grandTotal();
}

// Tells only the cart. The checked tile and the visible panel follow in redraw(), when the cart
// signals the change.
void PaymentDialog::selectMode(const QString& mode) {
    _pos.setPaymentMode(mode);
}

void PaymentDialog::focusChosenTile() {
    const qsizetype current = modes().indexOf(_pos.paymentMode());
    // An unknown mode shows the card panel, so the card tile stands for it.
    _tiles.at(current < 0 ? qsizetype(CardPanel) : current)->setFocus(Qt::OtherFocusReason);
}

// The field shows whole rupees while the cart gets the amount as passed: for 249.60 the field
// reads 250 and the cart holds 249.60.
void PaymentDialog::setTendered(double amount) {
    _tenderedEdit->setText(whole(amount));
    _pos.setTenderedAmount(amount);
}

void PaymentDialog::keyPressEvent(QKeyEvent* event) {
    // Digits typed into the cash field stay there; elsewhere 1–4 choose the mode and the focus stays
    // on the tiles, on the chosen one: an amount is typed only after a deliberate Tab into the field.
    const int index = event->key() - Qt::Key_1;
    // The keypad modifier is masked out so that digits on the number pad work as well, while
    // Ctrl+1 and the like go to the base class. Key 3 gives index 2, the card mode; a key below 1
    // gives a negative index and is passed on too.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && index >= 0 &&
        index < modes().size()) {
        selectMode(modes().at(index));
        focusChosenTile();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PaymentDialog::eventFilter(QObject* watched, QEvent* event) {
    // Left and Right walk the tiles as they do a row of radio buttons, round from the last to the first.
    const qsizetype focused = _tiles.indexOf(qobject_cast<QToolButton*>(watched));
    if (focused >= 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // The size is added before the remainder because -1 % 4 is -1 in C++. With four tiles,
            // Left from the first gives (0 - 1 + 4) % 4 = 3, and Right from the last gives (3 + 1
            // + 4) % 4 = 0.
            const qsizetype next = (focused + (key == Qt::Key_Left ? -1 : 1) + _tiles.size()) % _tiles.size();
            selectMode(modes().at(next));
            focusChosenTile();
            // Stops the key here, so the tile does not also move the focus by its own rule.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the changing widgets in line with the cart, the settings and _processing. It can run at
// any time after construction and fills panels that are not in view as well; only the QR code
// waits until its panel is chosen.
void PaymentDialog::redraw() {
    const auto customer = _pos.selectedCustomer();
    // A linked customer's name goes before the name held on the bill.
    const QString name = customer ? customer->name : _pos.customerName();
    _billFor->setText(
        QStringLiteral("Bill for %1 (%2)")
            .arg(name, counted(_pos.items().size(), QStringLiteral("item"), QStringLiteral("items"))));
    const double net = payable();
    _totalPayable->setText(Formatters::currency(net));

    const QString mode = _pos.paymentMode();
    for (QToolButton* tile : _tiles) {
        tile->setChecked(tile->text() == mode);
        // Tab stops once on the tiles, at the chosen one, and goes on into the panel.
        tile->setFocusPolicy(tile->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
    const int panel = mode == kCash     ? CashPanel
                      : mode == kUpi    ? UpiPanel
                      : mode == kCredit ? CreditPanel
                                        : CardPanel;
    _panels->setCurrentIndex(panel);

    _changeLabel->setText(Formatters::currency(_pos.changeAmount()));
    const double remaining = _pos.cashRemaining();
    _cashStatus->setText(remaining <= 0 ? QStringLiteral("Cash collected cleanly")
                                        : QStringLiteral("Remaining: ") + Formatters::currency(remaining));

    // A built-in address is no shop's own: a code naming it would send the customer's money away.
    const QString upiId = _settings.shopUpiId().trimmed();
    const bool hasUpi = !upiId.isEmpty() && upiId != Config::instance().defaultUpiId();
    _upiMissing->setVisible(!hasUpi);
    _upiVpa->setVisible(hasUpi);
    _upiAmount->setVisible(hasUpi);
    _upiCode->setVisible(hasUpi);
    // Encoding is left out while another panel is shown; choosing UPI runs a redraw that catches
    // up.
    if (hasUpi && panel == UpiPanel) {
        const QString uri = UpiQrCode::paymentUri(upiId, _settings.shopName(), net);
        // The label remembers which payment text its picture stands for. Redraws that leave shop
        // id, shop name and total alone keep the picture, while a new total makes a new text and
        // so a new code.
        if (_upiCode->property("uri").toString() != uri) {
            // The redraw runs from the provider's signal: a code that cannot be drawn is said on
            // screen, never thrown through the signal.
            try {
                const QImage code = UpiQrCode::image(uri);
                // Fast transformation repeats pixels without smoothing, which keeps module edges
                // sharp for scanners. An image 33 pixels wide becomes 33 × 5 = 165.
                _upiCode->setPixmap(QPixmap::fromImage(code.scaled(
                    code.size() * kQrPixelsPerModule, Qt::KeepAspectRatio, Qt::FastTransformation)));
                _upiCode->setProperty("uri", uri);
            } catch (const std::exception& error) {
                _upiCode->setPixmap({});
                _upiCode->setText(QStringLiteral("QR code unavailable: ") + QString::fromUtf8(error.what()));
                // Forgetting the text makes the next redraw on this panel try the drawing again.
                _upiCode->setProperty("uri", QString());
            }
        }
        _upiVpa->setText(QStringLiteral("Shop VPA: ") + upiId);
        _upiAmount->setText(
            QStringLiteral("Amount: ") + Formatters::currency(net) +
            QStringLiteral("\nAsk customer to scan with Google Pay / PhonePe / Paytm / BHIM."));
    }

    if (customer) {
        _creditAccount->setText(QStringLiteral("Credit Account: ") + customer->name);
        _creditDetails->setText(QStringLiteral("Current Dues: %1 | Credit Limit: %2")
                                    .arg(Formatters::currency(customer->outstandingBalance),
                                         Formatters::currency(customer->creditLimit)));
        // When the cart gives no balance after the sale, the bill's own total is shown in its
        // place.
        _creditBalance->setText(QStringLiteral("New Balance after this sale: ") +
                                Formatters::currency(_pos.balanceAfterSale().value_or(net)));
        _creditBalance->show();
    } else {
        _creditAccount->setText(QStringLiteral("Credit Account: No Customer Linked"));
        _creditDetails->setText(QStringLiteral(
            "Please close this dialog and select a registered customer to bill on credit (Khata)."));
        _creditBalance->hide();
    }

    _complete->setEnabled(!_processing);
    _print->setEnabled(!_processing);
    _complete->setText(_processing ? QStringLiteral("Processing…") : QStringLiteral("Direct Complete"));
}

// Runs its checks from the cheapest refusal to the write: a missing credit account ends it with a
// message, then an exceeded limit and short cash each need an explicit yes. Until _processing is
// set nothing has been changed, so those early returns have nothing to undo. openPreview is only
// passed through to saleCompleted.
void PaymentDialog::completeCheckout(bool openPreview) {
    // One checkout at a time, and none after the sale was recorded (a second press of a closing dialog).
    if (_processing || _completed)
        return;
    const double net = payable();
    if (const std::optional<QString> missing = _pos.missingCreditAccount()) {
        emit failed(*missing);
        return;
    }
    if (_pos.exceedsCreditLimit()) {
        // Relies on exceedsCreditLimit() being true only with a customer selected, as the optional
        // is read without a test.
        const CustomerModel customer = *_pos.selectedCustomer();
        // The four values go into one arg() call, which fills the places in a single pass, so a
        // customer's name containing "%2" is not itself filled in.
        const ConfirmDialog::Question question{
            QStringLiteral("Credit Limit Exceeded"),
            QStringLiteral("%1 currently owes %2. Adding this bill of %3 exceeds the credit limit of %4.\n\n"
                           "Do you want to override and proceed?")
                .arg(customer.name, Formatters::currency(customer.outstandingBalance),
                     Formatters::currency(net), Formatters::currency(customer.creditLimit)),
            QStringLiteral("Cancel"), QStringLiteral("Override Credit Limit")};
        if (!ConfirmDialog::ask(this, question))
            return;
    }

    if (_pos.isCashShort()) {
        // A sale recorded as fully paid in cash while money is still owed must be meant.
        const ConfirmDialog::Question question{
            QStringLiteral("Cash Short"),
            QStringLiteral("Cash tendered is %1, less than the payable %2 (Remaining: %3).\n\n"
                           "Complete the sale anyway?")
                .arg(Formatters::currency(_pos.tenderedAmount()), Formatters::currency(net),
                     Formatters::currency(_pos.cashRemaining())),
            QStringLiteral("Cancel"), QStringLiteral("Complete Anyway")};
        if (!ConfirmDialog::ask(this, question))
            return;
    }

    // Set before the checkout and drawn at once, so both completing buttons are off while it runs
    // and a call arriving meanwhile returns at the first test.
    _processing = true;
    redraw();
    // Stays empty if the checkout throws, which is how the code below tells failure from success.
    // Both kinds of error are turned into the failed signal here, so neither escapes into the
    // button's click.
    std::optional<InvoiceModel> invoice;
    try {
        invoice = _pos.checkout(_settings.pharmacistName());
    } catch (const KestoraError& error) {
        emit failed(QStringLiteral("Checkout failed: ") + error.message());
    } catch (const std::exception& error) {
        emit failed(QStringLiteral("Checkout failed: ") + QString::fromUtf8(error.what()));
    }
    // Cleared on both paths: after a failure the redraw below turns the buttons on again for
    // another try.
    _processing = false;
    if (!invoice) {
        redraw();
        return;
    }
    // Must be set before the redraw, which enables the buttons again now that _processing is
    // false; from here on this flag alone keeps a second press from recording the sale twice.
    _completed = true;
    redraw();
    accept();
    // Emitted after accept(), so a receiver that opens the preview does so with this dialog
    // already closed.
    emit saleCompleted(*invoice, openPreview);
}
