#include "PartyLedgerModel.h"

void PartyLedgerModel::setEntries(QList<LedgerEntryModel> entries) {
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int PartyLedgerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_entries.size());
}

QVariant PartyLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _describe(_entries.at(index.row()));
    return {};
}
