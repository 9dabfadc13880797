#pragma once

#include "services/OcrInvoiceResult.h"

#include <QString>
#include <optional>

class InventoryProvider;
class PurchaseProvider;
class SupplierProvider;

// Puts what the vision model read from an invoice photo into the purchase draft, as a proposal for
// the user to review: the supplier matched (or created), one line per invoice line with its medicine
// matched by name. Nothing the model said is taken on trust: texts are cleaned and capped, values it
// left out or gave below 0 are marked for the user to fill in (such a line cannot be saved until
// then), medicines missing from the catalogue are stored only when the purchase is saved (flagged
// for their schedule to be checked), a different dosage form for a catalogue medicine is only
// proposed on the line, and an HSN code read as 4 to 8 digits goes to the line's medicine (stored
// with the purchase; anything else leaves the medicine's own).
namespace InvoiceScanIntake {

inline constexpr int maxNameLength = 120;
inline constexpr int maxCodeLength = 40; // invoice and batch numbers, expiries

struct Outcome {
    int linesAdded = 0;
    int linesToReview = 0; // lines holding a value the program filled in
    int newMedicines = 0;
    std::optional<QString> invoiceNumber; // cleaned, when the photo showed one
};

// Trimmed, without control characters, at most maxLength characters.
QString cleanText(const QString& text, int maxLength);

// Throws (AppError, or the store's StorageError from creating the supplier) when it cannot go on;
// lines appended before stay. A result without lines changes nothing and throws AppError.
Outcome apply(const OcrInvoiceResult& result, SupplierProvider& suppliers, InventoryProvider& inventory,
              PurchaseProvider& purchases);

} // namespace InvoiceScanIntake
