#pragma once

#include "data/models/MedicineModel.h"

#include <QString>

// One line of a supplier invoice being entered. A plain value: a change replaces the whole line.
// Rates are per pack; free packs add to stock but are never priced.
struct PurchaseDraftItem {
    MedicineModel medicine; // its id and name are what the line records
    QString batchNumber;
    QString expiryDate;      // as typed or read, for example "11/27"
    double purchaseRate = 0; // paid to the supplier, before GST
    double mrp = 0;
    double saleRate = 0;
    double gstPercent = 12;
    int quantity = 0;     // packs billed
    int freeQuantity = 0; // packs received free under a scheme

    // (rate × quantity) × (GST ÷ 100), unrounded.
    double gstAmount() const;
    // rate × quantity + GST, unrounded.
    double totalAmount() const;
};
