/*
 * Turns one line of the vision model's JSON into an invoice item and fills in what the line lacks.
 * For each field fromJson tries one or more keys in order and records in a bit mask which fields
 * were not given. Text fields accept any JSON value, while a number field of another type throws
 * AppError, so no item comes out of that line. The unit is settled before the pack size, which
 * depends on it.
 */
#include "OcrPurchaseItem.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "data/models/MedicineModel.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// The first of the keys whose value is present and not null.
const Json* firstPresent(const Json& line, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = line.find(key);
        // A null is passed over like a missing key: with "purchase_rate" null and "rate" 5, the
        // rate is 5. The pointer returned leads into `line` and must not outlive it.
        if (it != line.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

QString textForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString textOf(const Json& line, std::initializer_list<const char*> keys, const QString& fallback) {
    const Json* value = firstPresent(line, keys);
    return value ? textForm(*value) : fallback;
}

double numberOf(const Json& line, std::initializer_list<const char*> keys, double fallback) {
    const Json* value = firstPresent(line, keys);
    if (!value)
        return fallback;
    // A quoted number such as "12" is refused, not converted. The message names the field by the
    // first key of its list, whichever key held the value.
    if (!value->is_number())
        throw AppError(QStringLiteral("type error: \"%1\" must be a number, not %2")
                           .arg(QLatin1String(*keys.begin()), textForm(*value)));
    return value->get<double>();
}

int wholeOf(const Json& line, std::initializer_list<const char*> keys, int fallback) {
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double number = std::trunc(numberOf(line, keys, fallback));
    // Tested while still a double, because casting an out-of-range double to int is undefined. The
    // negated form also refuses NaN, for which both comparisons are false.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        throw AppError(
            QStringLiteral("type error: \"%1\" is out of range").arg(QLatin1String(*keys.begin())));
    return static_cast<int>(number);
}

} // namespace

QString OcrPurchaseItem::inferUnit(const QString& productName) {
    struct Row {
        std::initializer_list<const char*> words;
        const char* unit;
    };
    static const Row rows[] = {
        {{"syp", "syrup", "susp", "liquid"}, "Syrup"},         {{"cap", "capsule"}, "Capsule"},
        {{"inj", "vial", "ampoule"}, "Injection / Vial"},      {{"drop", "drops", "eye drop"}, "Drops"},
        {{"oint", "cream", "gel", "tube"}, "Ointment / Tube"},
    };
    const QString name = productName.toLower();
    // The first row with a word found anywhere in the lower-cased name decides, so row order
    // matters: a name holding both "syrup" and "drops" gives Syrup.
    for (const Row& row : rows) {
        for (const char* word : row.words) {
            if (name.contains(QLatin1String(word)))
                return QString::fromLatin1(row.unit);
        }
    }
    return QStringLiteral("Tablet");
}

OcrPurchaseItem OcrPurchaseItem::fromJson(const Json& line) {
    if (!line.is_object())
        throw AppError(QStringLiteral("type error: an invoice line must be a JSON object"));
    OcrPurchaseItem item;
    const auto absent = [&](std::initializer_list<const char*> keys, Field field) {
        if (firstPresent(line, keys) == nullptr)
            item.defaulted |= field;
    };
    // These key lists must match the ones read below; if one changes alone, the mask and the
    // values disagree.
    absent({"medicine_name", "name"}, MedicineName);
    absent({"batch_number", "batch"}, BatchNumber);
    absent({"expiry_date", "expiry"}, ExpiryDate);
    absent({"quantity"}, Quantity);
    absent({"free_quantity"}, FreeQuantity);
    absent({"purchase_rate", "rate"}, PurchaseRate);
    absent({"mrp"}, Mrp);
    // A sale rate taken from the line's own "mrp" counts as given and is not marked.
    absent({"sale_rate", "mrp"}, SaleRate);
    absent({"gst_percent"}, GstPercent);
    absent({"pack_size", "tabs_per_strip"}, PackSize);

    item.medicineName = textOf(line, {"medicine_name", "name"}, QStringLiteral("Unknown Medicine"));
    // Without a batch, the clock's milliseconds modulo 10000 make one: 1700000001234 gives
    // BAT-1234.
    item.batchNumber = textOf(line, {"batch_number", "batch"},
                              QStringLiteral("BAT-%1").arg(Clock::now().toMSecsSinceEpoch() % 10000));
    item.expiryDate = textOf(line, {"expiry_date", "expiry"}, QStringLiteral("2026-12-31"));
    item.quantity = wholeOf(line, {"quantity"}, 1);
    item.freeQuantity = wholeOf(line, {"free_quantity"}, 0);
    item.purchaseRate = numberOf(line, {"purchase_rate", "rate"}, 0);
    item.mrp = numberOf(line, {"mrp"}, 0);
    item.saleRate = numberOf(line, {"sale_rate", "mrp"}, 0);
    item.gstPercent = numberOf(line, {"gst_percent"}, Gst::kDefaultRate);

    // Trimmed first, so a unit of blanks counts as not given: it is marked as defaulted and
    // guessed from the name.
    const QString given = textOf(line, {"dosage_form", "unit", "type"}, {}).trimmed();
    if (given.isEmpty())
        item.defaulted |= Unit;
    item.unit = given.isEmpty() ? inferUnit(textOf(line, {"medicine_name", "name"}, {})) : given;

    item.hsnCode = textOf(line, {"hsn", "hsn_code"}, {});

    item.packSize = wholeOf(line, {"pack_size", "tabs_per_strip"}, 10);
    // Only strips come in tens; ten of anything else is the model's default, not a pack.
    if (!MedicineModel::isStripLike(item.unit) && item.packSize == 10)
        item.packSize = 1;
    return item;
}
