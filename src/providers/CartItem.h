#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QString>

// One line of the bill at the counter. The batch prices the line; the derived amounts are worked out
// on every read so they always follow the quantity and unit.
struct CartItem {
    MedicineModel medicine;
    BatchModel batch;
    int quantity = 1; // at least 1 while the line exists
    QString unit;     // "Strip", "Tablet" or the medicine's own unit
    double unitPrice = 0;
    double discountPercent = 0; // no operation sets it yet; kept so the amounts read like the invoice

    double discountAmount() const { return unitPrice * quantity * discountPercent / 100; }
    double taxableAmount() const { return unitPrice * quantity - discountAmount(); }
    double gstAmount() const { return taxableAmount() * (batch.gstPercent / 100); }
    double totalAmount() const { return taxableAmount() + gstAmount(); }
    bool isLooseTablet() const { return unit == QLatin1String("Tablet") && medicine.packSize > 1; }
    bool isNRX() const { return medicine.isNRX(); }
};
