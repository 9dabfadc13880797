#pragma once

#include "core/Gst.h"
#include "core/Json.h"

#include <QString>

// One invoice line as the vision model read it; every field set (defaults filled in by fromJson).
struct OcrPurchaseItem {
    QString medicineName;
    QString batchNumber;
    QString expiryDate; // as the model wrote it, not checked
    int quantity = 1;
    int freeQuantity = 0;
    double purchaseRate = 0;
    double mrp = 0;
    double saleRate = 0;
    double gstPercent = Gst::kDefaultRate;
    QString unit;
    int packSize = 10;
    QString hsnCode; // as the model wrote it, not checked; empty when it gave none

    // The fields the answer did not give, filled in with the defaults above.
    enum Field : unsigned {
        NoField = 0,
        MedicineName = 1u << 0,
        BatchNumber = 1u << 1,
        ExpiryDate = 1u << 2,
        Quantity = 1u << 3,
        FreeQuantity = 1u << 4,
        PurchaseRate = 1u << 5,
        Mrp = 1u << 6,
        SaleRate = 1u << 7,
        GstPercent = 1u << 8,
        Unit = 1u << 9,
        PackSize = 1u << 10,
    };
    unsigned defaulted = NoField;
    bool wasDefaulted(Field field) const { return (defaulted & field) != 0; }

    // Reads one line of the model's answer. A number field holding anything but a JSON number throws
    // AppError (a type error).
    static OcrPurchaseItem fromJson(const Json& line);
    // The dosage form guessed from a product name ("Tablet" when nothing fits).
    static QString inferUnit(const QString& productName);
};
