/*
 * Builds the cart side of the counter once, then refills it from the PosProvider each time that
 * emits changed. Clicks and keys do not edit the widgets' own data: they either call the provider
 * or leave as a signal for the owner to answer, and the new state comes back through redraw(). The
 * row numbers sent by the delegate and by the key filter are positions in the CartLinesModel,
 * which redraw() copies from the provider's items, so the two lists must stay in the same order. A
 * resize only switches between two sets of sizes and leaves the cart alone.
 */
#include "CartStation.h"

#include "CartLineDelegate.h"
#include "CartLinesModel.h"
#include "CartTotals.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Counted.h"
#include "core/Formatters.h"
#include "providers/PosProvider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The label has no parent yet: the layout that receives it later makes it a child of the widget
// that layout belongs to. A label that is never added to a layout would have no owner.
QLabel* named(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    return label;
}

// The button carries no text, so the tip doubles as the accessible name; without it a screen
// reader would have nothing to say.
QToolButton* iconButton(const QString& objectName, const QString& tip, Icons::Kind icon,
                        const QColor& color) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setProperty("role", QStringLiteral("icon"));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(Icons::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

// The delegate is built from the model, so _model has to stay declared before _delegate in the
// class, as members are initialised in that order. The model and the delegate are owned by the
// station directly, the other widgets by way of the layouts. The build methods run in the order
// the parts appear from top to bottom.
CartStation::CartStation(PosProvider& pos, QWidget* parent)
    : QFrame(parent), _pos(pos), _customerRow(new QPushButton),
      _customerAvatar(named(QStringLiteral("posCustomerAvatar"))),
      _customerName(named(QStringLiteral("posCustomerName"))),
      _customerPhone(named(QStringLiteral("posCustomerPhone"))),
      _heldButton(iconButton(QStringLiteral("posResumeHeld"), QStringLiteral("Resume held carts"),
                             Icons::Kind::History, AppTheme::status(AppTheme::Status::Amber))),
      _heldBadge(named(QStringLiteral("posHeldBadge"))),
      _clearButton(iconButton(QStringLiteral("posClearCart"), QStringLiteral("Clear Cart (F1)"),
                              Icons::Kind::Delete, AppTheme::status(AppTheme::Status::Red))),
      _billDate(named(QStringLiteral("posBillDate"))), _billDateTag(named(QStringLiteral("posBillDateTag"))),
      _nrxBanner(named(QStringLiteral("posNrxBanner"))), _lineStack(new QStackedWidget),
      _lines(new QListView), _model(new CartLinesModel(this)), _delegate(new CartLineDelegate(*_model, this)),
      _totals(new CartTotals(pos)), _hold(new QPushButton(QStringLiteral("Hold Cart"))),
      _pay(new QPushButton(QStringLiteral("Pay && Bill [F4]"))) {
    setObjectName(QStringLiteral("posCartStation"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);

    buildCustomerLine(layout);
    QToolButton* editDate = buildDateLine(layout);
    buildNrxBanner(layout);
    buildLineStack(layout);
    buildTotalsAndButtons(layout);

    connect(_customerRow, &QPushButton::clicked, this, &CartStation::customerRequested);
    connect(_heldButton, &QToolButton::clicked, this, &CartStation::heldCartsRequested);
    connect(_clearButton, &QToolButton::clicked, &_pos, &PosProvider::clearCart);
    connect(editDate, &QToolButton::clicked, this, &CartStation::billDateRequested);
    connect(_totals, &CartTotals::discountRequested, this, &CartStation::discountRequested);
    // The number comes from the count of held carts at the moment of the click: with two already
    // held, this one is named "Hold #3".
    connect(_hold, &QPushButton::clicked, this,
            [this] { _pos.holdCurrentCart(QStringLiteral("Hold #%1").arg(_pos.heldCarts().size() + 1)); });
    connect(_pay, &QPushButton::clicked, this, &CartStation::payRequested);
    // The delegate's signals go straight to the provider with their arguments unchanged, so their
    // signatures have to stay compatible with these slots.
    connect(_delegate, &CartLineDelegate::toggleUnitRequested, &_pos, &PosProvider::toggleItemUnit);
    connect(_delegate, &CartLineDelegate::quantityRequested, &_pos, &PosProvider::updateQuantity);
    connect(_delegate, &CartLineDelegate::removeRequested, &_pos, &PosProvider::removeItem);
    connect(&_pos, &PosProvider::changed, this, &CartStation::redraw);
    // The filter sees a key before the list does. Otherwise the list would take a letter such as U
    // for its own type-to-find search.
    _lines->installEventFilter(this);
    // Fills the widgets for the first time; until the provider next emits changed, nothing else
    // would.
    redraw();
}

// The customer row: tapping it opens the customer dialog. The held-carts and clear-cart buttons sit
// beside it.
void CartStation::buildCustomerLine(QVBoxLayout* layout) {
    auto* customerLine = new QHBoxLayout;
    _customerRow->setObjectName(QStringLiteral("posCustomerRow"));
    _customerRow->setAccessibleName(QStringLiteral("Select customer"));
    _customerRow->setAutoDefault(false);
    _customerRow->setFlat(true);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. This height is what makes room for the 36 pixel avatar and the two lines of text.
    _customerRow->setMinimumHeight(48);
    auto* rowLayout = new QHBoxLayout(_customerRow);
    rowLayout->setContentsMargins(4, 2, 4, 2);
    _customerAvatar->setFixedSize(36, 36);
    _customerAvatar->setAlignment(Qt::AlignCenter);
    rowLayout->addWidget(_customerAvatar);
    auto* names = new QVBoxLayout;
    _customerName->setFont(AppTheme::font(10, true));
    names->addWidget(_customerName);
    names->addWidget(_customerPhone);
    rowLayout->addLayout(names, 1);
    // The labels lie on top of the button. Letting the mouse through makes the whole row one click
    // target, with the button's own hover and pressed states.
    for (QLabel* label : {_customerAvatar, _customerName, _customerPhone})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    customerLine->addWidget(_customerRow, 1);
    _heldBadge->setAlignment(Qt::AlignCenter);
    _heldBadge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 0 5px; "
                       "font-weight: 700;")
            .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    customerLine->addWidget(_heldButton);
    customerLine->addWidget(_heldBadge);
    customerLine->addWidget(_clearButton);
    layout->addLayout(customerLine);
}

// The bill date, with the button that changes it (returned).
QToolButton* CartStation::buildDateLine(QVBoxLayout* layout) {
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(_billDate);
    dateLine->addWidget(_billDateTag);
    dateLine->addStretch(1);
    auto* editDate = iconButton(QStringLiteral("posEditBillDate"), QStringLiteral("Change Bill Date"),
                                Icons::Kind::Clock, AppTheme::lightTheme().secondary);
    dateLine->addWidget(editDate);
    layout->addLayout(dateLine);
    // The button is not kept in a member, so the constructor needs this pointer to connect its
    // click.
    return editDate;
}

// The controlled-drug banner.
void CartStation::buildNrxBanner(QVBoxLayout* layout) {
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    // A label without a buddy shows "&" as it is, so it is not doubled here as it is in the pay
    // button's text.
    _nrxBanner->setText(
        QStringLiteral("Controlled Drug in Cart: Doctor & Patient KYC required on checkout."));
    _nrxBanner->setWordWrap(true);
    // %1 occurs twice and both places get the same red, for the text and for the border; %2 is its
    // pale background.
    _nrxBanner->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 6px; "
                       "padding: 6px; font-weight: 600;")
            .arg(AppTheme::css(red), AppTheme::css(AppTheme::paleBackground(red))));
    layout->addWidget(_nrxBanner);
}

// The lines, or the empty cart's words.
void CartStation::buildLineStack(QVBoxLayout* layout) {
    _lines->setObjectName(QStringLiteral("posCartLines"));
    _lines->setAccessibleName(QStringLiteral("Cart lines"));
    _lines->setModel(_model);
    _lines->setItemDelegate(_delegate);
    // The view measures one row and uses that size for the rest, so the delegate must give all
    // lines the same height.
    _lines->setUniformItemSizes(true);
    _lines->setFrameShape(QFrame::NoFrame);
    _lines->setSpacing(2);
    _lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lines->setToolTip(
        QStringLiteral("+ / − change the quantity, U switches strip and loose tablet, Delete removes"));
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("posCartEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* ready = new QLabel(QStringLiteral("Counter Cart is Ready"));
    ready->setProperty("role", QStringLiteral("sectionTitle"));
    auto* hint = new QLabel(QStringLiteral("Click any medicine on the left to add items"));
    hint->setProperty("role", QStringLiteral("subtitle"));
    emptyLayout->addStretch(1);
    for (QLabel* label : {ready, hint}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    emptyLayout->addStretch(1);
    // The order of these two calls fixes the page numbers that redraw() uses: 0 for the empty
    // cart, 1 for the lines.
    _lineStack->addWidget(empty);
    _lineStack->addWidget(_lines);
    layout->addWidget(_lineStack, 1);
}

// The totals, then "Hold Cart" and "Pay & Bill".
void CartStation::buildTotalsAndButtons(QVBoxLayout* layout) {
    layout->addWidget(_totals);
    auto* buttons = new QHBoxLayout;
    _hold->setObjectName(QStringLiteral("posHoldCart"));
    _pay->setObjectName(QStringLiteral("posPay"));
    _pay->setProperty("role", QStringLiteral("primary"));
    _hold->setAccessibleName(QStringLiteral("Hold Cart"));
    // The button's text doubles the ampersand so that it is drawn and not taken as a shortcut
    // mark. The accessible name is read as plain text and needs just one.
    _pay->setAccessibleName(QStringLiteral("Pay & Bill [F4]"));
    for (QPushButton* button : {_hold, _pay}) {
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
    }
    // The stretch factors give "Pay & Bill" about twice the width of "Hold Cart": of 300 pixels,
    // roughly 200 and 100.
    buttons->addWidget(_hold, 1);
    buttons->addWidget(_pay, 2);
    layout->addLayout(buttons);
}

// Reads everything afresh and takes no hint of what changed, so it may be called at any time once
// the widgets exist. The one thing it carries over from the previous state is the current line of
// the list.
void CartStation::redraw() {
    const auto customer = _pos.selectedCustomer();
    const QString name = customer ? customer->name : _pos.customerName();
    _customerName->setText(name);
    _customerPhone->setText(_pos.customerPhone().isEmpty()
                                ? QStringLiteral("Tap to select patient / khata account")
                                : _pos.customerPhone());
    const QColor primary = AppTheme::lightTheme().primary;
    // The initial is shown for a selected customer only, so "asha" gives "A" on a filled circle. A
    // name that comes from customerName() without a selected customer leaves an empty outlined
    // circle.
    _customerAvatar->setText(customer ? name.left(1).toUpper() : QString());
    _customerAvatar->setStyleSheet(
        customer ? QStringLiteral("background: %1; color: white; border-radius: 18px; font-weight: 700;")
                       .arg(AppTheme::css(primary))
                 : QStringLiteral("background: transparent; border: 2px solid %1; border-radius: 18px;")
                       .arg(AppTheme::css(primary)));

    const int held = static_cast<int>(_pos.heldCarts().size());
    _heldButton->setVisible(held > 0);
    // The badge's number, for those who do not see it.
    _heldButton->setAccessibleDescription(
        counted(held, QStringLiteral("held cart"), QStringLiteral("held carts")));
    _heldBadge->setVisible(held > 0);
    _heldBadge->setText(QString::number(held));
    _clearButton->setVisible(!_pos.isEmpty());

    const QDateTime billDate = _pos.billDate();
    _billDate->setText(QStringLiteral("Bill Date: ") + Formatters::date(billDate));
    // Only the calendar dates are compared, so a bill dated 09:00 still reads "Today" at 18:00.
    const bool today = billDate.date() == Clock::now().date();
    _billDateTag->setText(today ? QStringLiteral("Today") : QStringLiteral("Backdated"));
    const QColor tag = AppTheme::status(today ? AppTheme::Status::Green : AppTheme::Status::Amber);
    _billDateTag->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px; "
                       "font-weight: 600;")
            .arg(AppTheme::css(tag), AppTheme::css(AppTheme::paleBackground(tag))));
    _nrxBanner->setVisible(_pos.hasNRXItems());

    // Has to be read before setItems(), because the model reset clears the list's current index.
    const int current = _lines->currentIndex().row();
    _model->setItems(_pos.items());
    _lineStack->setCurrentIndex(_pos.isEmpty() ? 0 : 1);
    // Keeps the keyboard on a nearby line. If the last of three lines (row 2) was removed,
    // clamp(2, 0, 1) picks row 1; with no current line, -1 becomes row 0. An empty model is left
    // out because the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (_model->rowCount() > 0)
        _lines->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1)));
    // The totals do not listen to the provider themselves; this call is what keeps them in step
    // with the lines.
    _totals->redraw();
    _hold->setEnabled(!_pos.isEmpty());
    _pay->setEnabled(!_pos.isEmpty());
}

// The limit itself still counts as roomy: a height of 559 is compact, 560 is not.
void CartStation::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    setCompact(height() < kCompactHeight);
}

// Resize events come in quick succession, so an unchanged mode returns at once and the layout work
// is done only when the height crosses the limit.
void CartStation::setCompact(bool compact) {
    if (compact == _compact)
        return;
    _compact = compact;
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        box->setSpacing(compact ? 3 : 8);
        box->setContentsMargins(compact ? QMargins(6, 4, 6, 4) : QMargins(12, 10, 12, 10));
    }
    _delegate->setCompact(compact);
    _totals->setCompact(compact);
    _customerRow->setMinimumHeight(compact ? 36 : 48);
    for (QPushButton* button : {_hold, _pay})
        button->setMinimumHeight(compact ? 30 : 40);
    // The row height depends on the delegate's mode, and the list does not notice that change by
    // itself, so it is told to lay out its rows again.
    _lines->doItemsLayout();
}

// Handled keys return true and stop here. Other keys, such as the arrows that move the current
// line, go on to the list.
bool CartStation::eventFilter(QObject* watched, QEvent* event) {
    // The keyboard's way to the stepper, the unit chip and the remove button of the current line.
    if (watched == _lines && event->type() == QEvent::KeyPress) {
        const int row = _lines->currentIndex().row();
        // The row is -1 when no line is current. The check also protects itemAt(), which requires
        // a valid row.
        if (row < 0 || row >= _model->rowCount())
            return QFrame::eventFilter(watched, event);
        // Copied as a number before the provider is called: a change there runs redraw(), which
        // replaces the model's items while this method is still active.
        const int quantity = _model->itemAt(row).quantity;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // On many keyboards "+" is Shift with the "=" key, so accepting both makes plus work
        // without Shift.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            _pos.updateQuantity(row, quantity + 1);
            return true;
        case Qt::Key_Minus:
            // The result is not limited here: a line with quantity 1 asks the provider for 0.
            _pos.updateQuantity(row, quantity - 1);
            return true;
        case Qt::Key_Delete:
            _pos.removeItem(row);
            return true;
        case Qt::Key_U:
            _pos.toggleItemUnit(row);
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
