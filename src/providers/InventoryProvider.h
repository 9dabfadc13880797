#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
    // Grows with every change to batches(): a screen that derives something from the batches
    // compares it with the one it last saw.
    quint64 batchesRevision() const { return _batchesRevision; }
    bool isLoading() const { return _isLoading; }
    QString searchQuery() const { return _searchQuery; }
    QString selectedCategory() const { return _selectedCategory; }

    // Reloads both lists from the store. A failure clears isLoading and passes on unchanged.
    void loadInventory();
    // Loads once for the pages that show the catalogue (the first of them to appear pays for it);
    // later calls do nothing until a load fails or the user changes.
    void ensureLoaded();
    bool isLoaded() const { return _loaded; }

    // The medicines matching the search and the category, in catalogue order.
    QList<MedicineModel> filteredMedicines() const;
    // "All" followed by the distinct categories in code-unit order (kept with the catalogue).
    QStringList categories() const { return _categories; }
    void setSearchQuery(const QString& query);
    void setCategory(const QString& category);

    QList<BatchModel> expiredBatches() const;
    QList<BatchModel> urgentExpiringBatches() const; // 0 to 30 days left
    QList<BatchModel> nearExpiringBatches() const;   // 31 to 90 days left

    // Straight from the store; the held lists are not touched.
    QList<BatchModel> getBatchesForMedicine(const QString& medicineId);

    // The other medicine that already carries this barcode (compared trimmed), if any. An empty code
    // belongs to nobody.
    std::optional<MedicineModel> barcodeOwner(const std::optional<QString>& barcode,
                                              const QString& medicineId) const;

    // The batch, when given, must already carry the medicine's id. Both refuse (AppError) a barcode
    // that another medicine carries: a scan must find one pack.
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
    void _setBatches(QList<BatchModel> batches);
    void _indexMedicines();
    void _indexBatches();
    // Puts the medicines and batches a commit changed in place, re-read by id.
    void _apply(const StoreChanges& changes);
    // The batch part of _apply; adds the medicines whose stock totals move to `medicineIds`.
    void _applyBatches(const QStringList& batchIds, QStringList& medicineIds);
    void _applyMedicines(const QStringList& medicineIds);
    void _refuseTakenBarcode(const MedicineModel& medicine) const;

    DatabaseHelper& _db;
    QList<MedicineModel> _medicines;
    QList<BatchModel> _batches;
    quint64 _batchesRevision = 0;
    QStringList _categories{QStringLiteral("All")};
    bool _isLoading = false;
    bool _loaded = false;
    QString _searchQuery;
    QString _lowerQuery; // the search text lower-cased once per change
    QString _selectedCategory = QStringLiteral("All");

    // The search text of the catalogue, built once per load so that a keystroke neither lower-cases
    // every name again nor visits tens of thousands of small strings: for medicine i, its
    // lower-cased name and generic name, each followed by a separator, from _nameStarts[i] to
    // _nameStarts[i + 1] of one block; likewise its barcode as stored (nothing when it has none).
    QString _nameTexts;
    std::vector<qsizetype> _nameStarts;
    QString _barcodeTexts;
    std::vector<qsizetype> _barcodeStarts;
    // The batches' expiry texts copied side by side once per load (batch i's text starts at
    // _expiryStarts[i] and ends where batch i + 1's starts), so the expiry lists read them from one
    // block of memory instead of one scattered allocation per batch.
    QString _expiryTexts;
    std::vector<qsizetype> _expiryStarts;

    // What a held row's place and search texts depend on, by id: a notice finds its rows through
    // these instead of passes over tens of thousands of rows.
    struct HeldBatch {
        QString medicineId;
        QString expiryDate;
        static HeldBatch of(const BatchModel& batch) { return {batch.medicineId, batch.expiryDate}; }
    };
    struct HeldMedicine {
        QString name;
        QString genericName;
        std::optional<QString> barcode;
        QString category;
        static HeldMedicine of(const MedicineModel& medicine) {
            return {medicine.name, medicine.genericName, medicine.barcode, medicine.category};
        }
        bool operator==(const HeldMedicine&) const = default;
    };
    QHash<QString, HeldBatch> _heldBatches;
    QHash<QString, HeldMedicine> _heldMedicines;
};
