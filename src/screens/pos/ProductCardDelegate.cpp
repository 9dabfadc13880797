/*
 * Draws one medicine as a card, working inwards from the right edge: the button is placed first,
 * the stock pill against it, and the name and detail lines get what is left between the icon and
 * the pill. Helpers return the box they filled where a later piece is placed from it. The content
 * comes straight from the model's medicine for that row, not through data() roles, so the view has
 * to show that same model. The button is only a picture: a click on it is a click on the row,
 * which ProductSide takes from the list view.
 */
#include "ProductCardDelegate.h"

#include "ProductListModel.h"
#include "components/common/Icons.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The list stretches every row to its own width; asking for little keeps the rows inside it.
constexpr int kMinRowWidth = 120;

// The "Add to Cart" button at the right of `inner`. Returns its box.
QRect paintAddButton(QPainter* painter, const QFont& base, const QRect& inner) {
    const QString addText = QStringLiteral("Add to Cart");
    QFont buttonFont = base;
    buttonFont.setBold(true);
    // Measured with the bold font it is drawn in, plus 12 pixels of padding on either side.
    const int buttonWidth = QFontMetrics(buttonFont).horizontalAdvance(addText) + 24;
    // In a row of 72 the inner box is 50 high, so its centre lies 24 below its top and the button
    // covers 9 to 38.
    const QRect button(inner.right() - buttonWidth, inner.center().y() - 15, buttonWidth, 30);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::lightTheme().primary);
    painter->drawRoundedRect(button, 8, 8);
    painter->setPen(Qt::white);
    painter->setFont(buttonFont);
    painter->drawText(button, Qt::AlignCenter, addText);
    return button;
}

// The stock pill, just left of the button. Returns its box.
QRect paintStock(QPainter* painter, const QFont& base, const MedicineModel& medicine, const QRect& inner,
                 const QRect& button) {
    const StatusPill::Look stock =
        StatusPill::stockLook(medicine.minStockAlert, medicine.currentStock, medicine.looseTablets);
    const QSize stockSize = StatusPill::naturalSize(stock, base);
    // Only as wide as the pill needs: a longer stock text moves the right end of the texts, not
    // the button.
    const QRect stockBox(button.left() - 12 - stockSize.width(), inner.top(), stockSize.width(),
                         inner.height());
    StatusPill::paint(*painter, stockBox, stock, base);
    return stockBox;
}

// First line: the name, shortened to leave room for the schedule pill after it. Returns the name's box.
QRect paintTitle(QPainter* painter, const QStyleOptionViewItem& option, const MedicineModel& medicine,
                 int textLeft, int textRight, int top) {
    const QFont base = option.font;
    QFont nameFont = base;
    nameFont.setBold(true);
    nameFont.setPointSizeF(base.pointSizeF() * 1.1);
    const QFontMetrics nameMetrics(nameFont);
    const StatusPill::Look schedule = StatusPill::scheduleLook(medicine.scheduleType);
    const QSize scheduleSize = StatusPill::naturalSize(schedule, base);
    // With texts from 60 to 400 and a pill 50 wide, the name gets 400 - 60 - 50 - 8 = 282 pixels.
    // The floor of 20 keeps the width positive in a very narrow row.
    const int nameRoom = std::max(20, textRight - textLeft - scheduleSize.width() - 8);
    const QString name = nameMetrics.elidedText(medicine.name, Qt::ElideRight, nameRoom);
    // As wide as the shortened text, not the room for it, so the schedule pill follows a short
    // name directly.
    const QRect nameBox(textLeft, top, nameMetrics.horizontalAdvance(name), nameMetrics.height());
    painter->setFont(nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    StatusPill::paint(*painter,
                      QRect(nameBox.right() + 8, nameBox.top(), scheduleSize.width(), nameBox.height()),
                      schedule, base);
    return nameBox;
}

// Second line: generic name, rack chip, manufacturer.
void paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const MedicineModel& medicine,
                  int textLeft, int textRight, int lineTop) {
    const QFont base = option.font;
    const QPalette& palette = option.palette;
    const QFontMetrics metrics(base);
    int x = textLeft;
    const int lineHeight = metrics.height() + 4;
    painter->setFont(base);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // The generic name may take half the line at most, which leaves space for the rack and the
    // manufacturer. From 60 to 360 that is 150; if it needs only 90, the chip starts at 60 + 90 +
    // 8 = 158.
    const QString generic = metrics.elidedText(medicine.genericName, Qt::ElideRight, (textRight - x) / 2);
    painter->drawText(QRect(x, lineTop, metrics.horizontalAdvance(generic), lineHeight), Qt::AlignVCenter,
                      generic);
    x += metrics.horizontalAdvance(generic) + 8;
    const QString rack = medicine.rackLocation;
    const QRect chip(x, lineTop, metrics.horizontalAdvance(rack) + 12, lineHeight);
    // A rack chip that doesn't fit is left out whole, never cut. x then stays where it is and the
    // manufacturer takes the place.
    if (chip.right() < textRight) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::AlternateBase));
        painter->drawRoundedRect(chip, 4, 4);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(chip, Qt::AlignCenter, rack);
        x = chip.right() + 8;
    }
    if (x < textRight) {
        const QString maker =
            metrics.elidedText(QStringLiteral("• ") + medicine.manufacturer, Qt::ElideRight, textRight - x);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(x, lineTop, textRight - x, lineHeight), Qt::AlignVCenter, maker);
    }
}

} // namespace

// Keeps a reference, not a copy, so paint sees the rows last set; the model must outlive any
// painting.
ProductCardDelegate::ProductCardDelegate(const ProductListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

// The same for every row, which the list's uniform item sizes in ProductSide rely on.
QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kMinRowWidth, kRowHeight};
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const MedicineModel& medicine = _model.medicineAt(index.row());
    const bool scheduled = medicine.isNRX();
    const QPalette& palette = option.palette;
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset leaves a gap of 6 pixels between neighbouring cards, 3 from each.
    const QRectF card = QRectF(option.rect).adjusted(4, 3, -4, -3);
    QColor border = scheduled ? red : palette.color(QPalette::Mid);
    // Selection wins over the red border; a scheduled drug still shows by its pale red fill and
    // shield.
    if (selected)
        border = palette.color(QPalette::Highlight);
    painter->setPen(QPen(border, selected ? 2 : 1));
    painter->setBrush(scheduled ? AppTheme::paleBackground(red) : palette.color(QPalette::Base));
    painter->drawRoundedRect(card, 10, 10);

    const QRect inner = card.toRect().adjusted(12, 8, -12, -8);
    const QRect iconBox(inner.left(), inner.center().y() - 14, 28, 28);
    Icons::paint(*painter, iconBox, scheduled ? Icons::Kind::ShieldFilled : Icons::Kind::Products,
                 scheduled ? red : palette.color(QPalette::Highlight));

    // The button and the stock pill take the right side; the texts get the rest.
    const QRect button = paintAddButton(painter, option.font, inner);
    const QRect stockBox = paintStock(painter, option.font, medicine, inner, button);

    // Needs the stock box, so the button and the pill must be painted before the texts.
    const int textLeft = iconBox.right() + 12;
    const int textRight = stockBox.left() - 12;
    const QRect nameBox = paintTitle(painter, option, medicine, textLeft, textRight, inner.top());
    paintDetails(painter, option, medicine, textLeft, textRight, nameBox.bottom() + 6);
    painter->restore();
}
