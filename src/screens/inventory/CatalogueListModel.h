#pragma once

#include "components/common/RowListModel.h"
#include "components/common/StatusPill.h"
#include "data/models/MedicineModel.h"

#include <QList>

// The catalogue rows of the inventory page: the medicines that pass the shared search and category
// filter, in catalogue order. The texts and pills of a row come from here; the delegate paints them.
// A new list updates the rows that changed, so a sale at the counter keeps this page's place.
class CatalogueListModel : public RowListModel<MedicineModel> {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ScheduleRole, StockRole, IdRole };

    using RowListModel::RowListModel;

    void setMedicines(QList<MedicineModel> medicines);
    const MedicineModel& medicineAt(int row) const { return _rows.at(row); }

    // generic • manufacturer • unit (pack/pack) • rack
    QString subtitle(int row) const;
    StatusPill::Look schedule(int row) const;
    StatusPill::Look stock(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
