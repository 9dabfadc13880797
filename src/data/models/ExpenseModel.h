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

// A shop expense (table expenses).
struct ExpenseModel {
    QString id = Uuid::v4();
    QString category;
    QString title;
    double amount = 0;
    QString paymentMode = QStringLiteral("Cash");
    std::optional<QString> notes = std::nullopt;
    QDateTime date = Clock::now(); // the day the expense belongs to
    QDateTime createdAt = Clock::now();

    struct Changes {
        // Each starts absent, so callers name only what they replace.
        std::optional<QString> category{}, title{};
        std::optional<double> amount{};
        std::optional<QString> paymentMode{}, notes{};
        std::optional<QDateTime> date{};
    };
    // Absent values keep the old ones (notes included); id and createdAt never change.
    ExpenseModel copyWith(const Changes& changes) const;

    // Every field, so a list can tell which of its rows changed.
    bool operator==(const ExpenseModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static ExpenseModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static ExpenseModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(ExpenseModel, Q_RELOCATABLE_TYPE);
