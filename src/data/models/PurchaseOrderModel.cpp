/*
 * Converts a purchase order header between its struct, its JSON row and a query row, and describes
 * its table. As the order's lines live in their own table, toMap() omits them and the reading
 * methods attach whatever list the caller passes.
 */
#include "PurchaseOrderModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json PurchaseOrderModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["order_number"] = text(orderNumber);
    row["supplier_id"] = text(supplierId);
    row["supplier_name"] = text(supplierName);
    row["status"] = text(status);
    row["cover_days"] = coverDays;
    // Null until the order is linked to a purchase.
    row["purchase_id"] = text(purchaseId);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    return row;
}

PurchaseOrderModel PurchaseOrderModel::fromMap(const Json& row, QList<PurchaseOrderItemModel> items) {
    return fromRow(RowReader(row, "purchase_orders"), std::move(items));
}

// An absent status reads as kOpen, the same constant table() uses for the column's default, and
// absent cover days read as 0. Absent or unreadable times become the time of reading.
PurchaseOrderModel PurchaseOrderModel::fromRow(const RowReader& r, QList<PurchaseOrderItemModel> items) {
    return PurchaseOrderModel{
        .id = r.requiredText("id"),
        .orderNumber = r.requiredText("order_number"),
        .supplierId = r.requiredText("supplier_id"),
        .supplierName = r.requiredText("supplier_name"),
        .status = r.text("status", kOpen),
        .coverDays = r.integer("cover_days", 0),
        .purchaseId = r.optionalText("purchase_id"),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        .items = std::move(items),
    };
}

// UNIQUE makes the store refuse a second order with the same number.
Schema::Table PurchaseOrderModel::table() {
    return {"purchase_orders",
            {{"id", "TEXT", "PRIMARY KEY", 9},
             {"order_number", "TEXT", "NOT NULL UNIQUE", 9},
             {"supplier_id", "TEXT", "NOT NULL", 9},
             {"supplier_name", "TEXT", "NOT NULL", 9},
             {"status", "TEXT", Schema::defaultClause(kOpen), 9},
             {"cover_days", "INTEGER", "", 9},
             {"purchase_id", "TEXT", "", 9},
             {"created_at", "TEXT", "", 9},
             {"updated_at", "TEXT", "", 9}},
            {},
            9};
}
