#pragma once

#include "components/common/Icons.h"

#include <QStyledItemDelegate>

// The look the record tables share: rows of one height, a pale fill on the selected row, text cells
// inset from the grid with an optional grey second line, and one round icon button in the action
// column whose click reports the row.
class RowButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;

    explicit RowButtonDelegate(int actionColumn, QObject* parent = nullptr);

    // The button inside an action cell.
    static QRect buttonRect(const QRect& cell);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void buttonClicked(int row);

protected:
    // The selection fill; call first, inside the painter's save and restore.
    static void paintSelection(QPainter& painter, const QStyleOptionViewItem& option);
    // Where a cell's text goes.
    static QRect textCell(const QStyleOptionViewItem& option);
    static void paintButton(QPainter& painter, const QStyleOptionViewItem& option, Icons::Kind icon,
                            const QColor& color);
    // The smaller font of a cell's second line.
    static QFont secondLineFont(const QFont& cellFont);
    // The text in `font` and `color`, cut with an ellipsis; with a second line, the text in the top
    // half and the second line, smaller and grey, below it.
    static void paintText(QPainter& painter, const QStyleOptionViewItem& option, Qt::Alignment alignment,
                          const QFont& font, const QColor& color, const QString& text, const QString& second);

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int _actionColumn;
};
