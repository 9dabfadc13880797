#pragma once

#include <QStyledItemDelegate>

// The "Action" cell of a draft line: an edit icon ("Edit Line Item") and a red delete icon
// ("Delete Line Item"), painted, with clicks reported by row.
class LineActionDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Action { Edit, Delete };
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect actionRect(const QRect& cell, Action action);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void editRequested(int row);
    void deleteRequested(int row);
};
