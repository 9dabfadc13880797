/*
 * Measures and paints chat bubbles. layout works out the rectangles of one message from its text,
 * its sender and the width of the view; sizeHint takes the height from it and paint the
 * rectangles, so a row is as tall as what gets drawn in it. Since the width comes from the
 * viewport, row heights have to be measured again when the view is resized.
 */
#include "SupportBubbleDelegate.h"

#include "SupportChatModel.h"
#include "core/AppTheme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int margin = 12;
constexpr int avatarSize = 28;
constexpr int padX = 12;
constexpr int padY = 8;
constexpr int gap = 6;

QFont timeFont(const QFont& base) {
    QFont font = base;
    // The base font must be sized in points; one sized in pixels reports a point size of -1.
    font.setPointSizeF(base.pointSizeF() * 0.8);
    return font;
}

} // namespace

SupportBubbleDelegate::SupportBubbleDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), _view(view) {}

SupportBubbleDelegate::Geometry SupportBubbleDelegate::layout(const QStyleOptionViewItem& option,
                                                              const QModelIndex& index, int top) const {
    const bool own = index.data(SupportChatModel::FromPharmacyRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = qMax(200, _view->viewport()->width());
    // At most three quarters of the view, up to 560: a width of 600 gives 450 for an own bubble
    // and 450 - 34 = 416 for support's, which gives up the room of the avatar and its gap.
    const int maxBubble = qMin(560, width * 3 / 4) - (own ? 0 : avatarSize + gap);
    const QFontMetrics metrics(option.font);
    // A space takes the place of an empty text so that the bubble still gets the height of one
    // line.
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    const QRect room(0, 0, maxBubble - 2 * padX, 1 << 20);
    int flags = Qt::TextWordWrap;
    QRect textRect = metrics.boundingRect(room, flags, shown);
    if (textRect.width() > room.width()) { // a word longer than a line breaks where it must
        flags = Qt::TextWrapAnywhere;
        textRect = metrics.boundingRect(room, flags, shown);
    }
    const QFontMetrics timeMetrics(timeFont(option.font));
    const int bubbleWidth = textRect.width() + 2 * padX;
    const int bubbleHeight = textRect.height() + 2 * padY;

    Geometry geometry;
    // Painting must wrap with the flags used for measuring, or the text might not fit its bubble.
    geometry.flags = flags;
    int left = own ? width - margin - bubbleWidth : margin + avatarSize + gap;
    if (!own)
        geometry.avatar = QRect(margin, top + 6, avatarSize, avatarSize);
    geometry.bubble = QRect(left, top + 6, bubbleWidth, bubbleHeight);
    geometry.text = geometry.bubble.adjusted(padX, padY, -padX, -padY);
    const int timeWidth = timeMetrics.horizontalAdvance(QStringLiteral("00:00")) + 4;
    // QRect::right() is the last pixel inside, hence the + 1 that lines up the right edges of time
    // and bubble.
    geometry.time = QRect(own ? geometry.bubble.right() - timeWidth + 1 : geometry.bubble.left(),
                          geometry.bubble.bottom() + 3, timeWidth, timeMetrics.height());
    geometry.height = 6 + bubbleHeight + 3 + timeMetrics.height() + 6;
    return geometry;
}

QSize SupportBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height does not depend on where the row starts, so 0 serves as top.
    return {qMax(200, _view->viewport()->width()), layout(option, index, 0).height};
}

void SupportBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const AppTheme::Colors& theme = AppTheme::lightTheme();
    const bool own = index.data(SupportChatModel::FromPharmacyRole).toBool();
    const Geometry geometry = layout(option, index, option.rect.top());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (own) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.primary);
    } else {
        painter->setPen(theme.border);
        painter->setBrush(QColor(0xF1, 0xF5, 0xF9));
        painter->drawEllipse(geometry.avatar);
        painter->setFont(option.font);
        painter->drawText(geometry.avatar, Qt::AlignCenter, QString::fromUtf8("\xF0\x9F\x91\x91")); // 👑
        // White is for the bubble drawn next; the border pen set above stays in use for it.
        painter->setBrush(Qt::white);
    }
    painter->drawRoundedRect(geometry.bubble, 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.secondary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(geometry.bubble.adjusted(-2, -2, 2, 2), 13, 13);
    }
    painter->setFont(option.font);
    painter->setPen(own ? QColor(Qt::white) : theme.text);
    painter->drawText(geometry.text, geometry.flags, index.data(Qt::DisplayRole).toString());
    painter->setFont(timeFont(option.font));
    painter->setPen(theme.mutedText);
    painter->drawText(geometry.time, own ? Qt::AlignRight : Qt::AlignLeft,
                      index.data(SupportChatModel::TimeRole).toString());
    painter->restore();
}
