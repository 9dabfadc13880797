#pragma once

#include "ReorderList.h"
#include "data/models/PurchaseOrderModel.h"

#include <QList>
#include <QStringList>

// Turning picked reorder rows into purchase orders: one per supplier, each row to the supplier it was
// last bought from, in the order the suppliers first appear among the picks.
namespace PurchaseOrders {

struct Pick {
    ReorderRow row;
    int quantity = 0; // packs, as the pharmacist left it
};

struct Made {
    QList<PurchaseOrderModel> orders; // stored and numbered
    QStringList withoutSupplier;      // picked medicines never bought, so with no supplier to order from
};

// Stores the orders in one transaction (StorageError leaves none). Picks of fewer than one pack are
// refused (AppError) before anything is stored.
Made make(const QList<Pick>& picks, int coverDays);

} // namespace PurchaseOrders
