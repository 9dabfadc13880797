#pragma once

#include "PurchaseDraftItem.h"

#include <QString>
#include <QStringList>
#include <optional>

// How the texts of the line form and of the edit-line dialog become a purchase line: the unit
// rules, the fallbacks, and the checks whose messages stand under the fields.
namespace PurchaseLineRules {

// The dosage forms a medicine is catalogued in, in the order the selectors offer them.
const QStringList& units();

// The most packs one line may bring in; keeps quantity plus free quantity a sound whole number.
inline constexpr int maxPacks = 1'000'000;

// The texts of a line as typed.
struct Form {
    QString batchNumber;
    QString expiry;
    QString unit = QStringLiteral("Tablet");
    QString tabsPerStrip = QStringLiteral("10");
    QString purchaseRate;
    QString mrp;
    QString saleRate;
    QString quantity = QStringLiteral("10");
    QString freeQuantity = QStringLiteral("0");
    std::optional<double> gstPercent = Gst::kDefaultRate; // none: no slab chosen
    // The medicine's HSN code as typed; none where the form has no such field (the code stays).
    std::optional<QString> hsnCode{};
};

// One message per field, empty where the field is fine.
struct Errors {
    QString batchNumber;
    QString expiry;
    QString tabsPerStrip;
    QString hsnCode;
    QString purchaseRate;
    QString mrp;
    QString saleRate;
    QString quantity;
    QString freeQuantity;
    QString gst;

    bool any() const;
    // The first message in form order, for the notice.
    QString first() const;
};

struct Reading {
    PurchaseDraftItem item; // the medicine is left for the caller to set
    int packSize = 1;
    // The HSN code for the line's medicine (trimmed) when the form gave a valid one.
    std::optional<QString> hsnCode;
    Errors errors;
    bool ok() const { return !errors.any(); }
};

// "" when the text is an expiry of an accepted form, else the message for the field.
QString expiryError(const QString& text);

// A new line from the form: a normal line, or with `freeLine` a free one (no rate, no GST, only
// free packs). Batch numbers are trimmed and upper-cased, expiries trimmed.
Reading readNewLine(const Form& form, bool freeLine);

// The edit-line dialog's texts over an existing line: an empty number keeps the line's value
// unless the program had filled that value in, which the user must then give.
Reading readEditedLine(const Form& form, const PurchaseDraftItem& line);

} // namespace PurchaseLineRules
