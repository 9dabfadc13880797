#include "NrxRegisterDelegate.h"

#include "NrxRegisterModel.h"
#include "components/common/Icons.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kButton = 32;
} // namespace

QRect NrxRegisterDelegate::voucherButtonRect(const QRect& cell) {
    return {cell.left() + 8, cell.center().y() - kButton / 2, kButton, kButton};
}

void NrxRegisterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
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
    if (column == NrxRegisterModel::ActionColumn) {
        const QRect button = voucherButtonRect(option.rect);
        const QColor red = AppTheme::status(AppTheme::Status::Red);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::paleBackground(red));
        painter->drawRoundedRect(button, 8, 8);
        Icons::paint(*painter, button.adjusted(7, 7, -7, -7), Icons::Kind::Print, red);
        painter->restore();
        return;
    }
    if (column == NrxRegisterModel::ScheduleColumn) {
        StatusPill::paint(*painter, cell,
                          StatusPill::scheduleLook(index.data(NrxRegisterModel::ScheduleTypeRole).toString()),
                          option.font);
        painter->restore();
        return;
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(NrxRegisterModel::SecondLineRole).toString();
    QFont font = option.font;
    font.setBold(column == NrxRegisterModel::BillColumn || column == NrxRegisterModel::MedicineColumn ||
                 column == NrxRegisterModel::QuantityColumn || column == NrxRegisterModel::PatientColumn ||
                 column == NrxRegisterModel::DoctorColumn);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics metrics(font);
    const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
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
        // One line, cut with an ellipsis; the whole text is in the tooltip.
        QString flat = second;
        flat.replace(QLatin1Char('\n'), QStringLiteral(", "));
        painter->drawText(bottom, alignment,
                          QFontMetrics(small).elidedText(flat, Qt::ElideRight, cell.width()));
    }
    painter->restore();
}

QSize NrxRegisterDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight);
    switch (index.column()) {
    case NrxRegisterModel::ActionColumn:
        size.setWidth(kButton + 24);
        break;
    case NrxRegisterModel::PatientColumn:
    case NrxRegisterModel::DoctorColumn:
        // Long addresses are cut; the column stays readable without pushing the rest away.
        size.setWidth(std::min(size.width() + 24, 260));
        break;
    default:
        size.setWidth(size.width() + 24);
    }
    return size;
}

bool NrxRegisterDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.column() == NrxRegisterModel::ActionColumn) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            voucherButtonRect(option.rect).contains(mouse->position().toPoint())) {
            emit voucherRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
