#pragma once

#include <QString>

// The shop's own details as the printed documents show them. The screens fill it from the settings
// at the moment a document is built, so a reprint shows the details as they are now.
struct ShopDetails {
    QString name;
    QString address;
    QString phone;
    QString email;
    QString gstin;
    QString dlNumber; // drug-licence number
    QString upiId;
    QString pharmacistName; // signs the register of scheduled-drug sales; empty when not set
    int thermalWidth = 80;  // roll width in millimetres: 58 selects the narrow roll, anything else 80
};
