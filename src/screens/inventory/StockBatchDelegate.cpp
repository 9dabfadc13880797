/*
 * Draws stock rows for item views by asking the StockBatchModel directly for its texts and pill
 * instead of going through data() and roles. paint() works from the right edge inwards: the
 * trailing text takes its width first, and the title, pill and subtitle share what is left. The
 * row height is fixed, so the two text lines are simply halves of the padded box.
 */
#include "StockBatchDelegate.h"

#include "StockBatchModel.h"

#include <QApplication>
#include <QPainter>

void StockBatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const StockBatchModel*>(index.model());
    // The cast fails for an index of another model, a proxy included, and the row then stays
    // blank. Leaving here, before save(), keeps the painter's state stack balanced.
    if (!model)
        return;
    const int row = index.row();
    painter->save();
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        QColor selected = palette.color(QPalette::Highlight);
        selected.setAlphaF(0.12f);
        painter->fillRect(option.rect, selected);
    }
    // A 56 pixel row leaves a box 44 high, so each of the two lines gets 22.
    const QRect box = option.rect.adjusted(12, 6, -12, -6);

    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    int right = box.right();
    const QString trailing = model->trailing(row);
    if (!trailing.isEmpty()) {
        const int width = boldMetrics.horizontalAdvance(trailing);
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(QRect(box.right() - width, box.top(), width, box.height()),
                          Qt::AlignRight | Qt::AlignVCenter, trailing);
        // Both text lines end 12 pixels before the trailing text; without one they run to the edge
        // of the box.
        right -= width + 12;
    }

    const int lineHeight = box.height() / 2;
    const QRect titleLine(box.left(), box.top(), right - box.left(), lineHeight);
    const StatusPill::Look pill = model->pill(row);
    const QSize pillSize = StatusPill::naturalSize(pill, option.font);
    // The pill and its 8 pixel gap are reserved before the title is shortened, so a long title
    // gives way to the pill. The clamp keeps the room from going negative in a very narrow row.
    const int titleRoom = qMax(0, titleLine.width() - pillSize.width() - 8);
    const QString title = boldMetrics.elidedText(model->title(row), Qt::ElideRight, titleRoom);
    const int titleWidth = boldMetrics.horizontalAdvance(title);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(titleLine.left(), titleLine.top(), titleWidth, titleLine.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    StatusPill::paint(*painter,
                      QRect(titleLine.left() + titleWidth + 8, titleLine.top(),
                            qMax(0, titleLine.right() - titleLine.left() - titleWidth - 8),
                            titleLine.height()),
                      pill, option.font);

    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.9);
    painter->setFont(small);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    const QRect subtitleLine(box.left(), box.top() + lineHeight, right - box.left(),
                             box.height() - lineHeight);
    painter->drawText(
        subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(model->subtitle(row), Qt::ElideRight, subtitleLine.width()));

    QColor divider = palette.color(QPalette::Text);
    divider.setAlphaF(0.08f);
    painter->setPen(divider);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize StockBatchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A view may ask before the option has a width; 400 stands in then.
    return {option.rect.width() > 0 ? option.rect.width() : 400, rowHeight};
}
