#pragma once

#include "components/common/RowListModel.h"
#include "data/models/NrxRecordModel.h"

#include <QList>

// The rows of the register table, one per register row of the page shown: dispensing date, bill,
// medicine, schedule, batch, quantity with its unit, the patient (name, age, gender; the address
// as a second line), the doctor (name; registration and address as a second line), the Rx number
// ("—" when none was given) and the voucher action.
class NrxRegisterModel : public RowListModel<NrxRecordModel, QAbstractTableModel> {
    Q_OBJECT

public:
    enum Column {
        DateColumn,
        BillColumn,
        MedicineColumn,
        ScheduleColumn,
        BatchColumn,
        QuantityColumn,
        PatientColumn,
        DoctorColumn,
        RxColumn,
        ActionColumn,
        ColumnCount
    };
    enum Role { SecondLineRole = Qt::UserRole + 1, ScheduleTypeRole };

    using RowListModel::RowListModel;

    void setRecords(QList<NrxRecordModel> records);
    const QList<NrxRecordModel>& records() const { return _rows; }
    const NrxRecordModel& recordAt(int row) const { return _rows.at(row); }

    // The Rx number as shown: "—" when none was given.
    static QString rxText(const NrxRecordModel& record);
    // "Reg: <number>", then the doctor's address when there is one.
    static QString doctorLine(const NrxRecordModel& record);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
};
