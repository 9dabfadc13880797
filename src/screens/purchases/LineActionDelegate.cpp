/*
 * Draws an edit and a delete icon in a table cell and turns mouse releases on them into signals
 * carrying the row. Painting, clicks and tooltips take their rectangles from one function, so what
 * is drawn and what reacts stay in the same place. Events elsewhere in the cell go to the base
 * delegate.
 */
#include "LineActionDelegate.h"

#include "components/common/Icons.h"
#include "core/AppTheme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int kIcon = 18;
constexpr int kGap = 10;
} // namespace

// For a cell at left 100, top 0 and height 40 the centre is at 19, so both icons start at 10; edit
// begins at 108 and delete at 136.
QRect LineActionDelegate::actionRect(const QRect& cell, Action action) {
    const int top = cell.center().y() - kIcon / 2;
    const int left = cell.left() + 8 + (action == Action::Delete ? kIcon + kGap : 0);
    return {left, top, kIcon, kIcon};
}

void LineActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QStyledItemDelegate::paint(painter, base, index);
    // The saved state keeps the antialiasing set here from leaking into the cells painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    Icons::paint(*painter, actionRect(option.rect, Action::Edit), Icons::Kind::Pencil,
                 AppTheme::status(AppTheme::Status::Blue));
    Icons::paint(*painter, actionRect(option.rect, Action::Delete), Icons::Kind::Delete,
                 AppTheme::status(AppTheme::Status::Red));
    painter->restore();
}

QSize LineActionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The width is 8 + 36 + 10 + 8 = 62, matching actionRect() with an equal margin on the right;
    // the height is at least 30.
    return {8 + 2 * kIcon + kGap + 8, std::max(base.height(), kIcon + 12)};
}

bool LineActionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // The cast relies on the type check above.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (actionRect(option.rect, Action::Edit).contains(at)) {
            emit editRequested(index.row());
            // True marks the event as handled, so the base delegate does not see it.
            return true;
        }
        if (actionRect(option.rect, Action::Delete).contains(at)) {
            emit deleteRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool LineActionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        if (actionRect(option.rect, Action::Edit).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Edit Line Item"), view);
            return true;
        }
        if (actionRect(option.rect, Action::Delete).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Delete Line Item"), view);
            return true;
        }
    }
    // Outside the icons the base delegate shows the model's own tooltip, if there is one.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
