/*
 * Picks the medicines to order and how many packs of each, from stock and sales figures held by
 * the store. judge applies the rule to one set of figures without touching the store; build runs
 * it over the figures it reads, then fetches the last purchase for just the listed medicines and
 * sorts the rows. Both depend on kSalesWindowDays: build asks for that many days of sales and
 * judge divides by it.
 */
#include "ReorderList.h"

#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"

#include <algorithm>
#include <cmath>

namespace ReorderList {

std::optional<ReorderRow> judge(const Figures& figures, int coverDays) {
    const double perDay = figures.soldPacks / kSalesWindowDays;
    // Without sales there is no cover at all, so such a medicine can be listed only by its
    // minimum.
    const std::optional<double> cover =
        perDay > 0 ? std::optional<double>(figures.saleableStock / perDay) : std::nullopt;
    const bool underMinimum = figures.minStockAlert > 0 && figures.saleableStock <= figures.minStockAlert;
    const bool runsOut = cover && *cover <= coverDays;
    if (!underMinimum && !runsOut)
        return std::nullopt;
    // A hair below a whole number is that number: 30 packs a month over 15 days is 15, not 16.
    const double wanted = perDay * coverDays + figures.minStockAlert - figures.saleableStock;
    // With 15 cover days, 30 packs sold, stock 15 and minimum 0, the cover is exactly 15 and
    // wanted is 0; the row is still listed, so the floor makes it 1.
    const int suggested = std::max(1, static_cast<int>(std::ceil(wanted - 1e-9)));
    return ReorderRow{.medicineId = figures.medicineId,
                      .medicineName = figures.medicineName,
                      .minStockAlert = figures.minStockAlert,
                      .stock = figures.saleableStock,
                      .soldLast30Days = figures.soldPacks,
                      .coverDays = cover,
                      .suggestedQuantity = suggested,
                      .lastSupplierId = std::nullopt,
                      .lastSupplierName = std::nullopt,
                      .lastPurchaseRate = std::nullopt,
                      .lastPurchaseAt = std::nullopt};
}

QList<ReorderRow> build(int coverDays) {
    DatabaseHelper& store = DatabaseHelper::instance();
    const QDateTime now = Clock::now();
    QList<ReorderRow> rows;
    for (const Figures& figures : store.getReorderFigures(now.addDays(-kSalesWindowDays), now)) {
        if (std::optional<ReorderRow> row = judge(figures, coverDays))
            rows << std::move(*row);
    }
    QStringList ids;
    for (const ReorderRow& row : rows)
        ids << row.medicineId;
    const QHash<QString, DatabaseHelper::LastPurchase> last = store.getLastPurchases(ids);
    for (ReorderRow& row : rows) {
        const auto it = last.constFind(row.medicineId);
        if (it == last.constEnd())
            continue;
        row.lastSupplierId = it->supplierId;
        row.lastSupplierName = it->supplierName;
        row.lastPurchaseRate = it->purchaseRate;
        row.lastPurchaseAt = it->invoiceDate;
    }
    // Most urgent first: no stock left at all, then the shortest cover; a tie goes by name.
    std::stable_sort(rows.begin(), rows.end(), [](const ReorderRow& a, const ReorderRow& b) {
        // A row without cover counts as 0 days when its stock is 0, and otherwise goes behind
        // those that sell.
        const double coverA = a.coverDays.value_or(a.stock == 0 ? 0 : 1e9);
        const double coverB = b.coverDays.value_or(b.stock == 0 ? 0 : 1e9);
        if (coverA != coverB)
            return coverA < coverB;
        return a.medicineName.localeAwareCompare(b.medicineName) < 0;
    });
    return rows;
}

} // namespace ReorderList
