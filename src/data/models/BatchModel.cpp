/*
 * Holds the stock rules of a batch and converts it between struct, JSON row and table definition.
 * Expiry questions go to Formatters, as the date is kept as entered. fromMap wraps its JSON in a
 * RowReader and calls fromRow, so JSON rows and query rows are read by the same rules. toMap,
 * fromRow and table each list the columns by name and have to be kept in step.
 */
#include "BatchModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"
#include "core/Errors.h"
#include "core/Formatters.h"

#include <algorithm>

int BatchModel::daysRemaining() const {
    return Formatters::daysUntilExpiry(expiryDate);
}

bool BatchModel::isExpired() const {
    return Formatters::isExpired(expiryDate);
}

// Day 30 itself still counts. The expiry test comes first, as a batch past its date would also
// satisfy the upper limit.
bool BatchModel::isUrgentExpiry() const {
    return !isExpired() && daysRemaining() <= 30;
}

bool BatchModel::isNearExpiry() const {
    return !isExpired() && daysRemaining() <= 90;
}

// 3 packs of 10 with 4 loose tablets give 34; with a pack size of 0 the same batch gives 7. The
// cast comes before the multiplication so the product is formed in 64 bits.
qint64 BatchModel::tabletsInStock(int packSize) const {
    return static_cast<qint64>(stockQuantity) * std::max(packSize, 1) + looseTablets;
}

// medicineName is left out because it has no column in batches; a row written with it would not
// match the table.
Json BatchModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["medicine_id"] = text(medicineId);
    row["batch_number"] = text(batchNumber);
    row["expiry_date"] = text(expiryDate);
    row["purchase_rate"] = purchaseRate;
    row["mrp"] = mrp;
    row["sale_rate"] = saleRate;
    row["gst_percent"] = gstPercent;
    row["stock_quantity"] = stockQuantity;
    row["supplier_id"] = text(supplierId);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    row["loose_tablets"] = looseTablets;
    return row;
}

BatchModel BatchModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "batches"));
}

// Going through the struct and back drops keys that are not batch columns and fills in the
// defaults for missing ones, so the result has the full set of stored columns.
Json BatchModel::rowFromDocument(const Json& document) {
    const BatchModel read = fromMap(document);
    if (!Formatters::isRealExpiry(read.expiryDate))
        throw RecordError(
            QStringLiteral("Cannot read a batches row: column expiry_date \"%1\" is not a real month")
                .arg(read.expiryDate));
    return read.toMap();
}

// The initializers must follow the order in which the struct declares its fields. A missing GST
// rate reads as kUnrecordedRate, not as the kDefaultRate a newly made batch starts with.
BatchModel BatchModel::fromRow(const RowReader& r) {
    return BatchModel{
        .id = r.requiredText("id"),
        .medicineId = r.requiredText("medicine_id"),
        .batchNumber = r.requiredText("batch_number"),
        .expiryDate = r.requiredSharedText("expiry_date"),
        .purchaseRate = r.requiredReal("purchase_rate"),
        .mrp = r.requiredReal("mrp"),
        .saleRate = r.requiredReal("sale_rate"),
        .gstPercent = r.real("gst_percent", Gst::kUnrecordedRate),
        .stockQuantity = r.requiredInt("stock_quantity"),
        .supplierId = r.optionalSharedText("supplier_id"),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        // Rows and documents from before the opened pack was counted hold none.
        .looseTablets = r.integer("loose_tablets", 0),
        .medicineName = r.optionalText("medicine_name"),
    };
}

Schema::Table BatchModel::table() {
    // A row stored without a rate reads as the rate such rows were sold at.
    static const char* const gstDefault = Schema::defaultClause(Gst::kUnrecordedRate);
    // The trailing 2 is the upgrade step that added loose_tablets. SQLite adds a NOT NULL column
    // to an existing table only if it has a non-null default, hence the DEFAULT 0.
    return {"batches",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"purchase_rate", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"sale_rate", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", gstDefault},
             {"stock_quantity", "INTEGER", "NOT NULL"},
             {"supplier_id", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // Tablets left in the opened pack; stock_quantity counts the whole packs.
             {"loose_tablets", "INTEGER", "NOT NULL DEFAULT 0", 2}},
            {{"medicine_id", "medicines"}}};
}
