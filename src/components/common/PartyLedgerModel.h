#pragma once

#include "data/models/LedgerEntryModel.h"

#include <QAbstractListModel>
#include <QList>

// One party's ledger entries as read when a sheet or dialog opened, newest first. The row text for
// screen readers is given by the owner (a customer's khata and a supplier's ledger word it apart).
class PartyLedgerModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Describe = QString (*)(const LedgerEntryModel& entry);

    explicit PartyLedgerModel(Describe describe, QObject* parent = nullptr)
        : QAbstractListModel(parent), _describe(describe) {}

    void setEntries(QList<LedgerEntryModel> entries);
    const QList<LedgerEntryModel>& entries() const { return _entries; }
    const LedgerEntryModel& entryAt(int row) const { return _entries.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Describe _describe;
    QList<LedgerEntryModel> _entries;
};
