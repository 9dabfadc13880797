#pragma once

#include "core/Gst.h"
#include "data/models/MedicineModel.h"

#include <QString>
#include <optional>

// One line of a supplier invoice being entered. A plain value: a change replaces the whole line.
// Rates are per pack; free packs add to stock but are never priced.
struct PurchaseDraftItem {
    // The values of a line the program filled in itself (a photo that did not show them): each must
    // be filled in by the user before the purchase can be saved.
    enum Field : unsigned {
        NoField = 0,
        Batch = 1u << 0,
        Expiry = 1u << 1,
        Quantity = 1u << 2,
        FreeQuantity = 1u << 3,
        PurchaseRate = 1u << 4,
        Mrp = 1u << 5,
        SaleRate = 1u << 6,
        Gst = 1u << 7,
        Schedule = 1u << 8, // a medicine new to the catalogue whose schedule nobody has checked
    };

    // A dosage form read from a photo that differs from the catalogue's: applied to the medicine only
    // when the user confirms the line.
    struct UnitChange {
        QString unit;
        int packSize = 1;
    };

    MedicineModel medicine; // its id and name are what the line records
    QString batchNumber;
    QString expiryDate;      // as typed or read, for example "11/27"
    double purchaseRate = 0; // paid to the supplier, before GST
    double mrp = 0;
    double saleRate = 0;
    double gstPercent = Gst::kDefaultRate;
    int quantity = 0;     // packs billed
    int freeQuantity = 0; // packs received free under a scheme

    // True when the medicine is not in the catalogue yet: it is stored with the purchase.
    bool newMedicine = false;
    std::optional<UnitChange> proposedUnit{};
    unsigned unconfirmed = NoField;

    // (rate × quantity) × (GST ÷ 100), unrounded.
    double gstAmount() const;
    // rate × quantity + GST, unrounded.
    double totalAmount() const;
    bool needsReview() const { return unconfirmed != NoField; }
    // The user's names of the unconfirmed values, comma-separated ("batch number, expiry").
    QString unconfirmedText() const;
};
