/*
 * Carries an invoice header between its struct, a JSON row and a stored row, and declares the
 * invoices table. The lines travel apart: readers take them as an argument and attach them, and
 * toMap leaves them out, so whoever stores an invoice must store its items separately. A cloud
 * document first has its two flags brought to 0 or 1 by rowFromDocument, then takes the same
 * fromMap, fromRow and toMap path as other rows.
 */
#include "InvoiceModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json InvoiceModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["invoice_number"] = text(invoiceNumber);
    row["customer_id"] = text(customerId);
    row["customer_name"] = text(customerName);
    row["customer_phone"] = text(customerPhone);
    row["doctor_name"] = text(doctorName);
    row["doctor_reg_no"] = text(doctorRegNo);
    row["subtotal"] = subtotal;
    row["discount_amount"] = discountAmount;
    row["tax_amount"] = taxAmount;
    row["round_off"] = roundOff;
    row["total_amount"] = totalAmount;
    row["payment_mode"] = text(paymentMode);
    row["paid_amount"] = paidAmount;
    row["due_amount"] = dueAmount;
    // Flags are written as 1 or 0, not as JSON booleans, because their columns are INTEGER.
    row["is_nrx_sale"] = isNrxSale ? 1 : 0;
    row["prescription_notes"] = text(prescriptionNotes);
    row["status"] = text(status);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    row["customer_gstin"] = text(customerGstin);
    row["customer_address"] = text(customerAddress);
    row["place_of_supply"] = text(placeOfSupply);
    row["invoice_type"] = text(invoiceType);
    row["prices_include_tax"] = pricesIncludeTax ? 1 : 0;
    return row;
}

InvoiceModel InvoiceModel::fromMap(const Json& row, QList<InvoiceItemModel> items) {
    return fromRow(RowReader(row, "invoices"), std::move(items));
}

Json InvoiceModel::rowFromDocument(const Json& document) {
    // Work on a copy, so the caller's document stays as it was and the iterator found in it below
    // stays valid while the copy is written.
    Json flagged = document;
    for (const char* flag : {"is_nrx_sale", "prices_include_tax"}) {
        const auto value = document.find(flag);
        // An absent flag is left absent, so fromRow's own reading of a missing flag decides.
        if (value == document.end())
            continue;
        // A boolean counts as it stands and a number is set when it equals 1, so true, 1 and 1.0
        // become 1. Other values, such as 2, null or the text "1", become 0.
        const bool set =
            value->is_boolean() ? value->get<bool>() : value->is_number() && value->get<double>() == 1.0;
        flagged[flag] = set ? 1 : 0;
    }
    return fromMap(flagged).toMap();
}

InvoiceModel InvoiceModel::fromRow(const RowReader& r, QList<InvoiceItemModel> items) {
    // Subtotal and total are required, while discount, tax, round-off, paid and due amounts fall
    // back to 0. The initialisers must follow the order of the struct's fields, which is why items
    // sits in the middle here though it has no column.
    return InvoiceModel{
        .id = r.requiredText("id"),
        .invoiceNumber = r.requiredText("invoice_number"),
        .customerId = r.optionalText("customer_id"),
        .customerName = r.text("customer_name", QStringLiteral("Walk-in Customer")),
        .customerPhone = r.text("customer_phone", QString()),
        .doctorName = r.optionalText("doctor_name"),
        .doctorRegNo = r.optionalText("doctor_reg_no"),
        .subtotal = r.requiredReal("subtotal"),
        .discountAmount = r.real("discount_amount", 0),
        .taxAmount = r.real("tax_amount", 0),
        .roundOff = r.real("round_off", 0),
        .totalAmount = r.requiredReal("total_amount"),
        .paymentMode = r.text("payment_mode", QStringLiteral("Cash")),
        .paidAmount = r.real("paid_amount", 0),
        .dueAmount = r.real("due_amount", 0),
        .isNrxSale = r.flag("is_nrx_sale"),
        .prescriptionNotes = r.optionalText("prescription_notes"),
        .status = r.text("status", QStringLiteral("Completed")),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        .items = std::move(items),
        .customerGstin = r.optionalText("customer_gstin"),
        .customerAddress = r.optionalText("customer_address"),
        .placeOfSupply = r.optionalText("place_of_supply"),
        .invoiceType = r.text("invoice_type", kTaxInvoice),
        .pricesIncludeTax = r.flag("prices_include_tax"),
    };
}

bool InvoiceModel::isInterState(const QString& shopStateCode) const {
    // An unknown state on either side answers false, so the sale counts as within the state. Codes
    // are compared as text: "29" against a shop in "27" is true and "27" against "27" is false,
    // but "7" and "07" would differ, so both sides need the two-digit form.
    return placeOfSupply && !placeOfSupply->isEmpty() && !shopStateCode.isEmpty() &&
           *placeOfSupply != shopStateCode;
}

Schema::Table InvoiceModel::table() {
    // The columns marked 8 came with that upgrade step and stand last, in creation order.
    // prices_include_tax is NOT NULL, so it needs its default for the rows that were already
    // there; 0 is right for them, as their tax was added on top.
    return {"invoices",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"customer_id", "TEXT", ""},
             {"customer_name", "TEXT", ""},
             {"customer_phone", "TEXT", ""},
             {"doctor_name", "TEXT", ""},
             {"doctor_reg_no", "TEXT", ""},
             {"subtotal", "REAL", "NOT NULL"},
             {"discount_amount", "REAL", "DEFAULT 0.0"},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"round_off", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             {"payment_mode", "TEXT", ""},
             {"paid_amount", "REAL", "NOT NULL"},
             {"due_amount", "REAL", "DEFAULT 0.0"},
             {"is_nrx_sale", "INTEGER", "DEFAULT 0"},
             {"prescription_notes", "TEXT", ""},
             {"status", "TEXT", "DEFAULT 'Completed'"},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // The buyer's GSTIN and address as on the bill, and the place of supply's state code.
             {"customer_gstin", "TEXT", "", 8},
             {"customer_address", "TEXT", "", 8},
             {"place_of_supply", "TEXT", "", 8},
             // "Tax Invoice", or "Bill of Supply" under the composition scheme.
             {"invoice_type", "TEXT", Schema::defaultClause(kTaxInvoice), 8},
             // 1 when the prices included GST (every bill since this column); 0: tax was added on top.
             {"prices_include_tax", "INTEGER", "NOT NULL DEFAULT 0", 8}},
            {}};
}
