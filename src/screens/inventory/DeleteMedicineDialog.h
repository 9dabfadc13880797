#pragma once

#include "data/models/MedicineModel.h"

#include <QDialog>

class InventoryProvider;

// The confirmation before a medicine and all its batches leave the catalogue. "Delete" removes it
// through the inventory and closes; a failing delete keeps the dialog open. "Cancel" has the focus,
// so an Enter pressed out of habit deletes nothing.
class DeleteMedicineDialog : public QDialog {
    Q_OBJECT

public:
    DeleteMedicineDialog(InventoryProvider& inventory, const MedicineModel& medicine,
                         QWidget* parent = nullptr);

    static QString messageFor(const QString& medicineName);

    // Deletes and closes; returns false (and stays open) when the delete failed.
    bool confirm();

private:
    InventoryProvider& _inventory;
    const QString _medicineId;
};
