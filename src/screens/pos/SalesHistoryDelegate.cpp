/*
 * Styles each sales history cell by its column and leaves the drawing to the helpers of
 * RowButtonDelegate; texts, alignment and the due flag come from SalesHistoryModel's roles.
 */
#include "SalesHistoryDelegate.h"

#include "SalesHistoryModel.h"
#include "core/AppTheme.h"

#include <QPainter>

SalesHistoryDelegate::SalesHistoryDelegate(QObject* parent)
    : RowButtonDelegate(SalesHistoryModel::ActionColumn, parent) {}

void SalesHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    // Comes before the branch so that the button cell shows the selection too.
    paintSelection(*painter, option);
    const int column = index.column();
    if (column == SalesHistoryModel::ActionColumn) {
        paintButton(*painter, option, Icons::Kind::Print, AppTheme::status(AppTheme::Status::Blue));
        // The early return needs its own restore to match the save above.
        painter->restore();
        return;
    }
    QFont font = option.font;
    QColor color = option.palette.color(QPalette::Text);
    if (column == SalesHistoryModel::StatusColumn) {
        font.setBold(true);
        // The colour follows the due flag, not the status wording, so that text can change freely.
        color = AppTheme::status(index.data(SalesHistoryModel::IsDueRole).toBool() ? AppTheme::Status::Red
                                                                                   : AppTheme::Status::Green);
    } else if (column == SalesHistoryModel::NumberColumn || column == SalesHistoryModel::TotalColumn) {
        font.setBold(true);
    }
    // The second line is empty except in the date and customer columns, the only ones the model
    // gives one.
    paintText(*painter, option, Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()), font, color,
              index.data(Qt::DisplayRole).toString(),
              index.data(SalesHistoryModel::SecondLineRole).toString());
    painter->restore();
}
