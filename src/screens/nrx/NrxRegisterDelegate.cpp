/*
 * Draws the register table's cells and tells the view how wide each column has to be. Painting and
 * measuring share the same helpers for the font, the second line and the pill, so a column is
 * measured with what is really drawn in it. The texts come from NrxRegisterModel through its
 * roles, and the button behaviour from RowButtonDelegate, which is told the action column at
 * construction.
 */
#include "NrxRegisterDelegate.h"

#include "NrxRegisterModel.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"

#include <QPainter>

#include <algorithm>

NrxRegisterDelegate::NrxRegisterDelegate(QObject* parent)
    : RowButtonDelegate(NrxRegisterModel::ActionColumn, parent) {}

namespace {

// Used by both paint and sizeHint. A column made bold in only one of them would be measured in the
// wrong font and could be cut.
QFont cellFont(const QFont& base, int column) {
    QFont font = base;
    font.setBold(column == NrxRegisterModel::BillColumn || column == NrxRegisterModel::MedicineColumn ||
                 column == NrxRegisterModel::QuantityColumn || column == NrxRegisterModel::PatientColumn ||
                 column == NrxRegisterModel::DoctorColumn);
    return font;
}

// One line, cut with an ellipsis; the whole text is in the tooltip.
QString secondLine(const QModelIndex& index) {
    QString second = index.data(NrxRegisterModel::SecondLineRole).toString();
    // An address typed over several lines would break the single line, so "12 Main Road\nPune"
    // becomes "12 Main Road, Pune".
    second.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return second;
}

StatusPill::Look scheduleLook(const QModelIndex& index) {
    return StatusPill::scheduleLook(index.data(NrxRegisterModel::ScheduleTypeRole).toString());
}

} // namespace

void NrxRegisterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Paired with the restore at the end, so pen, font or clip changes do not leak into the next
    // cell.
    painter->save();
    paintSelection(*painter, option);
    const int column = index.column();
    if (column == NrxRegisterModel::ActionColumn)
        paintButton(*painter, option, Icons::Kind::Print, AppTheme::status(AppTheme::Status::Red));
    else if (column == NrxRegisterModel::ScheduleColumn)
        StatusPill::paint(*painter, textCell(option), scheduleLook(index), option.font);
    else
        paintText(*painter, option, Qt::AlignLeft | Qt::AlignVCenter, cellFont(option.font, column),
                  option.palette.color(QPalette::Text), index.data(Qt::DisplayRole).toString(),
                  secondLine(index));
    painter->restore();
}

QSize NrxRegisterDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = RowButtonDelegate::sizeHint(option, index);
    const int column = index.column();
    if (column == NrxRegisterModel::ActionColumn)
        return size;
    // What is painted decides the width: the pill, or the text in its bold font and the second line
    // in its smaller one, with the cell's insets.
    int content = 0;
    if (column == NrxRegisterModel::ScheduleColumn) {
        content = StatusPill::naturalSize(scheduleLook(index), option.font).width();
    } else {
        content = QFontMetrics(cellFont(option.font, column)).horizontalAdvance(index.data().toString());
        content =
            std::max(content, QFontMetrics(secondLineFont(option.font)).horizontalAdvance(secondLine(index)));
    }
    // The 24 covers the insets. A bold name of 100 pixels over a second line of 130 asks for 154,
    // unless the base hint is already wider; a patient line of 300 would ask for 324 and is held
    // at 260 below.
    size.setWidth(std::max(size.width(), content + 24));
    // Long addresses are cut; the column stays readable without pushing the rest away.
    if (column == NrxRegisterModel::PatientColumn || column == NrxRegisterModel::DoctorColumn)
        size.setWidth(std::min(size.width(), 260));
    return size;
}
