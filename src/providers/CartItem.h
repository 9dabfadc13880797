#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QString>

// One line of the bill at the counter. The batch prices the line (GST included, as on the pack); the
// derived amounts are worked out on every read so they always follow the quantity and unit.
struct CartItem {
    MedicineModel medicine;
    BatchModel batch;
    int quantity = 1;           // at least 1 while the line exists
    QString unit;               // "Strip", "Tablet" or the medicine's own unit
    double unitPrice = 0;       // per unit of `unit`
    double packPrice = 0;       // the pack's price the line was agreed at (the batch's sale rate, or its MRP)
    double discountPercent = 0; // no operation sets it yet; kept so the amounts read like the invoice

    double grossAmount() const { return unitPrice * quantity; }
    double discountAmount() const { return grossAmount() * discountPercent / 100; }
    // The line's value, GST included, before its share of the bill discount.
    double totalAmount() const { return grossAmount() - discountAmount(); }
    bool isLooseTablet() const { return unit == QLatin1String("Tablet") && medicine.packSize > 1; }
    bool isNRX() const { return medicine.isNRX(); }
};
