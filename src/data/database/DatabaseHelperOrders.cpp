// Purchase orders: numbered and stored with their lines in one transaction, read back newest first.
#include "DatabaseHelper.h"

#include "StoreGuard.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using StoreGuard::guarded;

namespace {

// The highest number of the year's series so far, read inside the caller's transaction.
int lastOrderNumber(SQLite::Database& db, const QString& prefix) {
    // The cast makes MAX compare numbers: as text, "9999" would rank above "10000". A year with no
    // orders gives 0, so its first order becomes number 1.
    SQLite::Statement highest(db, "SELECT COALESCE(MAX(CAST(substr(order_number, ?1) AS INTEGER)), 0) "
                                  "FROM purchase_orders WHERE substr(order_number, 1, ?2) = ?3");
    // SQLite's substr counts from 1. For the eight characters of "PO-2031-" the digits start at
    // position 9, so "PO-2031-0042" yields 42.
    highest.bind(1, static_cast<int>(prefix.size()) + 1);
    highest.bind(2, static_cast<int>(prefix.size()));
    highest.bind(3, prefix.toStdString());
    // An aggregate without GROUP BY returns exactly one row even when nothing matches, so the
    // result needs no check.
    highest.executeStep();
    return highest.getColumn(0).getInt();
}

QList<PurchaseOrderItemModel> orderLines(DatabaseHelper& store, const QString& orderId) {
    QList<PurchaseOrderItemModel> lines;
    // Ordering by rowid returns the lines in the order createPurchaseOrders inserted them. An
    // order without lines gives an empty list.
    SQLite::Statement select(store.database(),
                             "SELECT id FROM purchase_order_items WHERE order_id = ? ORDER BY rowid");
    select.bind(1, orderId.toStdString());
    while (select.executeStep())
        lines << PurchaseOrderItemModel::fromMap(store.rowById(
            QStringLiteral("purchase_order_items"), QString::fromStdString(select.getColumn(0).getString())));
    return lines;
}

} // namespace

QList<PurchaseOrderModel> DatabaseHelper::createPurchaseOrders(QList<PurchaseOrderModel> orders) {
    return guarded([&] {
        SQLite::Database& db = database();
        // Rolls back on destruction unless committed, so a failure in one order leaves none of the
        // list stored.
        SQLite::Transaction transaction(db);
        for (PurchaseOrderModel& order : orders) {
            // The series follows the year of the order's own creation date, not the current clock.
            const QString prefix = QStringLiteral("PO-%1-").arg(order.createdAt.date().year());
            // Orders inserted earlier in this loop are already visible to the query, so two orders
            // of one year after 0042 get 0043 and 0044. Four digits is a minimum width: 9999 is
            // followed by 10000.
            order.orderNumber =
                prefix + QStringLiteral("%1").arg(lastOrderNumber(db, prefix) + 1, 4, 10, QLatin1Char('0'));
            insertRow(QStringLiteral("purchase_orders"), order.toMap());
            for (PurchaseOrderItemModel& line : order.items) {
                // Whatever order id the line arrived with is replaced, because orderLines finds
                // lines by this column alone.
                line.orderId = order.id;
                insertRow(QStringLiteral("purchase_order_items"), line.toMap());
            }
        }
        transaction.commit();
        // The caller gets its orders back with the assigned numbers and the lines' order ids
        // filled in.
        return orders;
    });
}

QList<PurchaseOrderModel> DatabaseHelper::getPurchaseOrders(int limit) {
    return guarded([&] {
        QList<PurchaseOrderModel> orders;
        // Orders created at the same moment fall back to rowid, the later insert first. SQLite
        // treats a negative limit as no limit.
        SQLite::Statement select(
            database(), "SELECT id FROM purchase_orders ORDER BY created_at DESC, rowid DESC LIMIT ?");
        select.bind(1, limit);
        QStringList ids;
        while (select.executeStep())
            ids << QString::fromStdString(select.getColumn(0).getString());
        for (const QString& id : ids) {
            // An id whose row can no longer be read is skipped, so the list may be shorter than
            // the ids.
            if (std::optional<PurchaseOrderModel> order = getPurchaseOrder(id))
                orders << std::move(*order);
        }
        return orders;
    });
}

std::optional<PurchaseOrderModel> DatabaseHelper::getPurchaseOrder(const QString& id) {
    return guarded([&]() -> std::optional<PurchaseOrderModel> {
        const Json row = rowById(QStringLiteral("purchase_orders"), id);
        if (row.is_null())
            return std::nullopt;
        return PurchaseOrderModel::fromMap(row, orderLines(*this, id));
    });
}

void DatabaseHelper::markPurchaseOrderReceived(const QString& orderId, const QString& purchaseId) {
    guarded([&] {
        // An id that matches no order changes nothing and raises no error, as the count from exec
        // is not looked at.
        SQLite::Statement update(database(),
                                 "UPDATE purchase_orders SET status = ?, purchase_id = ?, updated_at = ? "
                                 "WHERE id = ?");
        update.bind(1, PurchaseOrderModel::kReceived.toStdString());
        update.bind(2, purchaseId.toStdString());
        update.bind(3, DateTimeText::write(Clock::now()).toStdString());
        update.bind(4, orderId.toStdString());
        update.exec();
    });
}
