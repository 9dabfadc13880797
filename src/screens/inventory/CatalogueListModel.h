#pragma once

#include "components/common/StatusPill.h"
#include "data/models/MedicineModel.h"

#include <QAbstractListModel>
#include <QList>

// The catalogue rows of the inventory page: the medicines that pass the shared search and category
// filter, in catalogue order. The texts and pills of a row come from here; the delegate paints them.
class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ScheduleRole, StockRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void setMedicines(QList<MedicineModel> medicines);
    const MedicineModel& medicineAt(int row) const { return _medicines.at(row); }

    // generic • manufacturer • unit (pack/pack) • rack
    QString subtitle(int row) const;
    StatusPill::Look schedule(int row) const;
    StatusPill::Look stock(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<MedicineModel> _medicines;
};
