/*
 * Paints account rows as cards from the model's role data, and handles clicks and tooltips for the
 * buttons drawn on them. The buttons are not widgets: buttonRect() computes where each one lies,
 * and painting, clicking and tooltips all use it, so what is drawn and what reacts stay aligned.
 * Painting places the avatar at the left, then works inwards from the right through buttons,
 * amount and ratio bar, each step returning the edge the next must respect. The title and the line
 * under it get the remaining space.
 */
#include "AccountRowDelegate.h"

#include "components/common/Icons.h"
#include "core/AppTheme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kRowHeight = 72;
// The sides of a card keep the full margin, top and bottom half of it each, so two neighbouring
// cards are also 6 pixels apart. A 72 pixel row thus holds a card 66 high.
constexpr int kMargin = 6;
constexpr int kButtonHeight = 30;
constexpr int kIconButtonWidth = 32;

// Measuring and drawing share this font; if they differed, texts would no longer fit their
// buttons.
QFont buttonFont() {
    return AppTheme::font(9.5, true);
}

int buttonWidth(const QVariantMap& button) {
    const QString text = button.value(QStringLiteral("text")).toString();
    if (text.isEmpty())
        return kIconButtonWidth;
    // The extra 24 pixels leave 12 on each side of the centred text.
    return QFontMetrics(buttonFont()).horizontalAdvance(text) + 24;
}

QVariantList buttonsOf(const QModelIndex& index) {
    return index.data(AccountRowDelegate::ButtonsRole).toList();
}

QColor colorOr(const QVariant& value, const QColor& fallback) {
    const QColor color = value.value<QColor>();
    // A role the model does not supply converts to an invalid colour, so missing data and an unset
    // colour both end in the fallback.
    return color.isValid() ? color : fallback;
}

// The avatar at the left: an icon or a letter on a pale disc. Returns where the texts may start.
int paintAccountAvatar(QPainter* painter, const QModelIndex& index, const QRect& card,
                       const AppTheme::Colors& theme) {
    int left = card.left() + 12;
    const QString letter = index.data(AccountRowDelegate::LetterRole).toString();
    const QVariant icon = index.data(AccountRowDelegate::IconRole);
    // An icon wins over a letter when both are given. With neither, no space is reserved and the
    // texts start where the disc would have been.
    if (!letter.isEmpty() || icon.isValid()) {
        const QRect avatar(left, card.center().y() - 19, 38, 38);
        const QColor color = colorOr(index.data(AccountRowDelegate::AvatarColorRole), theme.primary);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(color));
        painter->drawEllipse(avatar);
        if (icon.isValid()) {
            Icons::paint(*painter, QRectF(avatar).adjusted(9, 9, -9, -9),
                         static_cast<Icons::Kind>(icon.toInt()), color);
        } else {
            painter->setPen(color);
            painter->setFont(AppTheme::font(13, true));
            painter->drawText(avatar, Qt::AlignCenter, letter);
        }
        // QRect::right() is the last pixel inside: a disc starting at 18 ends at 55, and the texts
        // start at 67.
        left = avatar.right() + 12;
    }
    return left;
}

// The buttons at the right. Returns the right edge left of them for the amount.
int paintAccountButtons(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QRect& card, const AppTheme::Colors& theme) {
    const QPalette& palette = option.palette;
    const QVariantList buttons = buttonsOf(index);
    int rightEdge = card.right() - 12;
    for (int i = 0; i < buttons.size(); ++i) {
        const QVariantMap shown = buttons[i].toMap();
        const QRect rect = AccountRowDelegate::buttonRect(option.rect, index, i);
        // The minimum ends up at the leftmost button, whatever the order of the loop. With no
        // buttons the amount reaches to 12 pixels from the card's edge.
        rightEdge = std::min(rightEdge, rect.left() - 12);
        const bool enabled = shown.value(QStringLiteral("enabled")).toBool();
        const QString text = shown.value(QStringLiteral("text")).toString();
        const QColor accent = enabled ? theme.primary : theme.mutedText;
        // A button without text gets neither outline nor fill, so the rectangle below draws
        // nothing for it and only its icon shows.
        painter->setPen(text.isEmpty() ? Qt::NoPen : QPen(accent));
        painter->setBrush(text.isEmpty() ? Qt::NoBrush
                                         : QBrush(enabled ? AppTheme::paleBackground(accent)
                                                          : palette.color(QPalette::Window)));
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        if (text.isEmpty()) {
            const int kind = shown.value(QStringLiteral("icon")).toInt();
            // Red marks deletion only while the button can be pressed; a disabled one is muted
            // like the others.
            const QColor iconColor = kind == static_cast<int>(Icons::Kind::Delete) && enabled
                                         ? AppTheme::status(AppTheme::Status::Red)
                                         : accent;
            Icons::paint(*painter, QRectF(rect).adjusted(7, 6, -7, -6), static_cast<Icons::Kind>(kind),
                         iconColor);
        } else {
            painter->setPen(accent);
            painter->setFont(buttonFont());
            painter->drawText(rect, Qt::AlignCenter, text);
        }
    }
    return rightEdge;
}

// The amount with its caption under it, ending at rightEdge. Returns the box they take.
QRect paintAccountAmount(QPainter* painter, const QModelIndex& index, const QRect& card, int rightEdge,
                         const QPalette& palette, const AppTheme::Colors& theme) {
    const QString amount = index.data(AccountRowDelegate::AmountRole).toString();
    const QString caption = index.data(AccountRowDelegate::CaptionRole).toString();
    const QFontMetrics amountMetrics(AppTheme::font(12, true));
    const QFontMetrics captionMetrics(AppTheme::font(8.5));
    // The wider of the two lines sets the width, because both are right-aligned in the same box,
    // and the ratio bar or texts end left of it.
    const int amountWidth =
        std::max(amountMetrics.horizontalAdvance(amount), captionMetrics.horizontalAdvance(caption)) + 4;
    const QRect amountBox(rightEdge - amountWidth, card.top() + 8, amountWidth, card.height() - 16);
    painter->setFont(AppTheme::font(12, true));
    painter->setPen(colorOr(index.data(AccountRowDelegate::AmountColorRole), palette.color(QPalette::Text)));
    // The box of a 66 pixel card is 50 high. The amount sits at the bottom of the upper 25 pixels
    // and the caption starts 27 down, which keeps the pair close together around the middle.
    painter->drawText(amountBox.adjusted(0, 0, 0, -amountBox.height() / 2), Qt::AlignRight | Qt::AlignBottom,
                      amount);
    painter->setFont(AppTheme::font(8.5));
    painter->setPen(theme.mutedText);
    painter->drawText(amountBox.adjusted(0, amountBox.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop,
                      caption);
    return amountBox;
}

// The ratio bar sits between the texts and the amount on wide rows. Returns where the texts must end.
int paintAccountRatio(QPainter* painter, const QModelIndex& index, const QRect& card, bool wide,
                      int textRight, const AppTheme::Colors& theme) {
    const QVariant ratio = index.data(AccountRowDelegate::RatioRole);
    // When the row is narrow or has no ratio, the incoming edge is returned unchanged and the
    // texts take the space of the bar.
    if (wide && ratio.isValid()) {
        const QRect bar(textRight - 150, card.top() + 14, 150, card.height() - 28);
        const QColor color = colorOr(index.data(AccountRowDelegate::RatioColorRole), theme.primary);
        painter->setFont(AppTheme::font(8.5));
        painter->setPen(color);
        painter->drawText(bar.adjusted(0, 0, 0, -bar.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(AccountRowDelegate::RatioCaptionRole).toString());
        const QRectF track(bar.left(), bar.center().y() + 6, bar.width(), 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.border);
        painter->drawRoundedRect(track, 3, 3);
        painter->setBrush(color);
        // A ratio of 0.5 fills 75 of the 150 pixels. Clamping keeps a value such as 1.4 from
        // running past the track, and a negative one from giving a negative width.
        painter->drawRoundedRect(QRectF(track.left(), track.top(),
                                        track.width() * std::clamp(ratio.toDouble(), 0.0, 1.0),
                                        track.height()),
                                 3, 3);
        textRight = bar.left() - 12;
    }
    return textRight;
}

// Title with its chip, and the line under it, between left and textRight.
void paintAccountTexts(QPainter* painter, const QModelIndex& index, const QRect& card, bool wide, int left,
                       int textRight, const QPalette& palette, const AppTheme::Colors& theme) {
    // Buttons and amount can use up nearly the whole card; the texts still get 40 pixels then,
    // even if they overlap what stands to their right.
    const QRect texts(left, card.top() + 8, std::max(40, textRight - left), card.height() - 16);
    const QString chip =
        index.data(wide ? AccountRowDelegate::ChipRole : AccountRowDelegate::NarrowChipRole).toString();
    const QFontMetrics chipMetrics(AppTheme::font(7.5, true));
    const int chipWidth = chip.isEmpty() ? 0 : chipMetrics.horizontalAdvance(chip) + 14;
    // The title gives up the chip's width plus an 8 pixel gap: a chip 44 wide makes it 52 shorter.
    // The line below keeps the full width.
    const QRect titleBox = texts.adjusted(0, 0, -(chipWidth ? chipWidth + 8 : 0), -texts.height() / 2);
    painter->setFont(AppTheme::font(11, true));
    painter->setPen(palette.color(QPalette::Text));
    const QString title = QFontMetrics(painter->font())
                              .elidedText(index.data(AccountRowDelegate::TitleRole).toString(),
                                          Qt::ElideRight, titleBox.width());
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, title);
    if (!chip.isEmpty()) {
        // The chip follows the shortened title directly instead of sitting at the end of the box.
        // The width has to be taken here, while the painter still holds the title font.
        const int titleWidth = QFontMetrics(painter->font()).horizontalAdvance(title);
        // Starting 17 above the last pixel row with a height of 18, the chip ends level with the
        // title box.
        const QRect chipBox(titleBox.left() + titleWidth + 8, titleBox.bottom() - 17, chipWidth, 18);
        const QColor chipColor =
            colorOr(index.data(AccountRowDelegate::ChipColorRole), AppTheme::status(AppTheme::Status::Red));
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(chipColor));
        painter->drawRoundedRect(chipBox, 9, 9);
        painter->setPen(chipColor);
        painter->setFont(AppTheme::font(7.5, true));
        painter->drawText(chipBox, Qt::AlignCenter, chip);
    }
    QString line =
        index.data(wide ? AccountRowDelegate::SubtitleRole : AccountRowDelegate::NarrowSubtitleRole)
            .toString();
    // A narrow row without a line of its own falls back to the wide one. The chip has no such
    // fallback, so an empty narrow chip means none is shown.
    if (line.isEmpty())
        line = index.data(AccountRowDelegate::SubtitleRole).toString();
    painter->setFont(AppTheme::font(9));
    painter->setPen(theme.mutedText);
    const QRect lineBox = texts.adjusted(0, texts.height() / 2 + 3, 0, 0);
    painter->drawText(lineBox, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(painter->font()).elidedText(line, Qt::ElideRight, lineBox.width()));
}

} // namespace

// Packs a button into a map so that it can travel through a model role as a QVariant. The keys
// must match those read when painting, measuring and handling events. Without a tip, the text
// serves as the tooltip.
QVariant AccountRowDelegate::button(const QString& text, bool enabled, int icon, const QString& tip) {
    return QVariantMap{{QStringLiteral("text"), text},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("tip"), tip.isEmpty() ? text : tip}};
}

QSize AccountRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The height does not depend on the content, which lets views treat all rows as equally tall.
    return {200, kRowHeight};
}

QRect AccountRowDelegate::buttonRect(const QRect& row, const QModelIndex& index, int which) {
    const QVariantList buttons = buttonsOf(index);
    // An empty rectangle contains no point, so a wrong number can never be hit.
    if (which < 0 || which >= buttons.size())
        return {};
    const QRect inner = row.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    int right = inner.right() - 12;
    // The last button is placed at the right end and the earlier ones to its left, so widths are
    // summed from the end until the wanted one is reached. In a row 700 wide at x 0, the inner
    // right edge is 693 and the last button ends at 681; an icon button 32 wide covers 650 to 681,
    // and the one before it ends at 643, leaving 6 pixels between.
    for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; --i) {
        const int width = buttonWidth(buttons[i].toMap());
        const QRect rect(right - width + 1, inner.center().y() - kButtonHeight / 2, width, kButtonHeight);
        if (i == which)
            return rect;
        right -= width + 6;
    }
    return {};
}

void AccountRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const AppTheme::Colors& theme = AppTheme::lightTheme();
    const QPalette& palette = option.palette;
    const bool wide = option.rect.width() >= kWideRowWidth;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card.
    const QRect card = option.rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    const QColor border = colorOr(index.data(BorderColorRole), theme.border);
    // Keyboard focus shows only as a thicker border, while selection changes the fill.
    painter->setPen(QPen(border, (option.state & QStyle::State_HasFocus) ? 2 : 1));
    painter->setBrush((option.state & QStyle::State_Selected) ? theme.selection
                                                              : palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int left = paintAccountAvatar(painter, index, card, theme);
    const int rightEdge = paintAccountButtons(painter, option, index, card, theme);
    // The order matters from here on: the amount needs the edge left by the buttons, the ratio bar
    // the edge left by the amount, and the texts come last because they take what remains.
    const QRect amountBox = paintAccountAmount(painter, index, card, rightEdge, palette, theme);
    const int textRight = paintAccountRatio(painter, index, card, wide, amountBox.left() - 12, theme);
    paintAccountTexts(painter, index, card, wide, left, textRight, palette, theme);
    painter->restore();
}

bool AccountRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QVariantList buttons = buttonsOf(index);
        for (int i = 0; i < buttons.size(); ++i) {
            // option.rect is the row as it was painted, in the same coordinates as the mouse
            // position, so the button areas match the drawing.
            if (buttonRect(option.rect, index, i).contains(mouse->position().toPoint())) {
                // A disabled button still consumes the release but sends no signal. After the
                // signal the method returns at once, so the index is not used again should a
                // receiver have changed the model.
                if (buttons[i].toMap().value(QStringLiteral("enabled")).toBool())
                    emit buttonClicked(index, i);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool AccountRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip) {
        const QVariantList buttons = buttonsOf(index);
        for (int i = 0; i < buttons.size(); ++i) {
            // Disabled buttons show their tips as well. The hit test uses the position within the
            // view, while the tooltip is placed by the global one.
            if (buttonRect(option.rect, index, i).contains(event->pos())) {
                QToolTip::showText(event->globalPos(),
                                   buttons[i].toMap().value(QStringLiteral("tip")).toString(), view);
                return true;
            }
        }
    }
    // Away from the buttons the base class decides, so a tooltip supplied by the model itself
    // still works.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
