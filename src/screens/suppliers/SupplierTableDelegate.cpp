/*
 * Draws the supplier table's cells by hand and turns clicks on the painted buttons into a signal.
 * The buttons are not widgets: actionRect computes where each lies, paint draws there, and
 * editorEvent tests a released click against the same rectangles, so what is seen and what reacts
 * stay together. sizeHint reserves the room paint needs, and the pixel numbers of the two have to
 * be kept in step by hand.
 */
#include "SupplierTableDelegate.h"

#include "SupplierTableModel.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kButton = 30;
constexpr int kGap = 6;

Icons::Kind actionIcon(int action) {
    switch (action) {
    case SupplierTableModel::PayAction:
        return Icons::Kind::Ledger;
    case SupplierTableModel::LedgerAction:
        return Icons::Kind::Document;
    case SupplierTableModel::EditAction:
        return Icons::Kind::Pencil;
    default:
        return Icons::Kind::Delete;
    }
}

AppTheme::Status actionTone(int action) {
    switch (action) {
    case SupplierTableModel::PayAction:
        return AppTheme::Status::Green;
    case SupplierTableModel::LedgerAction:
        return AppTheme::Status::Indigo;
    case SupplierTableModel::EditAction:
        return AppTheme::Status::Blue;
    default:
        return AppTheme::Status::Red;
    }
}

} // namespace

// Buttons start 8 pixels from the cell's left edge and repeat every 36 (30 wide plus a gap of 6),
// so action 2 begins at 8 + 2 * 36 = 80. Callers must pass the full cell rectangle, not an inset
// one, or the drawn and clickable areas drift apart.
QRect SupplierTableDelegate::actionRect(const QRect& cell, int action) {
    return {cell.left() + 8 + action * (kButton + kGap), cell.center().y() - kButton / 2, kButton, kButton};
}

QSize SupplierTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight);
    switch (index.column()) {
    case SupplierTableModel::ActionsColumn:
        // Four actions give 16 + 4 * 36 = 160 pixels; the last button ends at 8 + 3 * 36 + 30 =
        // 146, which leaves 14 on the right.
        size.setWidth(16 + SupplierTableModel::ActionCount * (kButton + kGap));
        break;
    case SupplierTableModel::NameColumn:
        // The 60 extra pixels cover the side insets (16) and the avatar with its gap (38), leaving
        // 6 for the bold text, which tends to run wider than the measured one.
        size.setWidth(size.width() + 24 + 36);
        break;
    case SupplierTableModel::AddressColumn:
        size.setWidth(std::min(size.width() + 24, 220));
        // A long address is capped at 220 pixels; paint elides the rest and the model's tooltip
        // carries it in full.
        break;
    default:
        size.setWidth(size.width() + 24);
    }
    return size;
}

void SupplierTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, AppTheme::lightTheme().selection);
    const int column = index.column();
    const QRect cell = option.rect.adjusted(8, 4, -8, -4);
    QFont bold = option.font;
    bold.setBold(true);

    if (column == SupplierTableModel::ActionsColumn) {
        for (int action = 0; action < SupplierTableModel::ActionCount; ++action) {
            const QRect button = actionRect(option.rect, action);
            const QColor tone = AppTheme::status(actionTone(action));
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppTheme::paleBackground(tone));
            painter->drawRoundedRect(button, 8, 8);
            Icons::paint(*painter, button.adjusted(7, 7, -7, -7), actionIcon(action), tone);
        }
    } else if (column == SupplierTableModel::PayableColumn) {
        const QString text = index.data().toString();
        const QColor tone =
            AppTheme::status(index.data(SupplierTableModel::OwedRole).toBool() ? AppTheme::Status::Red
                                                                               : AppTheme::Status::Green);
        // Measured with the bold font the text is drawn in; the 20 extra pixels pad both ends, and
        // a longer amount grows the chip to the left.
        const int width = QFontMetrics(bold).horizontalAdvance(text) + 20;
        const QRect chip(cell.right() - width, cell.center().y() - 12, width, 24);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(tone));
        painter->drawRoundedRect(chip, 12, 12);
        painter->setFont(bold);
        painter->setPen(tone);
        painter->drawText(chip, Qt::AlignCenter, text);
    } else if (column == SupplierTableModel::NameColumn) {
        // Null when a proxy model sits between the view and the table model; the circle then stays
        // without a letter.
        const auto* model = qobject_cast<const SupplierTableModel*>(index.model());
        const QRect avatar(cell.left(), cell.center().y() - 15, 30, 30);
        const QColor primary = AppTheme::lightTheme().primary;
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(primary));
        painter->drawEllipse(avatar);
        painter->setFont(bold);
        painter->setPen(primary);
        painter->drawText(avatar, Qt::AlignCenter,
                          model ? SupplierTableModel::avatarLetter(model->supplierAt(index.row()))
                                : QString());
        const QRect text = cell.adjusted(avatar.width() + 8, 0, 0, 0);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    } else {
        painter->setFont(option.font);
        painter->setPen(column == SupplierTableModel::PositionColumn
                            ? palette.color(QPalette::PlaceholderText)
                            : palette.color(QPalette::Text));
        painter->drawText(
            cell, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, cell.width()));
    }
    painter->restore();
}

// Acts on the release of the left button inside one of the button rectangles and returns true to
// mark the event as handled. Releases in the gaps, other mouse buttons and other events go to the
// base class.
bool SupplierTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.column() == SupplierTableModel::ActionsColumn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (int action = 0; action < SupplierTableModel::ActionCount; ++action) {
            if (mouse->button() == Qt::LeftButton &&
                actionRect(option.rect, action).contains(mouse->position().toPoint())) {
                emit actionRequested(index.row(), action);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
