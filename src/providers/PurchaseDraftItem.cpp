/*
 * Prices one draft purchase line and words its unconfirmed values for the user, computed afresh
 * from the line's own fields at each call.
 */
#include "PurchaseDraftItem.h"

#include <QStringList>

double PurchaseDraftItem::gstAmount() const {
    // Free packs stay out of the base: 10 packs at 50 with 12 percent GST give 500 × 0.12 = 60,
    // however many came free.
    return (purchaseRate * quantity) * (gstPercent / 100);
}

double PurchaseDraftItem::totalAmount() const {
    return purchaseRate * quantity + gstAmount();
}

QString PurchaseDraftItem::unconfirmedText() const {
    static const struct {
        Field field;
        const char* name;
    } names[] = {{Batch, "batch number"},         {Expiry, "expiry"},
                 {Quantity, "quantity"},          {FreeQuantity, "free quantity"},
                 {PurchaseRate, "purchase rate"}, {Mrp, "MRP"},
                 {SaleRate, "sale rate"},         {Gst, "GST"},
                 {Schedule, "schedule"}};
    QStringList parts;
    for (const auto& entry : names) {
        if (unconfirmed & entry.field)
            parts << QString::fromLatin1(entry.name);
    }
    return parts.join(QStringLiteral(", "));
}
