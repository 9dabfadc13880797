/*
 * Lays the bill's amounts out in a grid of three columns and fills them from the PosProvider.
 * Nothing here listens for cart changes, so the owner has to call redraw() after each one. A click
 * on the discount chip is only passed on as discountRequested; the new percentage shows up at the
 * next redraw().
 */
#include "CartTotals.h"

#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "providers/PosProvider.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Right alignment lines the amounts up at their last digits, whatever their length.
QLabel* value(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CartTotals::CartTotals(PosProvider& pos, QWidget* parent)
    : QFrame(parent), _pos(pos), _subtotal(value(QStringLiteral("posSubtotal"))),
      _discountChip(new QPushButton), _discount(value(QStringLiteral("posDiscount"))),
      _tax(value(QStringLiteral("posTax"))), _netPayable(value(QStringLiteral("posNetPayable"))) {
    setObjectName(QStringLiteral("posTotals"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Subtotal")), 0, 0);
    grid->addWidget(_subtotal, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Discount")), 1, 0);
    _discountChip->setObjectName(QStringLiteral("posDiscountChip"));
    _discountChip->setProperty("role", QStringLiteral("link"));
    _discountChip->setAutoDefault(false);
    _discountChip->setToolTip(QStringLiteral("Set Bill Discount %"));
    grid->addWidget(_discountChip, 1, 1, Qt::AlignLeft);
    grid->addWidget(_discount, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tax (GST)")), 2, 0);
    grid->addWidget(_tax, 2, 2);
    // The middle column takes the spare width, which keeps the captions at the left edge and the
    // amounts at the right.
    grid->setColumnStretch(1, 1);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("posNetPanel"));
    const QColor primary = AppTheme::lightTheme().primary;
    // The rules name the panel because QLabel is itself a QFrame: a bare QFrame rule would give
    // each label inside its own rounded background.
    panel->setStyleSheet(QStringLiteral("QFrame#posNetPanel { background: %1; border-radius: 10px; } "
                                        "QFrame#posNetPanel QLabel { color: white; }")
                             .arg(AppTheme::css(primary)));
    auto* panelLayout = new QGridLayout(panel);
    auto* net = new QLabel(QStringLiteral("NET PAYABLE"));
    net->setFont(AppTheme::font(10, true));
    panelLayout->addWidget(net, 0, 0);
    panelLayout->addWidget(new QLabel(QStringLiteral("Incl. of all taxes")), 1, 0);
    _netPayable->setFont(AppTheme::font(18, true));
    // Spans both rows, so the amount stands beside the two captions.
    panelLayout->addWidget(_netPayable, 0, 1, 2, 1);
    grid->addWidget(panel, 3, 0, 1, 3);

    connect(_discountChip, &QPushButton::clicked, this, &CartTotals::discountRequested);
    redraw();
}

void CartTotals::redraw() {
    _subtotal->setText(Formatters::currency(_pos.subtotal()));
    // Rounded to a whole number for display only: 12.6 shows as "13% Edit", while the amounts
    // below come from the provider.
    const QString chip = QString::number(_pos.overallDiscountPercent(), 'f', 0) + QStringLiteral("% Edit");
    _discountChip->setText(chip);
    _discountChip->setAccessibleName(chip);
    // One figure covers both kinds of discount: 20 on the items and 30 on the whole bill show as
    // minus 50.
    _discount->setText(QStringLiteral("-") +
                       Formatters::currency(_pos.itemDiscounts() + _pos.overallDiscountAmount()));
    _tax->setText(Formatters::currency(_pos.taxAmount()));
    _netPayable->setText(Formatters::currency(_pos.grandTotal()));
}

// Changes only the net amount's font and the row spacing; the texts stay, so no redraw() is
// needed.
void CartTotals::setCompact(bool compact) {
    _netPayable->setFont(AppTheme::font(compact ? 14 : 18, true));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->setVerticalSpacing(compact ? 2 : 6);
}
