// The medicine form's fixed choices.
#include "AddMedicineDialog.h"

#include "providers/PurchaseLineRules.h"

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept. "Normal" is also the starting value of _scheduleType in the header; renaming it
// here alone would leave that value outside the list.
const QStringList& AddMedicineDialog::scheduleTypes() {
    static const QStringList list{QStringLiteral("Normal"), QStringLiteral("Schedule H"),
                                  QStringLiteral("Schedule H1"), QStringLiteral("Narcotic / NRX")};
    return list;
}

// Passes on the units that PurchaseLineRules defines, so a unit is added or renamed there and this
// form follows. The header's starting unit, "Tablet", is written out separately.
const QStringList& AddMedicineDialog::units() {
    return PurchaseLineRules::units();
}

// Built once, like the schedule types, and shared by reference.
const QStringList& AddMedicineDialog::categorySuggestions() {
    static const QStringList list{QStringLiteral("General"),
                                  QStringLiteral("Antibiotics"),
                                  QStringLiteral("Analgesic / Pain Relief"),
                                  QStringLiteral("Antipyretic"),
                                  QStringLiteral("Antacid & Gastro"),
                                  QStringLiteral("Cardiac & Hypertension"),
                                  QStringLiteral("Diabetic Care"),
                                  QStringLiteral("Cough & Cold"),
                                  QStringLiteral("Vitamins & Supplements"),
                                  QStringLiteral("Dermatology"),
                                  QStringLiteral("Eye & Ear Drops"),
                                  QStringLiteral("Pediatric Care"),
                                  QStringLiteral("Neurology & Psych"),
                                  QStringLiteral("Orthopedic"),
                                  QStringLiteral("Respiratory / Asthma"),
                                  QStringLiteral("Surgical & Devices")};
    return list;
}
