/*
 * Carries an account movement between its struct, a JSON row and a stored row, and declares the
 * ledger_entries table. fromMap goes through fromRow, so both ways in treat missing values alike.
 * Balances are copied as given and not worked out here, so the caller must have set them before
 * toMap.
 */
#include "LedgerEntryModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json LedgerEntryModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["party_type"] = text(partyType);
    row["party_id"] = text(partyId);
    row["party_name"] = text(partyName);
    row["transaction_type"] = text(transactionType);
    row["amount"] = amount;
    row["reference_type"] = text(referenceType);
    row["reference_id"] = text(referenceId);
    row["payment_mode"] = text(paymentMode);
    row["notes"] = text(notes);
    row["balance_after"] = balanceAfter;
    row["created_at"] = dateTime(createdAt);
    // Absent is written as null and not as 0, since 0 is a real answer: nothing was owed before
    // the payment.
    row["balance_before"] = balanceBefore ? Json(*balanceBefore) : Json(nullptr);
    return row;
}

LedgerEntryModel LedgerEntryModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "ledger_entries"));
}

LedgerEntryModel LedgerEntryModel::fromRow(const RowReader& r) {
    // balance_before is tested with has() first, so a missing value stays absent; the 0 passed to
    // real() merely fills its fallback argument. Account, direction, amount and balance after are
    // required, because an entry means nothing without them.
    return LedgerEntryModel{
        .id = r.requiredText("id"),
        .partyType = r.requiredText("party_type"),
        .partyId = r.requiredText("party_id"),
        .partyName = r.text("party_name", QString()), // shown only; the id names the party
        .transactionType = r.requiredText("transaction_type"),
        .amount = r.requiredReal("amount"),
        .referenceType = r.requiredText("reference_type"),
        .referenceId = r.optionalText("reference_id"),
        .paymentMode = r.text("payment_mode", QStringLiteral("Cash")),
        .notes = r.optionalText("notes"),
        .balanceAfter = r.requiredReal("balance_after"),
        .balanceBefore =
            r.has("balance_before") ? std::optional<double>(r.real("balance_before", 0)) : std::nullopt,
        .createdAt = r.dateTime("created_at"),
    };
}

Schema::Table LedgerEntryModel::table() {
    // balance_before is last because step 3 added it, although the struct holds it before
    // createdAt. It accepts null, which entries without a recorded earlier balance need.
    return {"ledger_entries",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"party_type", "TEXT", "NOT NULL"},
             {"party_id", "TEXT", "NOT NULL"},
             {"party_name", "TEXT", "NOT NULL"},
             {"transaction_type", "TEXT", "NOT NULL"},
             {"amount", "REAL", "NOT NULL"},
             {"reference_type", "TEXT", "NOT NULL"},
             {"reference_id", "TEXT", ""},
             {"payment_mode", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"balance_after", "REAL", "NOT NULL"},
             {"created_at", "TEXT", ""},
             // A payment's voucher shows what was owed before it; a reprint must show the same.
             {"balance_before", "REAL", "", 3}},
            {}};
}
