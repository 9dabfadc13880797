#include "InventoryProvider.h"

#include <algorithm>

namespace {

const QString kAllCategories = QStringLiteral("All");

} // namespace

InventoryProvider::InventoryProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {}

void InventoryProvider::_setMedicines(QList<MedicineModel> medicines) {
    QStringList lowerNames;
    QStringList lowerGenericNames;
    lowerNames.reserve(medicines.size());
    lowerGenericNames.reserve(medicines.size());
    for (const MedicineModel& medicine : medicines) {
        lowerNames.append(medicine.name.toLower());
        lowerGenericNames.append(medicine.genericName.toLower());
    }
    _medicines = std::move(medicines);
    _lowerNames = std::move(lowerNames);
    _lowerGenericNames = std::move(lowerGenericNames);
}

void InventoryProvider::loadInventory() {
    _isLoading = true;
    emit changed();
    try {
        // The catalogue is taken as soon as it arrives, even if the batches then fail.
        _setMedicines(_db.getMedicines());
        QList<BatchModel> batches = _db.getAllBatches();
        _batches = std::move(batches);
    } catch (...) {
        _isLoading = false;
        emit changed();
        throw;
    }
    _isLoading = false;
    emit changed();
}

QList<MedicineModel> InventoryProvider::filteredMedicines() const {
    const bool anyCategory = _selectedCategory == kAllCategories;
    const bool anyText = _searchQuery.isEmpty();
    QList<MedicineModel> result;
    for (qsizetype i = 0; i < _medicines.size(); ++i) {
        const MedicineModel& medicine = _medicines.at(i);
        if (!anyCategory && medicine.category != _selectedCategory)
            continue;
        // The barcode keeps the case as typed.
        const bool textMatches = anyText || _lowerNames.at(i).contains(_lowerQuery) ||
                                 _lowerGenericNames.at(i).contains(_lowerQuery) ||
                                 (medicine.barcode && medicine.barcode->contains(_searchQuery));
        if (textMatches)
            result.append(medicine);
    }
    return result;
}

QStringList InventoryProvider::categories() const {
    QStringList distinct;
    distinct.reserve(_medicines.size());
    for (const MedicineModel& medicine : _medicines)
        distinct.append(medicine.category);
    // QString's operator< compares UTF-16 code units, so capitals sort before small letters.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    distinct.prepend(kAllCategories);
    return distinct;
}

void InventoryProvider::setSearchQuery(const QString& query) {
    _searchQuery = query.trimmed();
    _lowerQuery = _searchQuery.toLower();
    emit changed();
}

void InventoryProvider::setCategory(const QString& category) {
    _selectedCategory = category;
    emit changed();
}

QList<BatchModel> InventoryProvider::_batchesIn(ExpiryBand band) const {
    QList<BatchModel> result;
    for (const BatchModel& batch : _batches) {
        // One reading of the expiry per batch: an unreadable one is never expired and has 999 days.
        ExpiryBand own = ExpiryBand::None;
        if (batch.isExpired()) {
            own = ExpiryBand::Expired;
        } else {
            const int days = batch.daysRemaining();
            if (days <= 30)
                own = ExpiryBand::Urgent;
            else if (days <= 90)
                own = ExpiryBand::Near;
        }
        if (own == band)
            result.append(batch);
    }
    return result;
}

QList<BatchModel> InventoryProvider::expiredBatches() const {
    return _batchesIn(ExpiryBand::Expired);
}

QList<BatchModel> InventoryProvider::urgentExpiringBatches() const {
    return _batchesIn(ExpiryBand::Urgent);
}

QList<BatchModel> InventoryProvider::nearExpiringBatches() const {
    return _batchesIn(ExpiryBand::Near);
}

QList<BatchModel> InventoryProvider::getBatchesForMedicine(const QString& medicineId) {
    return _db.getBatchesForMedicine(medicineId);
}

void InventoryProvider::addMedicine(const MedicineModel& medicine,
                                    const std::optional<BatchModel>& initialBatch) {
    _db.insertMedicine(medicine);
    if (initialBatch)
        _db.insertBatch(*initialBatch);
    loadInventory();
}

void InventoryProvider::updateMedicine(const MedicineModel& medicine) {
    _db.updateMedicine(medicine);
    loadInventory();
}

void InventoryProvider::deleteMedicine(const QString& medicineId) {
    _db.deleteMedicine(medicineId);
    loadInventory();
}
