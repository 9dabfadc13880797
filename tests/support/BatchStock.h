#pragma once

#include <QList>
#include <QString>

// One batch's stock counted in tablets, the way the store counts it: whole packs times the
// medicine's pack size (as the medicine record reads it; a pack of one or less counts as one tablet)
// plus the tablets left in the opened pack, on stores that keep those.
struct BatchStock {
    QString id;
    QString medicineId;
    QString medicineName;
    QString batchNumber;
    QString expiryDate;
    double saleRate = 0;
    int packSize = 1;
    qint64 tablets = 0;
};

// Whether the open store's batches keep the loose tablets of an opened pack.
bool storeKeepsLooseTablets();
// Every batch of the open store, oldest first, with its medicine (none when the medicine is gone).
QList<BatchStock> batchStock();
