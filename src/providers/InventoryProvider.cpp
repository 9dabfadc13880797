#include "InventoryProvider.h"

#include "core/Clock.h"
#include "core/Formatters.h"

#include <QStringMatcher>

#include <algorithm>
#include <vector>

namespace {

const QString kAllCategories = QStringLiteral("All");

// Ends every field of the search blocks, so a match never runs from one field into the next. A
// query holding it is searched field by field instead.
constexpr QChar kFieldEnd = QChar(0);

// Marks the medicines whose stretch of the block holds the pattern, in one scan of the block: after
// a hit the scan goes on at the next medicine's stretch.
void markMatches(const QString& block, const std::vector<qsizetype>& starts, const QString& pattern,
                 std::vector<bool>& marked) {
    const QStringMatcher matcher(pattern, Qt::CaseSensitive);
    std::size_t medicine = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = matcher.indexIn(QStringView(block), from);
        if (at < 0)
            return;
        while (starts[medicine + 1] <= at)
            ++medicine;
        marked[medicine] = true;
        from = starts[medicine + 1];
    }
}

} // namespace

InventoryProvider::InventoryProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {}

void InventoryProvider::_setMedicines(QList<MedicineModel> medicines) {
    QString names;
    QString barcodes;
    std::vector<qsizetype> nameStarts;
    std::vector<qsizetype> barcodeStarts;
    nameStarts.reserve(static_cast<std::size_t>(medicines.size()) + 1);
    barcodeStarts.reserve(static_cast<std::size_t>(medicines.size()) + 1);
    for (const MedicineModel& medicine : medicines) {
        nameStarts.push_back(names.size());
        names.append(medicine.name.toLower()).append(kFieldEnd);
        names.append(medicine.genericName.toLower()).append(kFieldEnd);
        barcodeStarts.push_back(barcodes.size());
        if (medicine.barcode)
            barcodes.append(*medicine.barcode).append(kFieldEnd);
    }
    nameStarts.push_back(names.size());
    barcodeStarts.push_back(barcodes.size());
    _medicines = std::move(medicines);
    _nameTexts = std::move(names);
    _nameStarts = std::move(nameStarts);
    _barcodeTexts = std::move(barcodes);
    _barcodeStarts = std::move(barcodeStarts);
}

void InventoryProvider::_setBatches(QList<BatchModel> batches) {
    QString texts;
    std::vector<qsizetype> starts;
    starts.reserve(static_cast<std::size_t>(batches.size()) + 1);
    for (const BatchModel& batch : batches) {
        starts.push_back(texts.size());
        texts.append(batch.expiryDate);
    }
    starts.push_back(texts.size());
    _batches = std::move(batches);
    _expiryTexts = std::move(texts);
    _expiryStarts = std::move(starts);
}

void InventoryProvider::loadInventory() {
    _isLoading = true;
    emit changed();
    try {
        // The catalogue is taken as soon as it arrives, even if the batches then fail.
        _setMedicines(_db.getMedicines());
        _setBatches(_db.getAllBatches());
    } catch (...) {
        _isLoading = false;
        emit changed();
        throw;
    }
    _isLoading = false;
    emit changed();
}

QList<MedicineModel> InventoryProvider::filteredMedicines() const {
    if (_searchQuery.isEmpty() && _selectedCategory == kAllCategories)
        return _medicines; // shares the stored list; a reader's change copies it first
    const auto count = static_cast<std::size_t>(_medicines.size());
    // Name, generic name (both lower-cased) or barcode (as typed) holding the query.
    std::vector<bool> textMatches(count, _searchQuery.isEmpty());
    if (_searchQuery.isEmpty()) {
        // Every medicine passes the text test.
    } else if (!_searchQuery.contains(kFieldEnd)) {
        markMatches(_nameTexts, _nameStarts, _lowerQuery, textMatches);
        markMatches(_barcodeTexts, _barcodeStarts, _searchQuery, textMatches);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const MedicineModel& medicine = _medicines.at(static_cast<qsizetype>(i));
            textMatches[i] = medicine.name.toLower().contains(_lowerQuery) ||
                             medicine.genericName.toLower().contains(_lowerQuery) ||
                             (medicine.barcode && medicine.barcode->contains(_searchQuery));
        }
    }

    const bool anyCategory = _selectedCategory == kAllCategories;
    qsizetype passing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (textMatches[i] && !anyCategory)
            textMatches[i] = _medicines.at(static_cast<qsizetype>(i)).category == _selectedCategory;
        passing += textMatches[i] ? 1 : 0;
    }
    QList<MedicineModel> result;
    result.reserve(passing);
    for (std::size_t i = 0; i < count; ++i) {
        if (textMatches[i])
            result.append(_medicines.at(static_cast<qsizetype>(i)));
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
    // One "now" for the pass and one reading of each batch's expiry: the radar reads these lists
    // over every batch on every redraw. An unreadable expiry is never expired and has 999 days.
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    const QTime timeOfDay = now.time();
    std::vector<bool> inBand(static_cast<std::size_t>(_batches.size()));
    qsizetype count = 0;
    for (qsizetype i = 0; i < _batches.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QStringView expiry =
            QStringView(_expiryTexts).sliced(_expiryStarts[at], _expiryStarts[at + 1] - _expiryStarts[at]);
        const Formatters::ExpiryStatus status = Formatters::expiryStatus(expiry, today, timeOfDay);
        ExpiryBand own = ExpiryBand::None;
        if (status.expired)
            own = ExpiryBand::Expired;
        else if (status.daysLeft <= 30)
            own = ExpiryBand::Urgent;
        else if (status.daysLeft <= 90)
            own = ExpiryBand::Near;
        inBand[static_cast<std::size_t>(i)] = own == band;
        count += own == band ? 1 : 0;
    }
    QList<BatchModel> result;
    result.reserve(count);
    for (qsizetype i = 0; i < _batches.size(); ++i) {
        if (inBand[static_cast<std::size_t>(i)])
            result.append(_batches.at(i));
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
