/*
 * Converts a supplier invoice header between its struct, its JSON row and a query row, and
 * describes its table. The invoice lines travel separately: toMap() leaves them out, and the
 * reading methods take them as a ready list and move it into the result without checking that the
 * lines belong to this invoice.
 */
#include "PurchaseModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json PurchaseModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["supplier_id"] = text(supplierId);
    row["supplier_name"] = text(supplierName);
    row["invoice_number"] = text(invoiceNumber);
    row["invoice_date"] = dateTime(invoiceDate);
    row["subtotal"] = subtotal;
    row["tax_amount"] = taxAmount;
    row["discount"] = discount;
    row["total_amount"] = totalAmount;
    row["payment_status"] = text(paymentStatus);
    // Missing notes are written as null and read back as none, while empty notes stay an empty
    // text.
    row["notes"] = text(notes);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    return row;
}

PurchaseModel PurchaseModel::fromMap(const Json& row, QList<PurchaseItemModel> items) {
    return fromRow(RowReader(row, "purchases"), std::move(items));
}

// Identity columns, subtotal and total must be present, or the reader throws. An absent tax or
// discount reads as 0 and an absent payment status as "Unpaid", matching the defaults in table().
// Dates do not throw: an unreadable invoice_date becomes the time of reading, and a later toMap()
// would write that time.
PurchaseModel PurchaseModel::fromRow(const RowReader& r, QList<PurchaseItemModel> items) {
    return PurchaseModel{
        .id = r.requiredText("id"),
        .supplierId = r.requiredText("supplier_id"),
        .supplierName = r.requiredText("supplier_name"),
        .invoiceNumber = r.requiredText("invoice_number"),
        .invoiceDate = r.dateTime("invoice_date"),
        .subtotal = r.requiredReal("subtotal"),
        .taxAmount = r.real("tax_amount", 0),
        .discount = r.real("discount", 0),
        .totalAmount = r.requiredReal("total_amount"),
        .paymentStatus = r.text("payment_status", QStringLiteral("Unpaid")),
        .notes = r.optionalText("notes"),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        .items = std::move(items),
    };
}

Schema::Table PurchaseModel::table() {
    return {"purchases",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"supplier_id", "TEXT", "NOT NULL"},
             {"supplier_name", "TEXT", "NOT NULL"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"invoice_date", "TEXT", "NOT NULL"},
             {"subtotal", "REAL", "NOT NULL"},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"discount", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             {"payment_status", "TEXT", "DEFAULT 'Unpaid'"},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}
