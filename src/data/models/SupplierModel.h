#pragma once

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

// A supplier (distributor) the shop buys from (table suppliers).
struct SupplierModel {
    QString id = Uuid::v4();
    QString name;
    QString phone;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> gstin = std::nullopt;
    std::optional<QString> dlNumber = std::nullopt; // drug-licence number
    std::optional<QString> address = std::nullopt;
    double outstandingBalance = 0; // what the shop owes the supplier
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();

    // Whether the shop owes the supplier anything.
    bool isOwed() const { return outstandingBalance > 0; }

    // Only the balance changes; every other field, updatedAt included, stays.
    SupplierModel copyWith(std::optional<double> newOutstandingBalance) const;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static SupplierModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static SupplierModel fromRow(const RowReader& reader);

    bool operator==(const SupplierModel& other) const { return id == other.id; }
    // Every field equal (== compares ids only), so a list can tell which of its rows changed.
    bool sameFields(const SupplierModel& other) const;
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(SupplierModel, Q_RELOCATABLE_TYPE);

inline size_t qHash(const SupplierModel& supplier, size_t seed = 0) {
    return qHash(supplier.id, seed);
}
