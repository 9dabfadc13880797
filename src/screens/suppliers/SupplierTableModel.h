#pragma once

#include "data/models/SupplierModel.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the supplier directory's table: position, name, phone, GSTIN, drug licence, address,
// payable and the four actions. Missing texts read "—".
class SupplierTableModel : public QAbstractTableModel {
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

    using QAbstractTableModel::QAbstractTableModel;

    void setSuppliers(QList<SupplierModel> suppliers);
    const QList<SupplierModel>& suppliers() const { return _suppliers; }
    const SupplierModel& supplierAt(int row) const { return _suppliers.at(row); }

    // "S" for an empty name.
    static QString avatarLetter(const SupplierModel& supplier);
    // The value, or "—" when absent or blank.
    static QString orDash(const std::optional<QString>& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<SupplierModel> _suppliers;
};
