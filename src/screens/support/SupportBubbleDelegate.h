#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints one chat message: the pharmacy's own right-aligned in a deep indigo bubble, support staff's
// left-aligned behind a small crown avatar, the time (HH:mm) under each bubble. The text is drawn as
// plain text, wrapped to the bubble's width.
class SupportBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SupportBubbleDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Geometry {
        QRect avatar; // empty for the pharmacy's own messages
        QRect bubble;
        QRect text;
        QRect time;
        int height = 0;
        int flags = 0; // how the text wraps
    };
    Geometry layout(const QStyleOptionViewItem& option, const QModelIndex& index, int top) const;

    QAbstractItemView* _view;
};
