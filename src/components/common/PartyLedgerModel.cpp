/*
 * Gives a view its ledger rows as text: the describe function words each row, the optional action
 * function its accessible description, and other roles or out-of-range rows get an empty value.
 */
#include "PartyLedgerModel.h"

void PartyLedgerModel::setEntries(QList<LedgerEntryModel> entries) {
    replaceRows(std::move(entries), std::equal_to<LedgerEntryModel>());
}

QVariant PartyLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return _describe(_rows.at(index.row()));
    if (role == Qt::AccessibleDescriptionRole && _action)
        return _action(_rows.at(index.row()));
    return {};
}
