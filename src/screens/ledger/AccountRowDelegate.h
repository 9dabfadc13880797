#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariantList>

// One row of the accounts lists (khata, payables, day book, expenses), painted from the model's
// roles below: an avatar letter, a title with an optional chip, a line under it, an optional ratio
// bar, an amount with a caption under it, and buttons at the right. A click on an enabled button
// emits buttonClicked; the rows themselves are never edited.
class AccountRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        LetterRole = Qt::UserRole + 100, // QString; empty (and no icon): no avatar
        IconRole,                        // int, an Icons kind drawn in the avatar instead of a letter
        AvatarColorRole,                 // QColor
        TitleRole,                       // QString
        ChipRole,                        // QString; empty: no chip (wide rows)
        NarrowChipRole,                  // QString; the chip of a narrow row
        ChipColorRole,                   // QColor
        SubtitleRole,                    // QString (wide rows)
        NarrowSubtitleRole,              // QString; the line of a narrow row
        AmountRole,                      // QString
        AmountColorRole,                 // QColor
        CaptionRole,                     // QString under the amount
        RatioRole,                       // double 0..1, or no value: no bar (wide rows only)
        RatioCaptionRole,                // QString above the bar
        RatioColorRole,                  // QColor
        BorderColorRole,                 // QColor; invalid: the neutral border
        ButtonsRole,                     // QVariantList of button(...) maps
    };

    // Rows at least this wide show the subtitle and the ratio bar.
    static constexpr int kWideRowWidth = 640;

    // A button of ButtonsRole: its text (empty for an icon button), an icon kind of Icons (-1: none),
    // whether it can be pressed, and its tooltip (also its accessible name when it has no text).
    static QVariant button(const QString& text, bool enabled, int icon = -1, const QString& tip = {});

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where button `which` of the row lies, for a row drawn in `row` (tests click there).
    static QRect buttonRect(const QRect& row, const QModelIndex& index, int which);

signals:
    void buttonClicked(const QModelIndex& index, int which);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
