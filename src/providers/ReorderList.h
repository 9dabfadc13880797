#pragma once

#include "data/database/DatabaseHelper.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One medicine that needs ordering, with the figures the pharmacist decides by.
struct ReorderRow {
    QString medicineId;
    QString medicineName;
    int minStockAlert = 0;
    int stock = 0;             // whole packs in batches that have not expired
    double soldLast30Days = 0; // packs (loose tablets counted as parts of a pack)
    std::optional<double>
        coverDays;             // how long the stock lasts at the average daily sales; none without sales
    int suggestedQuantity = 0; // whole packs
    std::optional<QString> lastSupplierId;
    std::optional<QString> lastSupplierName;
    std::optional<double> lastPurchaseRate;
    std::optional<QDateTime> lastPurchaseAt;
};

// The reorder list: every medicine whose saleable stock is at or below its minimum stock alert, or
// that would run out within `coverDays` at its average daily sales of the last 30 days. The
// suggestion is enough for the cover plus the minimum, less the stock, rounded up to whole packs
// (at least one). A medicine whose minimum is 0 is listed only by its sales: 0 there means the
// pharmacist wants no alert for it. Sorted by days of cover, the most urgent first.
namespace ReorderList {

inline constexpr int kSalesWindowDays = 30;
inline constexpr int kDefaultCoverDays = 15;

using Figures = DatabaseHelper::ReorderFigures;

// The rule on its own, for the figures given; the last purchase is left empty.
std::optional<ReorderRow> judge(const Figures& figures, int coverDays);
// The list for the shop as the store holds it now (Clock::now()), with each row's last purchase.
QList<ReorderRow> build(int coverDays);

} // namespace ReorderList
