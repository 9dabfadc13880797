#include "InventoryProvider.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"

#include "ListPatch.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>
#include <QtDebug>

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

bool byName(const MedicineModel& a, const MedicineModel& b) {
    return a.name != b.name ? a.name < b.name : a.id < b.id;
}

bool byExpiry(const BatchModel& a, const BatchModel& b) {
    return a.expiryDate < b.expiryDate;
}

} // namespace

InventoryProvider::InventoryProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    connect(&_db.notifier(), &StoreNotifier::committed, this, &InventoryProvider::_apply);
    // Another user's catalogue is never shown; the reload after the switch fills the lists again.
    _db.addUserSwitchListener(this, [this] {
        _loaded = false;
        _setMedicines({});
        _setBatches({});
        emit changed();
    });
}

void InventoryProvider::_apply(const StoreChanges& changes) {
    const bool medicinesChanged = changes.touches(QStringLiteral("medicines"));
    const bool batchesChanged = changes.touches(QStringLiteral("batches"));
    // Before the first load there is nothing held to keep fresh: the load reads it all.
    if ((!medicinesChanged && !batchesChanged) || !_loaded)
        return;
    try {
        QStringList medicineIds = changes.ids(QStringLiteral("medicines"));
        if (batchesChanged)
            _applyBatches(changes.ids(QStringLiteral("batches")), medicineIds);
        medicineIds.removeDuplicates();
        if (!medicineIds.isEmpty())
            _applyMedicines(medicineIds);
    } catch (const std::exception& error) {
        // The lists keep what they held; the next full load puts them right.
        qWarning("Inventory could not follow a store change: %s", error.what());
    }
    emit changed();
}

void InventoryProvider::_applyBatches(const QStringList& batchIds, QStringList& medicineIds) {
    QList<BatchModel> fresh = _db.getBatchesByIds(batchIds);
    // The medicines whose stock totals move: those of the batches now and as held before.
    for (const BatchModel& batch : fresh)
        medicineIds.append(batch.medicineId);
    const QHash<QString, HeldBatch> before = [&] {
        QHash<QString, HeldBatch> held;
        for (const QString& id : batchIds) {
            const auto found = _heldBatches.constFind(id);
            if (found != _heldBatches.constEnd()) {
                medicineIds.append(found->medicineId);
                held.insert(id, *found);
            }
        }
        return held;
    }();
    // Held are the batches with stock, of a medicine that exists (as a full load gives them).
    fresh.removeIf([](const BatchModel& batch) { return !batch.hasStock() || !batch.medicineName; });
    // The expiry block is rebuilt only when a batch moved or its expiry text changed.
    bool expiriesChanged = false;
    for (const QString& id : batchIds)
        _heldBatches.remove(id);
    for (const BatchModel& batch : std::as_const(fresh)) {
        const auto held = before.constFind(batch.id);
        expiriesChanged =
            expiriesChanged || held == before.constEnd() || held->expiryDate != batch.expiryDate;
        _heldBatches.insert(batch.id, HeldBatch::of(batch));
    }
    const auto probe = [&before](const QString& id) -> std::optional<BatchModel> {
        const auto held = before.constFind(id);
        if (held == before.constEnd())
            return std::nullopt;
        BatchModel key;
        key.expiryDate = held->expiryDate;
        return key;
    };
    bool moved = false;
    patchList(_batches, batchIds, std::move(fresh), &byExpiry, probe, &moved);
    if (moved || expiriesChanged)
        _indexBatches();
    ++_batchesRevision;
}

void InventoryProvider::_applyMedicines(const QStringList& medicineIds) {
    QList<MedicineModel> fresh = _db.getMedicinesByIds(medicineIds);
    QHash<QString, const MedicineModel*> now;
    for (const MedicineModel& medicine : std::as_const(fresh))
        now.insert(medicine.id, &medicine);
    bool textsChanged = false;
    QHash<QString, QString> heldNames; // the names the held rows are ordered by
    for (const QString& id : std::as_const(medicineIds)) {
        const auto held = _heldMedicines.constFind(id);
        const MedicineModel* stored = now.value(id);
        if ((held == _heldMedicines.constEnd()) != (stored == nullptr) ||
            (stored && *held != HeldMedicine::of(*stored)))
            textsChanged = true;
        if (held == _heldMedicines.constEnd())
            continue;
        heldNames.insert(id, held->name);
        // A renamed medicine's batches carry its new name.
        if (stored && held->name != stored->name) {
            for (BatchModel& batch : _batches) {
                if (batch.medicineId == id)
                    batch.medicineName = stored->name;
            }
            ++_batchesRevision;
        }
    }
    for (const QString& id : std::as_const(medicineIds))
        _heldMedicines.remove(id);
    for (const MedicineModel& medicine : std::as_const(fresh))
        _heldMedicines.insert(medicine.id, HeldMedicine::of(medicine));
    const auto probe = [&heldNames](const QString& id) -> std::optional<MedicineModel> {
        const auto held = heldNames.constFind(id);
        if (held == heldNames.constEnd())
            return std::nullopt;
        MedicineModel key;
        key.id = id;
        key.name = *held;
        return key;
    };
    patchList(_medicines, medicineIds, std::move(fresh), &byName, probe);
    if (textsChanged)
        _indexMedicines();
}

void InventoryProvider::_setMedicines(QList<MedicineModel> medicines) {
    _medicines = std::move(medicines);
    _heldMedicines.clear();
    _heldMedicines.reserve(_medicines.size());
    for (const MedicineModel& medicine : std::as_const(_medicines))
        _heldMedicines.insert(medicine.id, HeldMedicine::of(medicine));
    _indexMedicines();
}

void InventoryProvider::_indexMedicines() {
    QString names;
    QString barcodes;
    std::vector<qsizetype> nameStarts;
    std::vector<qsizetype> barcodeStarts;
    nameStarts.reserve(static_cast<std::size_t>(_medicines.size()) + 1);
    barcodeStarts.reserve(static_cast<std::size_t>(_medicines.size()) + 1);
    for (const MedicineModel& medicine : std::as_const(_medicines)) {
        nameStarts.push_back(names.size());
        names.append(medicine.name.toLower()).append(kFieldEnd);
        names.append(medicine.genericName.toLower()).append(kFieldEnd);
        barcodeStarts.push_back(barcodes.size());
        if (medicine.barcode)
            barcodes.append(*medicine.barcode).append(kFieldEnd);
    }
    nameStarts.push_back(names.size());
    barcodeStarts.push_back(barcodes.size());
    _nameTexts = std::move(names);
    _nameStarts = std::move(nameStarts);
    _barcodeTexts = std::move(barcodes);
    _barcodeStarts = std::move(barcodeStarts);

    QStringList categories;
    categories.reserve(_medicines.size());
    // A medicine without a category is found under "All" only: a blank entry would be a chip with no
    // name.
    for (const MedicineModel& medicine : std::as_const(_medicines))
        if (!medicine.category.trimmed().isEmpty())
            categories.append(medicine.category);
    // QString's operator< compares UTF-16 code units, so capitals sort before small letters.
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    categories.prepend(kAllCategories);
    _categories = std::move(categories);
}

void InventoryProvider::_setBatches(QList<BatchModel> batches) {
    _batches = std::move(batches);
    _heldBatches.clear();
    _heldBatches.reserve(_batches.size());
    for (const BatchModel& batch : std::as_const(_batches))
        _heldBatches.insert(batch.id, HeldBatch::of(batch));
    _indexBatches();
    ++_batchesRevision;
}

void InventoryProvider::_indexBatches() {
    QString texts;
    std::vector<qsizetype> starts;
    starts.reserve(static_cast<std::size_t>(_batches.size()) + 1);
    for (const BatchModel& batch : std::as_const(_batches)) {
        starts.push_back(texts.size());
        texts.append(batch.expiryDate);
    }
    starts.push_back(texts.size());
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
    _loaded = true;
    emit changed();
}

void InventoryProvider::ensureLoaded() {
    if (!_loaded && !_isLoading)
        loadInventory();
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

std::optional<MedicineModel> InventoryProvider::barcodeOwner(const std::optional<QString>& barcode,
                                                             const QString& medicineId) const {
    const QString code = barcode ? barcode->trimmed() : QString();
    if (code.isEmpty())
        return std::nullopt;
    // Asked of the store, not the held catalogue: that may not be loaded yet.
    return _db.findMedicineByBarcode(code, medicineId);
}

void InventoryProvider::_refuseTakenBarcode(const MedicineModel& medicine) const {
    if (const auto owner = barcodeOwner(medicine.barcode, medicine.id))
        throw AppError(
            QStringLiteral("Barcode %1 already belongs to %2").arg(medicine.barcode->trimmed(), owner->name));
}

// The store's change notice puts each write's rows in place; no whole reload.
void InventoryProvider::addMedicine(const MedicineModel& medicine,
                                    const std::optional<BatchModel>& initialBatch) {
    _refuseTakenBarcode(medicine);
    if (initialBatch)
        _db.insertMedicineWithBatch(medicine, *initialBatch);
    else
        _db.insertMedicine(medicine);
}

void InventoryProvider::updateMedicine(const MedicineModel& medicine) {
    _refuseTakenBarcode(medicine);
    _db.updateMedicine(medicine);
}

void InventoryProvider::deleteMedicine(const QString& medicineId) {
    _db.deleteMedicine(medicineId);
}
