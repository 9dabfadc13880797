#pragma once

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
    double gstPercent = 12;
    QString unit;
    int packSize = 10;

    // Reads one line of the model's answer. A number field holding anything but a JSON number throws
    // AppError (a type error).
    static OcrPurchaseItem fromJson(const Json& line);
    // The dosage form guessed from a product name ("Tablet" when nothing fits).
    static QString inferUnit(const QString& productName);
};
