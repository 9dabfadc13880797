/*
 * Draws table cells with one or two lines of text, a selection tint and a small icon button, and
 * reports clicks on that button. The button is painted, not a real widget, so painting and hit
 * testing both take its place from buttonRect. Text is kept inside textCell and cut with an
 * ellipsis.
 */
#include "RowButtonDelegate.h"

#include "core/AppTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kButton = 32;
} // namespace

RowButtonDelegate::RowButtonDelegate(int actionColumn, QObject* parent)
    : QStyledItemDelegate(parent), _actionColumn(actionColumn) {}

// The button sits 8 pixels from the cell's left edge, centred in height. A cell at left 100, top 0
// and 48 high has its centre at 23, so the button starts at 108, 7.
QRect RowButtonDelegate::buttonRect(const QRect& cell) {
    return {cell.left() + 8, cell.center().y() - kButton / 2, kButton, kButton};
}

QSize RowButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight);
    // The action column needs only the button and its padding, 32 + 24 = 56; other columns get 24
    // added to their text's width.
    size.setWidth(index.column() == _actionColumn ? kButton + 24 : size.width() + 24);
    return size;
}

void RowButtonDelegate::paintSelection(QPainter& painter, const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_Selected) {
        QColor selected = option.palette.color(QPalette::Highlight);
        // The tint is mostly transparent, so what is already painted in the cell shows through.
        selected.setAlphaF(0.12f);
        painter.fillRect(option.rect, selected);
    }
}

QRect RowButtonDelegate::textCell(const QStyleOptionViewItem& option) {
    return option.rect.adjusted(8, 4, -8, -4);
}

// Leaves the painter with no pen, a changed brush and antialiasing on, so a caller that draws
// further must set its own.
void RowButtonDelegate::paintButton(QPainter& painter, const QStyleOptionViewItem& option, Icons::Kind icon,
                                    const QColor& color) {
    const QRect button = buttonRect(option.rect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::paleBackground(color));
    painter.drawRoundedRect(button, 8, 8);
    Icons::paint(painter, button.adjusted(7, 7, -7, -7), icon, color);
}

QFont RowButtonDelegate::secondLineFont(const QFont& cellFont) {
    QFont small = cellFont;
    small.setPointSizeF(cellFont.pointSizeF() * 0.9);
    return small;
}

void RowButtonDelegate::paintText(QPainter& painter, const QStyleOptionViewItem& option,
                                  Qt::Alignment alignment, const QFont& font, const QColor& color,
                                  const QString& text, const QString& second) {
    const QRect cell = textCell(option);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics metrics(font);
    if (second.isEmpty()) {
        painter.drawText(cell, alignment, metrics.elidedText(text, Qt::ElideRight, cell.width()));
        return;
    }
    // The lower half takes the remainder, so a text cell 41 high splits into 20 and 21 with no
    // gap.
    const QRect top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
    const QRect bottom(cell.left(), cell.top() + cell.height() / 2, cell.width(),
                       cell.height() - top.height());
    painter.drawText(top, alignment, metrics.elidedText(text, Qt::ElideRight, cell.width()));
    // Derived from the cell's font, not from the font passed in, so a bold first line does not
    // make the second bold.
    const QFont small = secondLineFont(option.font);
    painter.setFont(small);
    painter.setPen(option.palette.color(QPalette::PlaceholderText));
    painter.drawText(bottom, alignment, QFontMetrics(small).elidedText(second, Qt::ElideRight, cell.width()));
}

// Acts on a left release inside the painted button and consumes it. Everything else, including a
// release beside the button, goes to the base class.
bool RowButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.column() == _actionColumn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit buttonClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
