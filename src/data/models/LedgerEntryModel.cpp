#include "LedgerEntryModel.h"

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
    row["balance_before"] = balanceBefore ? Json(*balanceBefore) : Json(nullptr);
    return row;
}

LedgerEntryModel LedgerEntryModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "ledger_entries"));
}

LedgerEntryModel LedgerEntryModel::fromRow(const RowReader& r) {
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
