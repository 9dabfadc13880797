/*
 * Converts a customer between struct, JSON row and table definition. fromMap wraps its JSON in a
 * RowReader and passes it to fromRow, so both sources follow the same rules for required and
 * missing values. The twelve column names are written out in toMap, fromRow and table, so a new
 * column has to be entered in all three.
 */
#include "CustomerModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json CustomerModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["name"] = text(name);
    row["phone"] = text(phone);
    row["email"] = text(email);
    row["address"] = text(address);
    row["doctor_name"] = text(doctorName);
    row["credit_limit"] = creditLimit;
    row["outstanding_balance"] = outstandingBalance;
    row["notes"] = text(notes);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    row["gstin"] = text(gstin);
    return row;
}

CustomerModel CustomerModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "customers"));
}

// Only id, name and phone are read as required. The initializers must keep the struct's
// declaration order.
CustomerModel CustomerModel::fromRow(const RowReader& r) {
    return CustomerModel{
        .id = r.requiredText("id"),
        .name = r.requiredText("name"),
        .phone = r.requiredText("phone"),
        .email = r.optionalText("email"),
        .address = r.optionalText("address"),
        .doctorName = r.optionalText("doctor_name"),
        .creditLimit = r.real("credit_limit", defaultCreditLimit),
        .outstandingBalance = r.real("outstanding_balance", 0),
        .notes = r.optionalText("notes"),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        .gstin = r.optionalText("gstin"),
    };
}

// The credit limit's column default comes from the same constant fromRow falls back on, so a row
// stored without one and a row read without one agree. gstin stands last because upgrade step 8
// added it, and added columns go to the end of a table.
Schema::Table CustomerModel::table() {
    static const char* const creditLimitDefault = Schema::defaultClause(defaultCreditLimit);
    return {"customers",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"phone", "TEXT", "NOT NULL"},
             {"email", "TEXT", ""},
             {"address", "TEXT", ""},
             {"doctor_name", "TEXT", ""},
             {"credit_limit", "REAL", creditLimitDefault},
             {"outstanding_balance", "REAL", "DEFAULT 0.0"},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // A business customer's GSTIN, printed on its tax invoices.
             {"gstin", "TEXT", "", 8}},
            {}};
}
