/*
 * Shows the cart's item count and total beside a checkout button. Its content comes from the
 * provider: redraw() reads it again on each change signal and whenever setActive() is called. The
 * button only emits payRequested, leaving the payment steps to whoever listens.
 */
#include "MobileCartBar.h"

#include "core/AppTheme.h"
#include "core/Counted.h"
#include "core/Formatters.h"
#include "providers/PosProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MobileCartBar::MobileCartBar(PosProvider& pos, QWidget* parent)
    : QFrame(parent), _pos(pos), _count(new QLabel), _total(new QLabel) {
    setObjectName(QStringLiteral("posMobileCartBar"));
    // QLabel is itself a QFrame, so without the object name in the selector the background and
    // rounded corners would apply to the labels too.
    setStyleSheet(QStringLiteral("QFrame#posMobileCartBar { background: %1; border-radius: 12px; } "
                                 "QFrame#posMobileCartBar QLabel { color: white; }")
                      .arg(AppTheme::css(AppTheme::lightTheme().primary)));
    auto* layout = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    _count->setObjectName(QStringLiteral("posMobileCount"));
    _total->setObjectName(QStringLiteral("posMobileTotal"));
    _total->setFont(AppTheme::font(14, true));
    texts->addWidget(_count);
    texts->addWidget(_total);
    layout->addLayout(texts, 1);
    auto* checkout = new QPushButton(QStringLiteral("Checkout Cart"));
    checkout->setObjectName(QStringLiteral("posMobileCheckout"));
    checkout->setAccessibleName(checkout->text());
    checkout->setAutoDefault(false);
    checkout->setMinimumHeight(38);
    layout->addWidget(checkout);
    connect(checkout, &QPushButton::clicked, this, &MobileCartBar::payRequested);
    connect(&_pos, &PosProvider::changed, this, &MobileCartBar::redraw);
    // _active is still false here, so this first call also keeps the bar hidden until
    // setActive(true).
    redraw();
}

void MobileCartBar::setActive(bool active) {
    _active = active;
    redraw();
}

void MobileCartBar::redraw() {
    _count->setText(counted(_pos.totalItemCount(), QStringLiteral("Item"), QStringLiteral("Items")) +
                    QStringLiteral(" in Cart"));
    _total->setText(Formatters::currency(_pos.grandTotal()));
    // Both conditions must hold: three items in the wide layout, or an empty cart in the narrow
    // one, leave the bar hidden.
    setVisible(_active && !_pos.isEmpty());
}
