/*
 * Carries one sale line between its struct, a JSON row and a stored row, and declares the
 * invoice_items table. Both fromMap and rowFromDocument end in fromRow, which picks the fallbacks,
 * and rowFromDocument then goes back out through toMap. The HSN needs care on that path, because
 * reading fills in a code that the line itself may not have.
 */
#include "InvoiceItemModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json InvoiceItemModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["invoice_id"] = text(invoiceId);
    row["medicine_id"] = text(medicineId);
    row["medicine_name"] = text(medicineName);
    row["batch_id"] = text(batchId);
    row["batch_number"] = text(batchNumber);
    row["expiry_date"] = text(expiryDate);
    row["quantity"] = quantity;
    row["unit"] = text(unit);
    row["unit_price"] = unitPrice;
    row["mrp"] = mrp;
    row["gst_percent"] = gstPercent;
    row["tax_amount"] = taxAmount;
    row["discount_percent"] = discountPercent;
    row["total_amount"] = totalAmount;
    row["hsn_code"] = text(hsnCode);
    return row;
}

InvoiceItemModel InvoiceItemModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "invoice_items"));
}

Json InvoiceItemModel::rowFromDocument(const Json& line) {
    // The round trip gives the document's line the store's form: absent optional values get their
    // fallbacks, and keys that toMap does not write are dropped.
    Json row = fromMap(line).toMap();
    // Ask the original line, not the new row: by now fromRow has filled an absent code with the
    // medicine's or Gst::kDefaultHsn. Storing that would fix a guess as the code the line was sold
    // under.
    if (!RowReader(line, "invoice_items").has("hsn_code"))
        row["hsn_code"] = nullptr;
    return row;
}

InvoiceItemModel InvoiceItemModel::fromRow(const RowReader& r) {
    // A row without a GST rate reads as Gst::kUnrecordedRate, while a newly made line starts at
    // Gst::kDefaultRate. The column default in table() uses the same constant as this fallback, so
    // keep the two together.
    return InvoiceItemModel{
        .id = r.requiredText("id"),
        .invoiceId = r.requiredText("invoice_id"),
        .medicineId = r.requiredText("medicine_id"),
        .medicineName = r.requiredText("medicine_name"),
        .batchId = r.requiredText("batch_id"),
        .batchNumber = r.requiredText("batch_number"),
        .expiryDate = r.requiredText("expiry_date"),
        .quantity = r.requiredInt("quantity"),
        .unit = r.text("unit", QStringLiteral("Strip")),
        .unitPrice = r.requiredReal("unit_price"),
        .mrp = r.requiredReal("mrp"),
        .gstPercent = r.real("gst_percent", Gst::kUnrecordedRate),
        .taxAmount = r.real("tax_amount", 0),
        .discountPercent = r.real("discount_percent", 0),
        .totalAmount = r.requiredReal("total_amount"),
        // Lines sold before the column read as their medicine's code (the store's read joins it).
        .hsnCode = r.optionalText("hsn_code")
                       .value_or(r.optionalText("medicine_hsn_code").value_or(Gst::kDefaultHsn)),
    };
}

Schema::Table InvoiceItemModel::table() {
    // hsn_code takes null and has no default, which is what lets rowFromDocument leave it unset.
    return {"invoice_items",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_id", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"batch_id", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"quantity", "INTEGER", "NOT NULL"},
             {"unit", "TEXT", "DEFAULT 'Strip'"},
             {"unit_price", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", Schema::defaultClause(Gst::kUnrecordedRate)},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"discount_percent", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             // The HSN the line was sold under; lines sold before it read their medicine's.
             {"hsn_code", "TEXT", "", 8}},
            {{"invoice_id", "invoices"}}};
}
