/*
 * Groups picked reorder rows into one order per supplier in a single pass, then stores the orders
 * together through DatabaseHelper.
 */
#include "PurchaseOrders.h"

#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"

namespace PurchaseOrders {

Made make(const QList<Pick>& picks, int coverDays) {
    Made made;
    QList<PurchaseOrderModel> orders;
    // Holds each supplier's index in orders rather than a pointer, as appending to the list may
    // move its elements.
    QHash<QString, qsizetype> bySupplier;
    for (const Pick& pick : picks) {
        if (pick.quantity < 1)
            throw AppError(QStringLiteral("Order at least one pack of %1").arg(pick.row.medicineName));
        if (!pick.row.lastSupplierId) {
            made.withoutSupplier << pick.row.medicineName;
            continue;
        }
        const QString supplierId = *pick.row.lastSupplierId;
        auto it = bySupplier.constFind(supplierId);
        if (it == bySupplier.constEnd()) {
            PurchaseOrderModel order;
            order.supplierId = supplierId;
            order.supplierName = pick.row.lastSupplierName.value_or(supplierId);
            order.coverDays = coverDays;
            // The size is read before the append, so it is the index the new order is about to
            // get: 0 for the first supplier.
            it = bySupplier.insert(supplierId, orders.size());
            orders << order;
        }
        PurchaseOrderItemModel line;
        line.medicineId = pick.row.medicineId;
        line.medicineName = pick.row.medicineName;
        line.quantity = pick.quantity;
        line.lastRate = pick.row.lastPurchaseRate;
        orders[*it].items << line;
    }
    // When no pick has a supplier the store is not called and made.orders stays empty.
    if (!orders.isEmpty())
        made.orders = DatabaseHelper::instance().createPurchaseOrders(orders);
    return made;
}

} // namespace PurchaseOrders
