/*
 * Converts a purchase line between its struct, its JSON row and a store query's current row, and
 * describes its table. JSON and query rows both end in fromRow(), so they obey the same rules for
 * required columns and fallbacks. The column names in toMap(), fromRow() and table() have to stay
 * in step: a column renamed in one place alone is no longer found by the others.
 */
#include "PurchaseItemModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"
#include "core/Errors.h"
#include "core/Formatters.h"

Json PurchaseItemModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["purchase_id"] = text(purchaseId);
    row["medicine_id"] = text(medicineId);
    row["medicine_name"] = text(medicineName);
    row["batch_number"] = text(batchNumber);
    row["expiry_date"] = text(expiryDate);
    row["purchase_rate"] = purchaseRate;
    row["mrp"] = mrp;
    row["sale_rate"] = saleRate;
    row["gst_percent"] = gstPercent;
    row["quantity"] = quantity;
    row["free_quantity"] = freeQuantity;
    row["total_amount"] = totalAmount;
    return row;
}

PurchaseItemModel PurchaseItemModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "purchase_items"));
}

// Reading and writing back normalises the document: keys that are no column are dropped, an absent
// free_quantity becomes 0, and a quantity of 2.9 becomes 2. A missing required column already
// throws inside fromMap(), before the expiry is checked.
Json PurchaseItemModel::rowFromDocument(const Json& document) {
    const PurchaseItemModel read = fromMap(document);
    if (!Formatters::isRealExpiry(read.expiryDate))
        throw RecordError(
            QStringLiteral("Cannot read a purchase_items row: column expiry_date \"%1\" is not a real month")
                .arg(read.expiryDate));
    return read.toMap();
}

PurchaseItemModel PurchaseItemModel::fromRow(const RowReader& r) {
    return PurchaseItemModel{
        .id = r.requiredText("id"),
        .purchaseId = r.requiredText("purchase_id"),
        .medicineId = r.requiredText("medicine_id"),
        .medicineName = r.requiredText("medicine_name"),
        .batchNumber = r.requiredText("batch_number"),
        .expiryDate = r.requiredText("expiry_date"),
        .purchaseRate = r.requiredReal("purchase_rate"),
        .mrp = r.requiredReal("mrp"),
        .saleRate = r.requiredReal("sale_rate"),
        .gstPercent = r.real("gst_percent", Gst::kUnrecordedRate),
        .quantity = r.requiredInt("quantity"),
        .freeQuantity = r.integer("free_quantity", 0),
        .totalAmount = r.requiredReal("total_amount"),
    };
}

// The default for gst_percent is built from the constant fromRow() falls back to; change both
// together.
Schema::Table PurchaseItemModel::table() {
    return {"purchase_items",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"purchase_id", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"purchase_rate", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"sale_rate", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", Schema::defaultClause(Gst::kUnrecordedRate)},
             {"quantity", "INTEGER", "NOT NULL"},
             {"free_quantity", "INTEGER", "DEFAULT 0"},
             {"total_amount", "REAL", "NOT NULL"}},
            {{"purchase_id", "purchases"}}};
}
