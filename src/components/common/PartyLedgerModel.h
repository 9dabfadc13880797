#pragma once

#include "components/common/RowListModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QList>

// One party's ledger entries as read when a sheet or dialog opened, newest first. The row text for
// screen readers is given by the owner (a customer's khata and a supplier's ledger word it apart).
class PartyLedgerModel : public RowListModel<LedgerEntryModel> {
    Q_OBJECT

public:
    using Describe = QString (*)(const LedgerEntryModel& entry);

    explicit PartyLedgerModel(Describe describe, QObject* parent = nullptr)
        : RowListModel(parent), _describe(describe) {}

    // What Enter on a row does, read to a screen reader as the row's description (none: nothing).
    void setActionText(Describe action) { _action = action; }

    void setEntries(QList<LedgerEntryModel> entries);
    const QList<LedgerEntryModel>& entries() const { return _rows; }
    const LedgerEntryModel& entryAt(int row) const { return _rows.at(row); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Describe _describe;
    Describe _action = nullptr;
};
