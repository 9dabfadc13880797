/*
 * Draws a customer row by hand, straight from the CustomerModel that CustomerDirectoryModel holds
 * for the index, without going through data() roles. Painting runs from the outside in: background
 * and separator, avatar at the left, chevron and amounts at the right, then name and details in
 * the width left between them. The balance, limit and detail strings are measured or elided with
 * the font that draws them, so the columns follow the text. Colours depend on whether the customer
 * owes money.
 */
#include "CustomerDirectoryDelegate.h"

#include "CustomerDirectoryModel.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QPainter>
#include <algorithm>

QSize CustomerDirectoryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The view stretches rows to its width; asking for little keeps them inside it.
    return {120, rowHeight};
}

void CustomerDirectoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // An index from another model, such as a proxy placed in between, fails this cast and leaves
    // the row blank. The return comes before save(), so painter states stay balanced.
    const auto* model = qobject_cast<const CustomerDirectoryModel*>(index.model());
    if (!model)
        return;
    const CustomerModel& customer = model->customerAt(index.row());
    const bool owes = customer.hasDues();
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    const QColor green = AppTheme::status(AppTheme::Status::Green);
    const QPalette& palette = option.palette;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        painter->fillRect(option.rect, AppTheme::lightTheme().selection);
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    // In a 64 pixel row starting at y 0, the content spans y 8 to 55 with its centre at 31, so the
    // 40 pixel avatar starts at y 11.
    const QRect row = option.rect.adjusted(12, 8, -12, -8);
    const QRect avatar(row.left(), row.center().y() - 20, 40, 40);
    const QColor avatarColor = owes ? red : AppTheme::lightTheme().primary;
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::paleBackground(avatarColor));
    painter->drawEllipse(avatar);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(avatarColor);
    painter->drawText(avatar, Qt::AlignCenter, CustomerDirectoryModel::avatarLetter(customer));

    // Right-hand side first, so the name and details know how much room is left.
    const QRect chevron(row.right() - 14, row.center().y() - 7, 14, 14);
    Icons::paint(*painter, chevron, Icons::Kind::Chevron, palette.color(QPalette::PlaceholderText));
    const QString balance = Formatters::currency(customer.outstandingBalance);
    const QString limit = CustomerDirectoryModel::limitText(customer);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);
    // The wider of the two lines sets the column, so both fit when right-aligned to the same edge.
    const int amountWidth =
        std::max(boldMetrics.horizontalAdvance(balance), metrics.horizontalAdvance(limit));
    const QRect amounts(chevron.left() - 12 - amountWidth, row.top(), amountWidth, row.height());
    painter->setFont(bold);
    painter->setPen(owes ? red : green);
    painter->drawText(amounts, Qt::AlignRight | Qt::AlignTop, balance);
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(amounts, Qt::AlignRight | Qt::AlignBottom, limit);

    // The 24 is a 12 pixel gap on each side. With the avatar ending at x 51 and the amounts
    // starting at 271, the text starts at 63 and is 196 wide, ending at 258.
    const QRect text(avatar.right() + 12, row.top(), amounts.left() - avatar.right() - 24, row.height());
    const bool hasNotes = !customer.notes.value_or(QString()).trimmed().isEmpty();
    // Room for a 6 pixel gap and the 16 pixel mark, taken from the name before eliding, so a long
    // name cannot push the mark into the amounts.
    const int markRoom = hasNotes ? 22 : 0;
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    const QString name = boldMetrics.elidedText(customer.name, Qt::ElideRight, text.width() - markRoom);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, name);
    if (hasNotes) {
        const int x = text.left() + boldMetrics.horizontalAdvance(name) + 6;
        Icons::paint(*painter, QRectF(x, text.top() + 1, 16, 16), Icons::Kind::Medication, red);
    }
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignBottom,
        metrics.elidedText(CustomerDirectoryModel::detailText(customer), Qt::ElideRight, text.width()));
    painter->restore();
}
