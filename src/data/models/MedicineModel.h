#pragma once

#include "core/Clock.h"
#include "core/Gst.h"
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

// A product of the catalogue (table medicines).
struct MedicineModel {
    QString id = Uuid::v4();
    QString name;
    QString genericName;
    QString manufacturer;
    QString category;
    QString hsnCode = Gst::kDefaultHsn;
    QString scheduleType = QStringLiteral("Normal");
    int packSize = 10;
    QString unit = QStringLiteral("Strip");
    int minStockAlert = 10;
    QString rackLocation = QStringLiteral("Unassigned");
    std::optional<QString> barcode = std::nullopt;
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    int currentStock = 0; // not stored: the catalogue query's current_stock (whole packs)
    int looseTablets = 0; // not stored: the tablets of its batches' opened packs

    // Schedule H1 and narcotic sales need the prescription register; plain Schedule H does not.
    bool isNRX() const;

    // Units bought and sold by the strip: a pack size counts the tablets or capsules of one strip.
    static bool isStripLike(const QString& unit);
    // Whether a pack may be opened and sold by the piece: a strip, or any pack of more than one.
    bool sellsLoose() const { return isStripLike(unit) || packSize > 1; }

    struct Changes {
        // Each starts absent, so callers name only what they replace.
        std::optional<QString> name{}, genericName{}, manufacturer{}, category{}, scheduleType{};
        std::optional<int> packSize{};
        std::optional<QString> unit{};
        std::optional<int> minStockAlert{};
        std::optional<QString> rackLocation{}, barcode{};
    };
    // Keeps id, hsnCode, createdAt and currentStock; updatedAt becomes now.
    MedicineModel copyWith(const Changes& changes) const;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static MedicineModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static MedicineModel fromRow(const RowReader& reader);

    bool operator==(const MedicineModel& other) const { return id == other.id; }
    // Every field but the two times equal (== compares ids only), so a list can tell which of its
    // rows changed.
    bool sameFields(const MedicineModel& other) const;
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(MedicineModel, Q_RELOCATABLE_TYPE);

inline size_t qHash(const MedicineModel& medicine, size_t seed = 0) {
    return qHash(medicine.id, seed);
}
