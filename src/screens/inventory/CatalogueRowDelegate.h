#pragma once

#include <QStyledItemDelegate>

// Paints a catalogue row (the schedule icon, the name with its schedule pill, the details line, the
// stock pill, a "Batches" button, an edit and a delete icon) and turns clicks on the three buttons
// into requests for that row. The buttons are drawn, not widgets, so thousands of rows stay cheap.
class CatalogueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Action { Batches, Edit, Delete };
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a row drawn in `row` shows the button of `action`.
    static QRect actionRect(const QRect& row, Action action);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionRequested(Action action, int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
