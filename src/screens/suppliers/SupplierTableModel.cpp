/*
 * Turns a list of suppliers into table cells, mostly ready-made text. data settles the special
 * roles first, then the text of each column, which display and accessibility share except in the
 * actions column. The column enum ties data, headerData and the delegate together, so a change in
 * its order has to be followed in the header titles.
 */
#include "SupplierTableModel.h"

#include "core/Formatters.h"

#include <QStringList>

QString SupplierTableModel::actionText(int action) {
    switch (action) {
    case PayAction:
        return QStringLiteral("Make Payment to Supplier");
    case LedgerAction:
        return QStringLiteral("View Receipts & Ledger History");
    case EditAction:
        return QStringLiteral("Edit Supplier");
    case DeleteAction:
        return QStringLiteral("Delete Supplier");
    default:
        return {};
    }
}

void SupplierTableModel::setSuppliers(QList<SupplierModel> suppliers) {
    replaceRows(std::move(suppliers), &SupplierModel::sameFields);
}

// Spaces are trimmed before the first character is taken, so " ravi" gives "R"; a name of nothing
// but spaces counts as empty.
QString SupplierTableModel::avatarLetter(const SupplierModel& supplier) {
    const QString letter = supplier.name.trimmed().left(1).toUpper();
    return letter.isEmpty() ? QStringLiteral("S") : letter;
}

// The returned text is trimmed too, so " 27AB " shows as "27AB".
QString SupplierTableModel::orDash(const std::optional<QString>& value) {
    const QString text = value.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

int SupplierTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SupplierTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const SupplierModel& supplier = _rows.at(index.row());
    // OwedRole answers for the whole row, whatever the column, which lets the delegate ask through
    // the payable cell's own index.
    if (role == OwedRole)
        return supplier.isOwed();
    if (role == Qt::TextAlignmentRole)
        return QVariant(index.column() == PayableColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == AddressColumn)
        return orDash(supplier.address);
    // Tooltip requests from columns other than the address also end here, with nothing to show.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case PositionColumn:
        // Counts from 1 in the current row order, so it changes with the list and is not an
        // identifier.
        return QString::number(index.row() + 1);
    case NameColumn:
        return supplier.name;
    case PhoneColumn:
        return supplier.phone;
    case GstinColumn:
        return orDash(supplier.gstin);
    case LicenceColumn:
        return orDash(supplier.dlNumber);
    case AddressColumn:
        // One line in the table.
        return orDash(supplier.address).simplified();
    case PayableColumn:
        return Formatters::currency(supplier.outstandingBalance);
    case ActionsColumn:
        // The delegate paints buttons in this cell, so there is no display text; assistive tools
        // get the four action names joined by commas instead.
        if (role == Qt::AccessibleTextRole) {
            QStringList actions;
            for (int action = 0; action < ActionCount; ++action)
                actions << actionText(action);
            return actions.join(QStringLiteral(", "));
        }
        return {};
    default:
        return {};
    }
}

QVariant SupplierTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Built once and indexed by Column, so the titles must keep the enum's order: section 6 is
    // PayableColumn, "Payable Due".
    static const QStringList titles{QStringLiteral("#"),
                                    QStringLiteral("Supplier Name"),
                                    QStringLiteral("Contact Phone"),
                                    QStringLiteral("GSTIN Number"),
                                    QStringLiteral("Drug License"),
                                    QStringLiteral("Address"),
                                    QStringLiteral("Payable Due"),
                                    QStringLiteral("Actions")};
    return section >= 0 && section < titles.size() ? titles.at(section) : QVariant();
}
