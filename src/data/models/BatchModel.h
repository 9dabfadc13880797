#pragma once

#include "core/Clock.h"
#include "core/Gst.h"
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

// Stock of one medicine with one batch number and expiry (table batches).
struct BatchModel {
    QString id = Uuid::v4();
    QString medicineId;
    QString batchNumber;
    QString expiryDate; // as entered; read through Formatters
    double purchaseRate = 0;
    double mrp = 0;
    double saleRate = 0;
    double gstPercent = Gst::kDefaultRate;
    int stockQuantity = 0; // whole packs
    std::optional<QString> supplierId = std::nullopt;
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    int looseTablets = 0; // tablets left in the opened pack
    // Not stored: joined from medicines by the batch queries.
    std::optional<QString> medicineName = std::nullopt;

    int daysRemaining() const;
    bool isExpired() const;
    bool isUrgentExpiry() const; // not expired, at most 30 days left
    bool isNearExpiry() const;   // not expired, at most 90 days left (urgent ones included)
    // Whole packs times the pack size plus the opened pack's tablets (a pack size below 2 counts 1).
    qint64 tabletsInStock(int packSize) const;
    bool hasStock() const { return stockQuantity > 0 || looseTablets > 0; }

    // Every field, so a list can tell which of its rows changed.
    bool operator==(const BatchModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static BatchModel fromMap(const Json& row);
    // The stored row of one read from a cloud document; refuses (RecordError) an expiry that names
    // no real month, which the lenient reading would carry into another one.
    static Json rowFromDocument(const Json& document);
    // The current row of a store query (see RowReader).
    static BatchModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(BatchModel, Q_RELOCATABLE_TYPE);
