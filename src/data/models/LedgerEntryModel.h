#pragma once

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One movement on a customer's or supplier's account (table ledger_entries).
struct LedgerEntryModel {
    QString id = Uuid::v4();
    QString partyType;       // "customer" or "supplier"
    QString partyId;
    QString partyName;
    QString transactionType; // "debit" or "credit"
    double amount = 0;       // always positive; the direction is transactionType
    QString referenceType;   // "sale", "purchase", "payment_in" or "payment_out"
    std::optional<QString> referenceId = std::nullopt;
    QString paymentMode = QStringLiteral("Cash");
    std::optional<QString> notes = std::nullopt;
    double balanceAfter = 0; // the party's balance after this movement
    QDateTime createdAt = Clock::now();

    // The row form the account transactions write (and queue).
    Json toMap() const;
    static LedgerEntryModel fromMap(const Json& row);
};
