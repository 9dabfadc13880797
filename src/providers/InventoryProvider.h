#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The shop's catalogue and its in-stock batches held in memory: the search and category filter
// shared by the inventory and billing screens, the three expiry lists, and the only path by which
// screens add, change or delete a medicine.
class InventoryProvider : public QObject {
    Q_OBJECT

public:
    explicit InventoryProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // Every medicine, name ascending, each with its current stock.
    QList<MedicineModel> medicines() const { return _medicines; }
    // Every batch with stock above 0, ascending by the stored expiry text.
    QList<BatchModel> batches() const { return _batches; }
    bool isLoading() const { return _isLoading; }
    QString searchQuery() const { return _searchQuery; }
    QString selectedCategory() const { return _selectedCategory; }

    // Reloads both lists from the store. A failure clears isLoading and passes on unchanged.
    void loadInventory();

    // The medicines matching the search and the category, in catalogue order.
    QList<MedicineModel> filteredMedicines() const;
    // "All" followed by the distinct categories in code-unit order.
    QStringList categories() const;
    void setSearchQuery(const QString& query);
    void setCategory(const QString& category);

    QList<BatchModel> expiredBatches() const;
    QList<BatchModel> urgentExpiringBatches() const; // 0 to 30 days left
    QList<BatchModel> nearExpiringBatches() const;   // 31 to 90 days left

    // Straight from the store; the held lists are not touched.
    QList<BatchModel> getBatchesForMedicine(const QString& medicineId);

    // The batch, when given, must already carry the medicine's id.
    void addMedicine(const MedicineModel& medicine,
                     const std::optional<BatchModel>& initialBatch = std::nullopt);
    void updateMedicine(const MedicineModel& medicine);
    void deleteMedicine(const QString& medicineId);

signals:
    void changed();

private:
    enum class ExpiryBand { Expired, Urgent, Near, None };
    QList<BatchModel> _batchesIn(ExpiryBand band) const;
    void _setMedicines(QList<MedicineModel> medicines);

    DatabaseHelper& _db;
    QList<MedicineModel> _medicines;
    QList<BatchModel> _batches;
    bool _isLoading = false;
    QString _searchQuery;
    QString _selectedCategory = QStringLiteral("All");

    // Lower-cased names and generic names, built once per load, so a search keystroke over a large
    // catalogue does not lower-case every name again.
    QStringList _lowerNames;
    QStringList _lowerGenericNames;
    QString _lowerQuery;
};
