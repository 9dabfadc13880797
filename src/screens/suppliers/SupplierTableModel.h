#pragma once

#include "components/common/RowListModel.h"
#include "data/models/SupplierModel.h"

#include <QList>

// The rows of the supplier directory's table: position, name, phone, GSTIN, drug licence, address,
// payable and the four actions. Missing texts read "—".
class SupplierTableModel : public RowListModel<SupplierModel, QAbstractTableModel> {
    Q_OBJECT

public:
    enum Column {
        PositionColumn,
        NameColumn,
        PhoneColumn,
        GstinColumn,
        LicenceColumn,
        AddressColumn,
        PayableColumn,
        ActionsColumn,
        ColumnCount
    };
    enum Role { OwedRole = Qt::UserRole + 1 };
    // The four row actions, in their painted order, with their tooltips.
    enum Action { PayAction, LedgerAction, EditAction, DeleteAction, ActionCount };
    static QString actionText(int action);

    using RowListModel::RowListModel;

    void setSuppliers(QList<SupplierModel> suppliers);
    const QList<SupplierModel>& suppliers() const { return _rows; }
    const SupplierModel& supplierAt(int row) const { return _rows.at(row); }

    // "S" for an empty name.
    static QString avatarLetter(const SupplierModel& supplier);
    // The value, or "—" when absent or blank.
    static QString orDash(const std::optional<QString>& value);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
};
