/*
 * Turns register records into table cells, with everything formatted on request and nothing
 * cached. Each cell has a first line and, for patient and doctor, a second one; the roles in data
 * decide which of them is returned. NrxRegisterDelegate paints from those same roles, so a change
 * to a role or to the column order affects both classes.
 */
#include "NrxRegisterModel.h"

#include "components/common/StatusPill.h"
#include "core/Formatters.h"

void NrxRegisterModel::setRecords(QList<NrxRecordModel> records) {
    // Whole records are compared, so NrxRecordModel needs an operator== that covers every field
    // shown; a field left out of it could change without counting as a difference.
    replaceRows(std::move(records), std::equal_to<NrxRecordModel>());
}

QString NrxRegisterModel::rxText(const NrxRecordModel& record) {
    // A missing, empty or blank number all end up as the dash, and " RX7 " is shown as "RX7".
    const QString rx = record.prescriptionRxNumber.value_or(QString()).trimmed();
    return rx.isEmpty() ? QStringLiteral("\u2014") : rx;
}

QString NrxRegisterModel::doctorLine(const NrxRecordModel& record) {
    QString line = QStringLiteral("Reg: ") + record.doctorRegNo;
    const QString address = record.doctorAddress.value_or(QString()).trimmed();
    // A blank address adds no separator: the result is "Reg: 123" alone, or "Reg: 123 · Main Road"
    // with an address.
    if (!address.isEmpty())
        line += QStringLiteral(" \u00b7 ") + address;
    return line;
}

int NrxRegisterModel::columnCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NrxRegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const NrxRecordModel& record = _rows.at(index.row());
    const int column = index.column();
    // Both lines are lambdas so that only the text needed for the requested role is formatted.
    const auto firstLine = [&]() -> QString {
        switch (column) {
        case DateColumn:
            return Formatters::date(record.dispensingDate);
        case BillColumn:
            return record.invoiceNumber;
        case MedicineColumn:
            return record.medicineName;
        case ScheduleColumn:
            return StatusPill::scheduleLook(record.scheduleType).text;
        case BatchColumn:
            return record.batchNumber;
        case QuantityColumn:
            return record.quantityText();
        case PatientColumn:
            return record.patientSummary();
        case DoctorColumn:
            return record.doctorName;
        case RxColumn:
            return rxText(record);
        case ActionColumn:
            return QStringLiteral("View & Print Regulatory Voucher");
        default:
            return {};
        }
    };
    const auto secondLine = [&]() -> QString {
        if (column == PatientColumn)
            return record.patientAddress;
        if (column == DoctorColumn)
            return doctorLine(record);
        return {};
    };
    switch (role) {
    case Qt::DisplayRole:
        // The action cell has no display text because the delegate paints a button there; its
        // wording still reaches the tooltip and screen readers through the roles below.
        return column == ActionColumn ? QVariant() : QVariant(firstLine());
    case SecondLineRole:
        return secondLine();
    case ScheduleTypeRole:
        // The raw type, whatever the column, from which the delegate picks the pill's look.
        return record.scheduleType;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        // The full text of both lines, which matters where the column is too narrow and the
        // painted text is cut.
        const QString second = secondLine();
        return second.isEmpty() ? firstLine() : firstLine() + QLatin1Char('\n') + second;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant NrxRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the Column enum, as the section number indexes this array directly; a
    // new column needs its heading at the same position.
    static const char* const heads[] = {"Dispense Date", "Bill #", "Medicine Name", "Schedule",
                                        "Batch",         "Qty",    "Patient KYC",   "Prescribing Doctor",
                                        "Rx Ref #",      "Action"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(heads[section]) : QVariant();
}
