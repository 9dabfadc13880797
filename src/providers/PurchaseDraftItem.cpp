#include "PurchaseDraftItem.h"

double PurchaseDraftItem::gstAmount() const {
    return (purchaseRate * quantity) * (gstPercent / 100);
}

double PurchaseDraftItem::totalAmount() const {
    return purchaseRate * quantity + gstAmount();
}
