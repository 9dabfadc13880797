/*
 * Converts a purchase order line between its struct, its JSON row and a query row, and describes
 * its table. Only the last rate may be absent; a missing value in another column makes fromRow()
 * throw.
 */
#include "PurchaseOrderItemModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json PurchaseOrderItemModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["order_id"] = text(orderId);
    row["medicine_id"] = text(medicineId);
    row["medicine_name"] = text(medicineName);
    row["quantity"] = quantity;
    // An unknown rate is written as null rather than 0, so it stays distinct from a recorded rate
    // of 0.
    row["last_rate"] = lastRate ? Json(*lastRate) : Json();
    return row;
}

PurchaseOrderItemModel PurchaseOrderItemModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "purchase_order_items"));
}

PurchaseOrderItemModel PurchaseOrderItemModel::fromRow(const RowReader& r) {
    return PurchaseOrderItemModel{
        .id = r.requiredText("id"),
        .orderId = r.requiredText("order_id"),
        .medicineId = r.requiredText("medicine_id"),
        .medicineName = r.requiredText("medicine_name"),
        .quantity = r.requiredInt("quantity"),
        .lastRate = r.has("last_rate") ? std::optional<double>(r.requiredReal("last_rate")) : std::nullopt,
    };
}

Schema::Table PurchaseOrderItemModel::table() {
    return {"purchase_order_items",
            {{"id", "TEXT", "PRIMARY KEY", 9},
             {"order_id", "TEXT", "NOT NULL", 9},
             {"medicine_id", "TEXT", "NOT NULL", 9},
             {"medicine_name", "TEXT", "NOT NULL", 9},
             {"quantity", "INTEGER", "NOT NULL", 9},
             {"last_rate", "REAL", "", 9}},
            {{"order_id", "purchase_orders"}},
            9};
}
