#include "NrxRegisterDelegate.h"

#include "NrxRegisterModel.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"

#include <QPainter>

#include <algorithm>

NrxRegisterDelegate::NrxRegisterDelegate(QObject* parent)
    : RowButtonDelegate(NrxRegisterModel::ActionColumn, parent) {}

namespace {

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
    second.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return second;
}

StatusPill::Look scheduleLook(const QModelIndex& index) {
    return StatusPill::scheduleLook(index.data(NrxRegisterModel::ScheduleTypeRole).toString());
}

} // namespace

void NrxRegisterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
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
    // Long addresses are cut; the column stays readable without pushing the rest away.
    if (index.column() == NrxRegisterModel::PatientColumn || index.column() == NrxRegisterModel::DoctorColumn)
        size.setWidth(std::min(size.width(), 260));
    return size;
}
