/*
 * Paints one customer per row and sizes the rows from the font. It fetches the customer from the
 * model by row number and not through the index's data, so the list must show that same model
 * directly, without a sorting or filtering proxy between them.
 */
#include "CustomerRowDelegate.h"

#include "CustomerListModel.h"
#include "core/AppTheme.h"

#include <QPainter>

namespace {

// The list stretches every row to its own width; asking for little keeps the rows inside it.
constexpr int kMinRowWidth = 120;

} // namespace

CustomerRowDelegate::CustomerRowDelegate(const CustomerListModel& model, QString currentCustomerId,
                                         QObject* parent)
    : QStyledItemDelegate(parent), _model(model), _currentId(std::move(currentCustomerId)) {}

QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Two lines of text plus 18 pixels: a font height of 16 gives 50. paint() takes 6 pixels off
    // the top and the bottom, which leaves 6 between the lines.
    return {kMinRowWidth, QFontMetrics(option.font).height() * 2 + 18};
}

void CustomerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const CustomerModel& customer = _model.customerAt(index.row());
    const QPalette& palette = option.palette;
    const bool owes = customer.hasDues();
    const bool current = customer.id == _currentId;
    // The view uses one painter for all rows, so the pen, brush and font set here must be restored
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The bill's customer keeps its own colour even when the row is also selected.
    if (current || (option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, current ? AppTheme::lightTheme().selection
                                               : palette.color(QPalette::AlternateBase));

    // A row 50 pixels high gives a circle of 36, with 7 above and below.
    const int side = option.rect.height() - 14;
    const QRect avatar(option.rect.left() + 8, option.rect.top() + 7, side, side);
    const QColor avatarColor =
        owes ? AppTheme::status(AppTheme::Status::Amber) : AppTheme::lightTheme().primary;
    painter->setPen(Qt::NoPen);
    painter->setBrush(avatarColor);
    painter->drawEllipse(avatar);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(Qt::white);
    painter->drawText(avatar, Qt::AlignCenter, customer.name.left(1).toUpper());

    // The text starts 10 pixels right of the circle: with a 36 pixel avatar the circle ends at 8 +
    // 36 = 44 and the text begins at 36 + 18 = 54.
    const QRect text = option.rect.adjusted(avatar.width() + 18, 6, -8, -6);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, customer.name);
    painter->setFont(option.font);
    painter->setPen(owes ? AppTheme::status(AppTheme::Status::Red)
                         : palette.color(QPalette::PlaceholderText));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, CustomerListModel::detailText(customer));
    painter->restore();
}
