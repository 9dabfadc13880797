/*
 * Draws a batch as a rounded card, reading it from the model by row number instead of through data
 * roles. The bold batch number and expiry pill share the top line, the details sit below, and the
 * rate is centred over the full height at the right. sizeHint() and paint() each work from the
 * font height, so their paddings must be changed together.
 */
#include "BatchRowDelegate.h"

#include "BatchListModel.h"
#include "components/common/StatusPill.h"
#include "core/Formatters.h"

#include <QPainter>

namespace {

// The list stretches every row to its own width; asking for little keeps the rows inside it.
constexpr int kMinRowWidth = 120;

} // namespace

// The model is held by reference: it must outlive the delegate and be the one the view shows,
// since a proxy in between would renumber the rows.
BatchRowDelegate::BatchRowDelegate(const BatchListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

QString BatchRowDelegate::detailLine(const BatchModel& batch) {
    return QStringLiteral("Exp: %1 | MRP: ₹%2 | Stock: %3")
        .arg(batch.expiryDate, QString::number(batch.mrp, 'f', 1),
             Formatters::stock(batch.stockQuantity, batch.looseTablets));
}

QString BatchRowDelegate::rateText(const BatchModel& batch) {
    return QStringLiteral("₹") + QString::number(batch.saleRate, 'f', 1);
}

QSize BatchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A font height of 16 gives 56 pixels. The card's insets take 16 of them, leaving 40 for a
    // title line of 20, a small gap and a detail line of 16.
    return {kMinRowWidth, QFontMetrics(option.font).height() * 2 + 24};
}

void BatchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const BatchModel& batch = _model.batchAt(index.row());
    const QPalette& palette = option.palette;
    // The view reuses one painter for its rows, so pen, brush, font and hints are put back by
    // restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    // The inset leaves room for the 2-pixel selection border, which is drawn centred on the edge
    // of the box.
    const QRectF box = QRectF(option.rect).adjusted(2, 2, -2, -2);
    painter->setPen(
        QPen(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid), selected ? 2 : 1));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRoundedRect(box, 8, 8);

    const QRect inner = box.toRect().adjusted(10, 6, -10, -6);
    const QFontMetrics metrics(option.font);
    QFont bold = option.font;
    bold.setBold(true);
    const QString rate = rateText(batch);
    // Measured with the bold font it is drawn in; the regular font's narrower width could cut the
    // text off.
    const int rateWidth = QFontMetrics(bold).horizontalAdvance(rate);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(inner.right() - rateWidth, inner.top(), rateWidth, inner.height()),
                      Qt::AlignRight | Qt::AlignVCenter, rate);

    const QString title = QStringLiteral("Batch: ") + batch.batchNumber;
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
    const QRect titleBox(inner.left(), inner.top(), titleWidth, metrics.height() + 4);
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    const StatusPill::Look pill =
        StatusPill::expiryLook(batch.daysRemaining(), batch.isExpired(), batch.isUrgentExpiry());
    // Only the pill's natural width is used. Its height follows the title box, so both share one
    // centre line.
    const QSize pillSize = StatusPill::naturalSize(pill, option.font);
    StatusPill::paint(*painter,
                      QRect(titleBox.right() + 8, titleBox.top(), pillSize.width(), titleBox.height()), pill,
                      option.font);

    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // The rate's width is taken off so that long details stop before it instead of running
    // underneath.
    painter->drawText(
        QRect(inner.left(), titleBox.bottom() + 4, inner.width() - rateWidth - 8, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, detailLine(batch));
    painter->restore();
}
