#pragma once

#include "data/models/MedicineModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"

#include <QList>
#include <QString>
#include <optional>

class DatabaseHelper;

// The store's side of purchases beyond the plain recording of DatabaseHelper.
namespace PurchaseRecording {

// A catalogue medicine whose HSN code a purchase changes.
struct HsnChange {
    QString medicineId;
    QString hsnCode;
};

// DatabaseHelper::createPurchaseTransaction, with the medicines new to the catalogue that the lines
// bring in stored first (each with its queue row) and the HSN codes the lines change set (each
// changed medicine queued as it then stands), in the same transaction: a failed purchase leaves no
// medicine behind and no code changed.
void record(DatabaseHelper& db, const QList<PurchaseItemModel>& items, const PurchaseModel& purchase,
            const QList<MedicineModel>& newMedicines, const QList<HsnChange>& hsnChanges = {});

// The line of the latest purchase (by invoice date, then recording time) that brought in the
// medicine, or none.
std::optional<PurchaseItemModel> lastPurchaseItem(DatabaseHelper& db, const QString& medicineId);

} // namespace PurchaseRecording
