/*
 * Keeps a medicine's batches in selling order and serves each as a line of text. setBatches()
 * sorts once and stores the result, so row numbers in batchAt(), firstSaleableRow() and data()
 * refer to the sorted order, not to the list passed in. Expiry is judged when asked, not when
 * stored.
 */
#include "BatchListModel.h"

#include "components/common/StatusPill.h"
#include "core/Formatters.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

QList<BatchModel> BatchListModel::sortedByExpiry(QList<BatchModel> batches) {
    // The stored text sorts "01/26" before "12/25"; the date it stands for does not.
    std::vector<std::pair<std::optional<QDateTime>, qsizetype>> keys;
    // Each date is parsed once and paired with its position, so the sort moves small pairs instead
    // of whole batches.
    keys.reserve(static_cast<std::size_t>(batches.size()));
    for (qsizetype i = 0; i < batches.size(); ++i)
        keys.emplace_back(Formatters::parseExpiryDate(batches.at(i).expiryDate), i);
    // Two unreadable dates compare as equal, which keeps the ordering consistent and lets the
    // stable sort leave them as given. For example "01/26", an unreadable text and "12/25" come
    // out as "12/25", "01/26", unreadable.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value(); // readable before unreadable
        return a.first.has_value() && *a.first < *b.first;
    });
    QList<BatchModel> sorted;
    sorted.reserve(batches.size());
    for (const auto& key : keys)
        sorted.append(batches.at(key.second));
    return sorted;
}

void BatchListModel::setBatches(const QList<BatchModel>& batches) {
    // The reset makes attached views drop their old indexes and selection, so a current row has to
    // be set again afterwards.
    beginResetModel();
    _batches = sortedByExpiry(batches);
    endResetModel();
}

int BatchListModel::firstSaleableRow() const {
    for (int row = 0; row < _batches.size(); ++row) {
        if (!_batches.at(row).isExpired())
            return row;
    }
    // Also the answer for an empty list, where row 0 does not exist and index(0) is invalid.
    return 0;
}

int BatchListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : static_cast<int>(_batches.size());
}

QVariant BatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _batches.size())
        return {};
    const BatchModel& batch = _batches.at(index.row());
    if (role == Qt::DisplayRole)
        return QStringLiteral("Batch: %1, Exp: %2").arg(batch.batchNumber, batch.expiryDate);
    // What the row shows: expiry state, MRP, stock and the sale rate.
    if (role == Qt::AccessibleTextRole)
        return QStringLiteral("Batch: %1, %2, Exp: %3, MRP: ₹%4, Stock: %5, Rate ₹%6")
            .arg(
                batch.batchNumber,
                StatusPill::expiryLook(batch.daysRemaining(), batch.isExpired(), batch.isUrgentExpiry()).text,
                batch.expiryDate, QString::number(batch.mrp, 'f', 1))
            .arg(Formatters::stock(batch.stockQuantity, batch.looseTablets),
                 QString::number(batch.saleRate, 'f', 1));
    return {};
}
