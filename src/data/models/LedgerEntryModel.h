#pragma once

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

// One movement on a customer's or supplier's account (table ledger_entries).
struct LedgerEntryModel {
    QString id = Uuid::v4();
    QString partyType; // "customer" or "supplier"
    QString partyId;
    QString partyName;
    QString transactionType; // "debit" or "credit"
    double amount = 0;       // always positive; the direction is transactionType
    QString referenceType;   // "sale", "purchase", "payment_in" or "payment_out"
    std::optional<QString> referenceId = std::nullopt;
    QString paymentMode = QStringLiteral("Cash");
    std::optional<QString> notes = std::nullopt;
    double balanceAfter = 0; // the party's balance after this movement
    // What the party owed just before a payment, as its voucher showed it; none for other entries
    // and for payments stored before it was kept.
    std::optional<double> balanceBefore = std::nullopt;
    QDateTime createdAt = Clock::now();

    // The row form the account transactions write (and queue).
    // Every field, so a list can tell which of its rows changed.
    bool operator==(const LedgerEntryModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static LedgerEntryModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static LedgerEntryModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(LedgerEntryModel, Q_RELOCATABLE_TYPE);
