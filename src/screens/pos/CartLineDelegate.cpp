/*
 * Draws a cart line and turns clicks on its parts into signals, without changing the cart itself.
 * geometry() works out where the chip, stepper, total and remove button lie, and both paint() and
 * editorEvent() call it with the same row, font and compact flag, so the areas drawn are the areas
 * that react. The item is read from the model by row number each time, so no layout or item is
 * cached between calls.
 */
#include "CartLineDelegate.h"

#include "CartLinesModel.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The list stretches every row to its own width; asking for little keeps the rows inside it.
constexpr int kMinRowWidth = 120;

// Two text lines plus padding: a font height of 16 gives 46 pixels compact and 56 otherwise. The
// offsets in geometry() are tuned to the same two lines, so change them together.
int rowHeight(const QFont& font, bool compact) {
    return QFontMetrics(font).height() * 2 + (compact ? 14 : 24);
}

} // namespace

CartLineDelegate::CartLineDelegate(const CartLinesModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

// The empty text also switches the feature off: geometry() then leaves the chip rectangle empty,
// so nothing is drawn and no click can ask for a unit change.
QString CartLineDelegate::chipText(const CartItem& item) {
    if (item.medicine.packSize <= 1)
        return {};
    return item.isLooseTablet() ? QStringLiteral("Loose Tab")
                                : QStringLiteral("Strip (%1t)").arg(item.medicine.packSize);
}

QString CartLineDelegate::detailText(const CartItem& item) {
    return QStringLiteral("Batch: %1 • ₹%2/%3")
        .arg(item.batch.batchNumber, QString::number(item.unitPrice, 'f', 2), item.unit.toLower());
}

// Works from the right edge inwards, so the buttons line up from row to row whatever the name's
// length. The first line holds name, chip, total and remove button; the second holds details and
// stepper.
CartLineDelegate::Geometry CartLineDelegate::geometry(const QRect& row, const QFont& font,
                                                      const CartItem& item, bool compact) {
    const QFontMetrics metrics(font);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const int pad = compact ? 4 : 8;
    const QRect inner = row.adjusted(pad, pad / 2 + 2, -pad, -(pad / 2 + 2));
    const int line = metrics.height() + (compact ? 2 : 6);
    const int button = compact ? 20 : 24;
    Geometry g;
    // QRect::right() is the last column inside the rectangle, so the 1 is added to make the button
    // end exactly there.
    g.close = QRect(inner.right() - button + 1, inner.top(), button, button);
    // The width comes from a sample amount, not the item's own, which keeps the total column the
    // same on each line.
    const int totalWidth = boldMetrics.horizontalAdvance(QStringLiteral("₹00,000.00")) + 4;
    g.total = QRect(g.close.left() - 6 - totalWidth, inner.top(), totalWidth, line);
    const int secondTop = inner.top() + line + (compact ? 2 : 4);
    g.plus = QRect(inner.right() - button + 1, secondTop, button, button);
    // A fixed width keeps the minus button still while the number of digits changes under repeated
    // clicks.
    g.quantity = QRect(g.plus.left() - 40, secondTop, 40, button);
    g.minus = QRect(g.quantity.left() - button, secondTop, button, button);
    const QString chip = chipText(item);
    if (!chip.isEmpty()) {
        // The 40 taken off covers the chip's padding of 26, the gap of 8 before it and 6 before
        // the total. With the total at 300, the left edge at 8 and chip text of 60, the name gets
        // 192; a longer name puts the chip at 208, ending at 294. The lower limit of 40 keeps part
        // of the name on narrow rows.
        const int nameRoom =
            std::max(40, g.total.left() - inner.left() - metrics.horizontalAdvance(chip) - 40);
        const int nameWidth = std::min(boldMetrics.horizontalAdvance(item.medicine.name), nameRoom);
        g.chip = QRect(inner.left() + nameWidth + 8, inner.top(), metrics.horizontalAdvance(chip) + 26, line);
    }
    return g;
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {kMinRowWidth, rowHeight(option.font, _compact)};
}

void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const CartItem& item = _model.itemAt(index.row());
    const QPalette& palette = option.palette;
    const Geometry g = geometry(option.rect, option.font, item, _compact);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(QPen(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid), 1));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 8, 8);

    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    // Repeats the side padding of geometry(), so the two values must stay equal or name and chip
    // drift apart.
    const int left = option.rect.left() + (_compact ? 4 : 8);
    // The gap of 8 matches the one geometry() puts before the chip, so a name that fits gets its
    // exact bold width and is not elided.
    const int nameRight = g.chip.isEmpty() ? g.total.left() - 6 : g.chip.left() - 8;
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(left, g.total.top(), nameRight - left, g.total.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      boldMetrics.elidedText(item.medicine.name, Qt::ElideRight, nameRight - left));

    if (!g.chip.isEmpty()) {
        const QColor chipColor = item.isLooseTablet() ? AppTheme::status(AppTheme::Status::Amber)
                                                      : AppTheme::status(AppTheme::Status::Indigo);
        painter->setPen(QPen(chipColor, 1));
        painter->setBrush(AppTheme::paleBackground(chipColor));
        painter->drawRoundedRect(g.chip, 6, 6);
        painter->setFont(option.font);
        painter->setPen(chipColor);
        // The 18 pixels held back on the right are for the swap arrow drawn next.
        painter->drawText(g.chip.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, chipText(item));
        painter->drawText(g.chip.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("⇄"));
    }

    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(g.total, Qt::AlignRight | Qt::AlignVCenter, Formatters::currency(item.totalAmount()));
    // Only the icon is shrunk; the click area remains the full square.
    Icons::paint(*painter, g.close.adjusted(4, 4, -4, -4), Icons::Kind::Cancel,
                 palette.color(QPalette::PlaceholderText));

    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // Ends 6 pixels before the minus button, with the text elided to the same width.
    painter->drawText(
        QRect(left, g.minus.top(), g.minus.left() - left - 6, g.minus.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(option.font).elidedText(detailText(item), Qt::ElideRight, g.minus.left() - left - 6));

    painter->setPen(QPen(palette.color(QPalette::Mid), 1));
    painter->setBrush(palette.color(QPalette::AlternateBase));
    painter->drawRoundedRect(g.minus, 6, 6);
    painter->drawRoundedRect(g.plus, 6, 6);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(g.minus, Qt::AlignCenter, QStringLiteral("−"));
    painter->drawText(g.plus, Qt::AlignCenter, QStringLiteral("+"));
    painter->setFont(bold);
    painter->drawText(g.quantity, Qt::AlignCenter, QString::number(item.quantity));
    painter->restore();
}

// The view passes its mouse events here. Acting on the left button's release alone gives one
// request per click, and returning true marks the event as handled.
bool CartLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const int row = index.row();
    // A listener may change the cart while a signal is being delivered, so nothing reads `item`
    // after an emit; keep it that way when adding parts.
    const CartItem& item = _model.itemAt(row);
    const Geometry g = geometry(option.rect, option.font, item, _compact);
    const QPoint at = mouse->position().toPoint();
    if (g.chip.contains(at)) {
        emit toggleUnitRequested(row);
        return true;
    }
    if (g.minus.contains(at)) {
        // The new quantity is absolute and unchecked: at quantity 1 this asks for 0, and the
        // receiver decides what that means.
        emit quantityRequested(row, item.quantity - 1);
        return true;
    }
    if (g.plus.contains(at)) {
        emit quantityRequested(row, item.quantity + 1);
        return true;
    }
    if (g.close.contains(at)) {
        emit removeRequested(row);
        return true;
    }
    // A click elsewhere on the line is left unhandled by the delegate.
    return false;
}
