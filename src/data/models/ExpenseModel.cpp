/*
 * Carries an expense between its struct, a JSON row and a stored row, and declares the expenses
 * table. fromMap wraps the JSON in a RowReader and hands it to fromRow, so both ways in share one
 * set of fallbacks. The keys written by toMap, the names read by fromRow and the columns in
 * table() must stay the same.
 */
#include "ExpenseModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

ExpenseModel ExpenseModel::copyWith(const Changes& c) const {
    ExpenseModel copy = *this;
    copy.category = c.category.value_or(category);
    copy.title = c.title.value_or(title);
    copy.amount = c.amount.value_or(amount);
    copy.paymentMode = c.paymentMode.value_or(paymentMode);
    // An absent change means keep, so notes can be replaced, even by an empty text, but not made
    // absent again through here.
    if (c.notes)
        copy.notes = c.notes;
    copy.date = c.date.value_or(date);
    return copy;
}

Json ExpenseModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["category"] = text(category);
    row["title"] = text(title);
    row["amount"] = amount;
    row["payment_mode"] = text(paymentMode);
    row["notes"] = text(notes);
    row["date"] = dateTime(date);
    row["created_at"] = dateTime(createdAt);
    return row;
}

ExpenseModel ExpenseModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "expenses"));
}

ExpenseModel ExpenseModel::fromRow(const RowReader& r) {
    // Category and payment mode have fallbacks, Misc and Cash; id, title and amount are asked for
    // as required, with none.
    return ExpenseModel{
        .id = r.requiredText("id"),
        .category = r.text("category", QStringLiteral("Misc")),
        .title = r.requiredText("title"),
        .amount = r.requiredReal("amount"),
        .paymentMode = r.text("payment_mode", QStringLiteral("Cash")),
        .notes = r.optionalText("notes"),
        .date = r.dateTime("date"),
        .createdAt = r.dateTime("created_at"),
    };
}

Schema::Table ExpenseModel::table() {
    return {"expenses",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"category", "TEXT", "NOT NULL"},
             {"title", "TEXT", "NOT NULL"},
             {"amount", "REAL", "NOT NULL"},
             {"payment_mode", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"date", "TEXT", "NOT NULL"},
             {"created_at", "TEXT", ""}},
            {}};
}
