/*
 * Carries a catalogue product between its struct, a JSON row and a stored row, declares the
 * medicines table, and answers questions about units, schedules and changes. Stock figures pass
 * one way: fromRow takes current_stock when the query supplies it, but toMap writes neither stock
 * field. A product sent through toMap and fromMap therefore comes back with both at 0.
 */
#include "MedicineModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

bool MedicineModel::isStripLike(const QString& unit) {
    // The match is exact, case included, so "strip" is not strip-like. It matters to sellsLoose: a
    // "Strip" with pack size 1 may be opened, a "Bottle" with pack size 1 may not.
    return unit == QLatin1String("Tablet") || unit == QLatin1String("Strip") ||
           unit == QLatin1String("Capsule");
}

bool MedicineModel::isNRX() const {
    // These texts must match the stored schedule type exactly; "Schedule H" gives false.
    return scheduleType == QLatin1String("Narcotic / NRX") || scheduleType == QLatin1String("Schedule H1");
}

MedicineModel MedicineModel::copyWith(const Changes& c) const {
    // Starting from a full copy keeps whatever Changes cannot name, looseTablets included.
    MedicineModel copy = *this;
    copy.name = c.name.value_or(name);
    copy.genericName = c.genericName.value_or(genericName);
    copy.manufacturer = c.manufacturer.value_or(manufacturer);
    copy.category = c.category.value_or(category);
    copy.scheduleType = c.scheduleType.value_or(scheduleType);
    copy.packSize = c.packSize.value_or(packSize);
    copy.unit = c.unit.value_or(unit);
    copy.minStockAlert = c.minStockAlert.value_or(minStockAlert);
    copy.rackLocation = c.rackLocation.value_or(rackLocation);
    // As an absent change means keep, a barcode can be replaced here but not removed.
    if (c.barcode)
        copy.barcode = c.barcode;
    // The time moves even when no change was given.
    copy.updatedAt = Clock::now();
    return copy;
}

Json MedicineModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["name"] = text(name);
    row["generic_name"] = text(genericName);
    row["manufacturer"] = text(manufacturer);
    row["category"] = text(category);
    row["hsn_code"] = text(hsnCode);
    row["schedule_type"] = text(scheduleType);
    row["pack_size"] = packSize;
    row["unit"] = text(unit);
    row["min_stock_alert"] = minStockAlert;
    row["rack_location"] = text(rackLocation);
    row["barcode"] = text(barcode);
    row["created_at"] = dateTime(createdAt);
    row["updated_at"] = dateTime(updatedAt);
    return row;
}

MedicineModel MedicineModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "medicines"));
}

MedicineModel MedicineModel::fromRow(const RowReader& r) {
    // The fallbacks stand in for columns that may be null, and can differ from a new product's
    // values: a missing category reads as General, while a new one starts empty. looseTablets is
    // not set here and stays 0 until the caller fills it in.
    return MedicineModel{
        .id = r.requiredText("id"),
        .name = r.requiredText("name"),
        .genericName = r.sharedText("generic_name", QString()),
        .manufacturer = r.sharedText("manufacturer", QString()),
        .category = r.sharedText("category", QStringLiteral("General")),
        .hsnCode = r.sharedText("hsn_code", Gst::kDefaultHsn),
        .scheduleType = r.sharedText("schedule_type", QStringLiteral("Normal")),
        .packSize = r.integer("pack_size", 10),
        .unit = r.sharedText("unit", QStringLiteral("Strip")),
        .minStockAlert = r.integer("min_stock_alert", 10),
        .rackLocation = r.sharedText("rack_location", QStringLiteral("Unassigned")),
        .barcode = r.optionalText("barcode"),
        .createdAt = r.dateTime("created_at"),
        .updatedAt = r.dateTime("updated_at"),
        .currentStock = r.integer("current_stock", 0),
    };
}

namespace {

// Texts re-read from the same list mostly share their data: that is answered without comparing
// characters, 20,000 rows at a time.
bool sameText(const QString& a, const QString& b) {
    // Equal sizes come first, since one data pointer proves equality only for texts of the same
    // length. Texts with separate data still get the full comparison, so sharing affects speed and
    // not the answer. A null and an empty text count as equal.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

// The fields are listed by hand, so a new one must be added here or lists will miss its changes.
// The barcode is optional and compared as such: an absent one differs from an empty one.
bool MedicineModel::sameFields(const MedicineModel& other) const {
    // The numbers first, as they are what a sale changes.
    return currentStock == other.currentStock && looseTablets == other.looseTablets &&
           minStockAlert == other.minStockAlert && packSize == other.packSize && sameText(id, other.id) &&
           sameText(name, other.name) && sameText(genericName, other.genericName) &&
           sameText(manufacturer, other.manufacturer) && sameText(unit, other.unit) &&
           sameText(rackLocation, other.rackLocation) && sameText(scheduleType, other.scheduleType) &&
           sameText(category, other.category) && sameText(hsnCode, other.hsnCode) && barcode == other.barcode;
}

Schema::Table MedicineModel::table() {
    // Apart from id and name the columns accept null, so the defaults for missing values live in
    // fromRow and not in the schema.
    return {"medicines",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"generic_name", "TEXT", ""},
             {"manufacturer", "TEXT", ""},
             {"category", "TEXT", ""},
             {"hsn_code", "TEXT", ""},
             {"schedule_type", "TEXT", ""},
             {"pack_size", "INTEGER", ""},
             {"unit", "TEXT", ""},
             {"min_stock_alert", "INTEGER", ""},
             {"rack_location", "TEXT", ""},
             {"barcode", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}
