/*
 * Turns expiry, stock and schedule values into a look and draws it. The look functions choose
 * text, colours and icon, the makers wrap that look in a new widget, and paint() draws it both for
 * the widget and for callers that only have a painter. naturalSize() and paint() repeat the same
 * paddings, so a change to one must be made in the other.
 */
#include "StatusPill.h"

#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace {

StatusPill::Look makeLook(QString text, AppTheme::Status status, Icons::Kind icon) {
    const QColor color = AppTheme::status(status);
    return {.text = std::move(text),
            .foreground = color,
            .background = AppTheme::paleBackground(color),
            .icon = icon};
}

// Bold at 85% of the base size but never under 7 pt: a 10 pt base gives 8.5, an 8 pt base gives 7
// rather than 6.8.
QFont pillFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(qMax(7.0, base.pointSizeF() * 0.85));
    return font;
}

} // namespace

// Either sign of expiry is enough: a negative day count reads as expired even when the flag is
// false. An expired batch with 0 days gives "EXPIRED", one with -3 gives "EXPIRED (3d ago)".
StatusPill::Look StatusPill::expiryLook(int daysRemaining, bool isExpired, bool isUrgentExpiry) {
    if (!isExpired && daysRemaining >= 0) {
        const QString text = QString::number(daysRemaining) + QStringLiteral("d Left");
        return isUrgentExpiry ? makeLook(text, AppTheme::Status::Red, Icons::Kind::Timer)
                              : makeLook(text, AppTheme::Status::Amber, Icons::Kind::Clock);
    }
    // qAbs of the smallest int overflows; a day count that large is no real batch, but stays readable.
    const QString text = daysRemaining >= 0
                             ? QStringLiteral("EXPIRED")
                             : QStringLiteral("EXPIRED (%1d ago)").arg(-static_cast<qint64>(daysRemaining));
    return makeLook(text, AppTheme::Status::Red, Icons::Kind::Danger);
}

StatusPill::Look StatusPill::stockLook(int minStockAlert, int currentStock, int looseTablets) {
    // Loose tablets alone keep an item out of this case: 0 whole units and 5 loose ones falls
    // through to the checks below.
    if (currentStock < 1 && looseTablets < 1)
        return makeLook(QStringLiteral("Out of Stock"), AppTheme::Status::Red, Icons::Kind::Cancel);
    const QString amount = Formatters::stock(currentStock, looseTablets);
    // The minimum itself still counts as low: with a minimum of 10, a stock of 10 is "Low" and 11
    // is "In Stock". Loose tablets show in the amount but do not count towards the minimum.
    if (currentStock > minStockAlert)
        return makeLook(amount + QStringLiteral(" In Stock"), AppTheme::Status::Green, Icons::Kind::Check);
    return makeLook(QStringLiteral("Low: ") + amount, AppTheme::Status::Amber, Icons::Kind::Warning);
}

// The match is exact and case-sensitive, so a differently spelled or empty type ends up as
// "General".
StatusPill::Look StatusPill::scheduleLook(const QString& scheduleType) {
    if (scheduleType == QLatin1String("Narcotic / NRX"))
        return makeLook(QStringLiteral("NRX"), AppTheme::Status::Red, Icons::Kind::ShieldFilled);
    if (scheduleType == QLatin1String("Schedule H1"))
        return makeLook(QStringLiteral("SCH H1"), AppTheme::Status::Amber, Icons::Kind::ShieldOutlined);
    if (scheduleType == QLatin1String("Schedule H"))
        return makeLook(QStringLiteral("SCH H"), AppTheme::Status::Blue, Icons::Kind::Dot);
    return makeLook(QStringLiteral("General"), AppTheme::Status::Grey, Icons::Kind::Dot);
}

StatusPill* StatusPill::expiry(int daysRemaining, bool isExpired, bool isUrgentExpiry, QWidget* parent) {
    return new StatusPill(expiryLook(daysRemaining, isExpired, isUrgentExpiry), parent);
}

StatusPill* StatusPill::stock(int minStockAlert, int currentStock, int looseTablets, QWidget* parent) {
    return new StatusPill(stockLook(minStockAlert, currentStock, looseTablets), parent);
}

StatusPill* StatusPill::schedule(const QString& scheduleType, QWidget* parent) {
    return new StatusPill(scheduleLook(scheduleType), parent);
}

StatusPill::StatusPill(Look look, QWidget* parent) : QWidget(parent), _look(std::move(look)) {
    setObjectName(QStringLiteral("statusPill"));
    setAccessibleName(_look.text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A new text can change the width, so the layout is told to ask for the size again before the
// repaint.
void StatusPill::setLook(Look look) {
    _look = std::move(look);
    setAccessibleName(_look.text);
    updateGeometry();
    update();
}

QSize StatusPill::naturalSize(const Look& look, const QFont& font) {
    const QFontMetrics metrics(pillFont(font));
    const int height = metrics.height() + 8;
    const int icon = metrics.height();
    // Padding, icon, gap, text, padding. With a font height of 14 and a text 50 wide this gives 10
    // + 14 + 4 + 50 + 10 = 88 by 22.
    return {10 + icon + 4 + metrics.horizontalAdvance(look.text) + 10, height};
}

void StatusPill::paint(QPainter& painter, const QRect& box, const Look& look, const QFont& font) {
    const QSize size = naturalSize(look, font);
    // In a cell 52 high a pill of 22 starts 15 below the top. A cell narrower than the pill
    // shortens it, and the clip below cuts what still sticks out.
    const QRect pill(box.left(), box.top() + (box.height() - size.height()) / 2,
                     qMin(size.width(), box.width()), size.height());
    painter.save();
    painter.setClipRect(box);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = look.foreground;
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(look.background);
    const double radius = pill.height() / 2.0;
    // The half-pixel inset puts the middle of the 1 px border on pixel centres, which keeps the
    // line sharp when antialiased.
    painter.drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QFont textFont = pillFont(font);
    const QFontMetrics metrics(textFont);
    const int iconSize = metrics.height();
    const QRect iconBox(pill.left() + 10, pill.top() + (pill.height() - iconSize) / 2, iconSize, iconSize);
    Icons::paint(painter, iconBox, look.icon, look.foreground);
    painter.setFont(textFont);
    painter.setPen(look.foreground);
    // QRect::right() is the last pixel inside the icon box, so adding 5 leaves the 4 px gap that
    // naturalSize() counts.
    painter.drawText(
        QRect(iconBox.right() + 5, pill.top(), pill.right() - iconBox.right() - 5, pill.height()),
        Qt::AlignLeft | Qt::AlignVCenter, look.text);
    painter.restore();
}

QSize StatusPill::sizeHint() const {
    return naturalSize(_look, font());
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), _look, font());
}
