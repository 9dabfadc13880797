#pragma once

#include "services/SettingsService.h"
#include "services/ShopDetails.h"

// The shop's details as a printed document shows them, as the settings hold them now.
inline ShopDetails documentShop(const SettingsService& settings) {
    return ShopDetails{.name = settings.shopName(),
                       .address = settings.shopAddress(),
                       .phone = settings.shopPhone(),
                       .email = settings.shopEmail(),
                       .gstin = settings.shopGstin(),
                       .dlNumber = settings.shopDlNumber(),
                       .upiId = settings.shopUpiId(),
                       .pharmacistName = settings.pharmacistName(),
                       .thermalWidth = settings.thermalWidth()};
}
