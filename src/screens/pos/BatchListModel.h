#pragma once

#include "data/models/BatchModel.h"

#include <QAbstractListModel>
#include <QList>

// A medicine's in-stock batches for the batch selector, earliest true expiry first (unreadable
// expiries last), so the first batch that has not expired is the one to sell.
class BatchListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The batches sorted by the date their expiry text stands for; ties and unreadable texts keep
    // the order given.
    static QList<BatchModel> sortedByExpiry(QList<BatchModel> batches);

    void setBatches(const QList<BatchModel>& batches);
    const BatchModel& batchAt(int row) const { return _batches.at(row); }
    // The row of the first batch that has not expired, or 0 when every batch has.
    int firstSaleableRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<BatchModel> _batches;
};
