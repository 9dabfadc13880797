#pragma once

#include "OcrPurchaseItem.h"

#include <QList>
#include <QString>
#include <optional>

// What the vision model read from a distributor's invoice photo.
struct OcrInvoiceResult {
    std::optional<QString> supplierName;
    std::optional<QString> invoiceNumber;
    QList<OcrPurchaseItem> items; // in the model's order; may be empty
};
