/*
 * Carries a supplier between memory, a JSON row and the suppliers table. Both reading paths meet
 * in fromRow: fromMap only wraps the JSON in a RowReader first. The column names are spelled out
 * separately in toMap, fromRow and table, so a renamed or added column has to be changed in all
 * three.
 */
#include "SupplierModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

SupplierModel SupplierModel::copyWith(std::optional<double> newOutstandingBalance) const {
    SupplierModel copy = *this;
    // An empty optional keeps the present balance, while an explicit 0 clears it: from 250,
    // nullopt gives 250 and 0 gives 0.
    copy.outstandingBalance = newOutstandingBalance.value_or(outstandingBalance);
    return copy;
}

Json SupplierModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["name"] = text(name);
    row["phone"] = text(phone);
    row["email"] = text(email);
    row["gstin"] = text(gstin);
    row["dl_number"] = text(dlNumber);
    row["address"] = text(address);
    row["outstanding_balance"] = outstandingBalance;
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    return row;
}

SupplierModel SupplierModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "suppliers"));
}

SupplierModel SupplierModel::fromRow(const RowReader& r) {
    // Every member is given a value here, so the header's defaults (a fresh id, the current time)
    // don't run for a stored row.
    return SupplierModel{
        .id = r.requiredText("id"),
        .name = r.requiredText("name"),
        .phone = r.requiredText("phone"),
        .email = r.optionalText("email"),
        .gstin = r.optionalText("gstin"),
        .dlNumber = r.optionalText("dl_number"),
        .address = r.optionalText("address"),
        .outstandingBalance = r.real("outstanding_balance", 0),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
    };
}

bool SupplierModel::sameFields(const SupplierModel& other) const {
    // The fields are listed by hand: one added to the struct but not here could change without a
    // list noticing. The balance is compared exactly, with no tolerance.
    return id == other.id && name == other.name && phone == other.phone && email == other.email &&
           gstin == other.gstin && dlNumber == other.dlNumber && address == other.address &&
           outstandingBalance == other.outstandingBalance && createdAt == other.createdAt &&
           updatedAt == other.updatedAt;
}

Schema::Table SupplierModel::table() {
    return {"suppliers",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"phone", "TEXT", "NOT NULL"},
             {"email", "TEXT", ""},
             {"gstin", "TEXT", ""},
             {"dl_number", "TEXT", ""},
             {"address", "TEXT", ""},
             {"outstanding_balance", "REAL", "DEFAULT 0.0"},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}
