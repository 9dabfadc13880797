#include "SalesHistoryDelegate.h"

#include "SalesHistoryModel.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kButton = 32;
} // namespace

QRect SalesHistoryDelegate::printButtonRect(const QRect& cell) {
    return {cell.left() + 8, cell.center().y() - kButton / 2, kButton, kButton};
}

void SalesHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    painter->save();
    if (option.state & QStyle::State_Selected) {
        QColor selected = palette.color(QPalette::Highlight);
        selected.setAlphaF(0.12f);
        painter->fillRect(option.rect, selected);
    }
    const QRect cell = option.rect.adjusted(8, 4, -8, -4);
    const int column = index.column();
    if (column == SalesHistoryModel::ActionColumn) {
        const QRect button = printButtonRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(AppTheme::status(AppTheme::Status::Blue)));
        painter->drawRoundedRect(button, 8, 8);
        Icons::paint(*painter, button.adjusted(7, 7, -7, -7), Icons::Kind::Print,
                     AppTheme::status(AppTheme::Status::Blue));
        painter->restore();
        return;
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(SalesHistoryModel::SecondLineRole).toString();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    QFont font = option.font;
    QColor color = palette.color(QPalette::Text);
    if (column == SalesHistoryModel::StatusColumn) {
        font.setBold(true);
        color = AppTheme::status(index.data(SalesHistoryModel::IsDueRole).toBool() ? AppTheme::Status::Red
                                                                                   : AppTheme::Status::Green);
    } else if (column == SalesHistoryModel::NumberColumn || column == SalesHistoryModel::TotalColumn) {
        font.setBold(true);
    }
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    if (second.isEmpty()) {
        painter->drawText(cell, alignment, metrics.elidedText(text, Qt::ElideRight, cell.width()));
    } else {
        const QRect top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
        const QRect bottom(cell.left(), cell.top() + cell.height() / 2, cell.width(),
                           cell.height() - top.height());
        painter->drawText(top, alignment, metrics.elidedText(text, Qt::ElideRight, cell.width()));
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.9);
        painter->setFont(small);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(bottom, alignment,
                          QFontMetrics(small).elidedText(second, Qt::ElideRight, cell.width()));
    }
    painter->restore();
}

QSize SalesHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight);
    if (index.column() == SalesHistoryModel::ActionColumn)
        size.setWidth(kButton + 24);
    else
        size.setWidth(size.width() + 24);
    return size;
}

bool SalesHistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.column() == SalesHistoryModel::ActionColumn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            printButtonRect(option.rect).contains(mouse->position().toPoint())) {
            emit previewRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
