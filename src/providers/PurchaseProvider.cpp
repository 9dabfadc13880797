/*
 * Holds one purchase draft from its first line until it is recorded. Edits change the shared
 * fields and emit changed(), while the amounts are summed from the lines at each call.
 * submitPurchase() checks the draft, builds the purchase and its lines under one id, records them
 * through PurchaseRecording and then clears the draft. startFromOrder() fills the draft from a
 * purchase order and keeps the order's id, so that submitting can mark it received. The draft
 * checks throw AppError before anything is written, which leaves the draft in place for
 * correction.
 */
#include "PurchaseProvider.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "core/Gst.h"
#include "core/Uuid.h"
#include "data/database/PurchaseRecording.h"

#include <QSet>
#include <QtDebug>
#include <cmath>

PurchaseProvider::PurchaseProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    _reset();
}

// Emits nothing itself, so a caller can go on changing fields and then send a single changed(), as
// startFromOrder() does.
void PurchaseProvider::_reset() {
    _selectedSupplier.reset();
    _invoiceNumber.clear();
    _invoiceDate = Clock::now();
    _paymentStatus = QStringLiteral("Unpaid");
    _notes.clear();
    _items.clear();
    // Without this, the next purchase entered would mark the earlier draft's order as received.
    _sourceOrderId.reset();
    _lastPurchases.clear(); // a recorded purchase is the next draft's "last purchase"
}

double PurchaseProvider::draftSubtotal() const {
    double subtotal = 0.0;
    for (const PurchaseDraftItem& item : _items)
        subtotal += item.purchaseRate * item.quantity;
    return subtotal;
}

double PurchaseProvider::draftTaxAmount() const {
    double tax = 0.0;
    for (const PurchaseDraftItem& item : _items)
        tax += item.gstAmount();
    return tax;
}

// Nothing is rounded here, so this matches the sum of the lines' totalAmount() but for
// floating-point error.
double PurchaseProvider::draftTotalAmount() const {
    return draftSubtotal() + draftTaxAmount();
}

// Passing none deselects the supplier; submitPurchase() then refuses the draft and
// recordedAlready() finds nothing.
void PurchaseProvider::setSupplier(const std::optional<SupplierModel>& supplier) {
    _selectedSupplier = supplier;
    emit changed();
}

void PurchaseProvider::setInvoiceInfo(const QString& invoiceNumber, const QDateTime& invoiceDate,
                                      const QString& paymentStatus, const QString& notes) {
    // The number is kept as given and trimmed only when submitPurchase() checks and records it.
    _invoiceNumber = invoiceNumber;
    _invoiceDate = invoiceDate;
    _paymentStatus = paymentStatus;
    _notes = notes;
    emit changed();
}

void PurchaseProvider::addDraftItem(const PurchaseDraftItem& item) {
    _items.append(item);
    emit changed();
}

void PurchaseProvider::updateDraftItem(int position, const PurchaseDraftItem& item) {
    // A position that _validPosition() refuses changes nothing and sends no signal.
    if (!_validPosition(position))
        return;
    _items[position] = item;
    emit changed();
}

void PurchaseProvider::removeDraftItem(int position) {
    if (!_validPosition(position))
        return;
    _items.removeAt(position);
    emit changed();
}

void PurchaseProvider::clearDraft() {
    _reset();
    emit changed();
}

// Several lines can bring the same new medicine, so each of them gets the new details.
// _draftLines() stores the copy of the first such line, and updating only one line could leave
// that copy outdated.
void PurchaseProvider::updateNewMedicine(const MedicineModel& medicine) {
    bool found = false;
    for (PurchaseDraftItem& item : _items) {
        if (item.newMedicine && item.medicine.id == medicine.id) {
            item.medicine = medicine;
            // Giving the medicine's details settles its schedule; the line's other unconfirmed
            // values stay flagged.
            item.unconfirmed &= ~PurchaseDraftItem::Schedule;
            found = true;
        }
    }
    if (found)
        emit changed();
}

// The match ignores case but not spaces at either end. The returned copy carries the id its line
// uses, so another line that takes it over shares the id and the medicine is stored once.
std::optional<MedicineModel> PurchaseProvider::newMedicineNamed(const QString& name) const {
    const QString wanted = name.toLower();
    for (const PurchaseDraftItem& item : _items) {
        if (item.newMedicine && item.medicine.name.toLower() == wanted)
            return item.medicine;
    }
    return std::nullopt;
}

PurchaseProvider::RateWatch PurchaseProvider::rateWatch(const PurchaseDraftItem& item) const {
    RateWatch watch;
    // A medicine not yet in the catalogue has no earlier purchase to look up, so the comparisons
    // below are skipped for it.
    if (!item.newMedicine) {
        // The store is asked once per medicine and draft, and the answer is kept even when it
        // holds no purchase. _reset() drops these answers.
        auto cached = _lastPurchases.find(item.medicine.id);
        if (cached == _lastPurchases.end())
            cached = _lastPurchases.insert(item.medicine.id,
                                           PurchaseRecording::lastPurchaseItem(_db, item.medicine.id));
        watch.last = *cached;
    }
    // Rates compared to the paisa: what a typed figure can tell apart.
    const auto differs = [](double a, double b) { return std::abs(a - b) >= 0.005; };
    if (watch.last) {
        // A free line carries no rate or GST of its own to compare.
        const bool priced = item.quantity > 0 || item.purchaseRate > 0;
        watch.rateChanged = priced && differs(item.purchaseRate, watch.last->purchaseRate);
        watch.mrpChanged = differs(item.mrp, watch.last->mrp);
        watch.gstChanged = priced && differs(item.gstPercent, watch.last->gstPercent);
    }
    // An expiry that is empty or cannot be read raises no warning about dates.
    if (Formatters::parseExpiryDate(item.expiryDate)) {
        watch.daysLeft = Formatters::daysUntilExpiry(item.expiryDate);
        watch.expired = Formatters::isExpired(item.expiryDate);
        // Expired takes precedence, so a line is never reported as both expired and short-dated.
        watch.shortDated = !watch.expired && watch.daysLeft < shortDatedDays;
    }
    return watch;
}

PurchaseModel PurchaseProvider::submitPurchase() {
    // _draftPurchase() dereferences the supplier without a test of its own, so this check has to
    // come before it.
    if (!_selectedSupplier)
        throw AppError(QStringLiteral("Please select a supplier"));
    if (_invoiceNumber.trimmed().isEmpty())
        throw AppError(QStringLiteral("Please enter supplier invoice number"));
    if (_items.isEmpty())
        throw AppError(QStringLiteral("Please add at least one medicine item"));
    // The lines are checked before any id is made or row written.
    const QList<PurchaseRecording::HsnChange> hsnChanges = _checkedLines(_storedHsnCodes());

    // One reading of the clock serves the purchase and its new medicines, so their time stamps
    // agree.
    const QDateTime now = Clock::now();
    PurchaseModel purchase = _draftPurchase(now);
    QList<MedicineModel> newMedicines;
    const QList<PurchaseItemModel> lines = _draftLines(purchase.id, now, newMedicines);

    // If this throws, nothing below runs: the draft stays as entered and the order is not marked.
    PurchaseRecording::record(_db, lines, purchase, newMedicines, hsnChanges);
    purchase.items = lines;
    if (_sourceOrderId) {
        // An exception leaving here would keep the draft of a purchase already recorded and invite
        // a second submit, so a failure is only logged.
        try {
            _db.markPurchaseOrderReceived(*_sourceOrderId, purchase.id);
        } catch (const std::exception& error) {
            // The purchase is recorded; only the order's mark is missing, and it says which order.
            qWarning("Marking purchase order %s received failed: %s", qUtf8Printable(*_sourceOrderId),
                     error.what());
        }
    }
    clearDraft();
    return purchase;
}

QHash<QString, QString> PurchaseProvider::_storedHsnCodes() const {
    // The catalogue's codes of the medicines it already holds: a line bringing another one changes it.
    QStringList catalogueIds;
    for (const PurchaseDraftItem& item : _items) {
        if (!item.newMedicine && !catalogueIds.contains(item.medicine.id))
            catalogueIds.append(item.medicine.id);
    }
    QHash<QString, QString> storedCodes;
    // A draft of new medicines alone needs no query.
    if (!catalogueIds.isEmpty()) {
        for (const MedicineModel& medicine : _db.getMedicinesByIds(catalogueIds))
            storedCodes.insert(medicine.id, medicine.hsnCode);
    }
    return storedCodes;
}

// Stops at the first line that fails, numbering lines from 1 in the message. Returns the HSN
// changes for catalogue medicines, at most one per medicine.
QList<PurchaseRecording::HsnChange>
PurchaseProvider::_checkedLines(const QHash<QString, QString>& storedCodes) const {
    QList<PurchaseRecording::HsnChange> hsnChanges;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        const PurchaseDraftItem& item = _items.at(i);
        // The name and the field list go into one arg() call, so a "%3" inside a medicine's name
        // is not taken for a placeholder.
        if (item.needsReview())
            throw AppError(QStringLiteral("Line %1 (%2): check and fill in the %3, not read from the invoice")
                               .arg(i + 1)
                               .arg(item.medicine.name, item.unconfirmedText()));
        if (item.quantity < 0 || item.freeQuantity < 0 || item.purchaseRate < 0 || item.mrp < 0 ||
            item.saleRate < 0 || item.gstPercent < 0)
            throw AppError(
                QStringLiteral("Line %1 (%2): values cannot be below 0").arg(i + 1).arg(item.medicine.name));
        const auto stored = storedCodes.constFind(item.medicine.id);
        // A catalogue medicine's code is checked only when the line changes it, so a stored code
        // left alone cannot block the purchase. Spaces do not count as a change: stored "3004"
        // equals " 3004 " on the line. An id the store did not return counts as unchanged.
        const bool recoded =
            !item.newMedicine && stored != storedCodes.cend() && *stored != item.medicine.hsnCode.trimmed();
        if (item.newMedicine || recoded) {
            const QString problem = Gst::hsnError(item.medicine.hsnCode);
            if (!problem.isEmpty())
                throw AppError(
                    QStringLiteral("Line %1 (%2): %3").arg(i + 1).arg(item.medicine.name, problem));
        }
        if (recoded) {
            // Of several lines changing one medicine's code, the last one's stands.
            hsnChanges.removeIf([&](const PurchaseRecording::HsnChange& change) {
                return change.medicineId == item.medicine.id;
            });
            hsnChanges.append({item.medicine.id, item.medicine.hsnCode.trimmed()});
        }
    }
    return hsnChanges;
}

PurchaseModel PurchaseProvider::_draftPurchase(const QDateTime& now) const {
    // The total is built from the same two sums that are stored beside it, so the three figures
    // agree: 500 and 60 give 560.
    const double subtotal = draftSubtotal();
    const double tax = draftTaxAmount();
    return PurchaseModel{
        .id = Uuid::v4(),
        .supplierId = _selectedSupplier->id,
        .supplierName = _selectedSupplier->name,
        .invoiceNumber = _invoiceNumber.trimmed(),
        .invoiceDate = _invoiceDate,
        .subtotal = subtotal,
        .taxAmount = tax,
        .discount = 0,
        .totalAmount = subtotal + tax,
        .paymentStatus = _paymentStatus,
        .notes = _notes.isEmpty() ? std::nullopt : std::optional<QString>(_notes),
        .createdAt = now,
        .updatedAt = now,
        .items = {},
    };
}

// Fills newMedicines besides returning the lines. A new medicine goes in once however many lines
// share its id, with the draft's time stamp in place of its own.
QList<PurchaseItemModel> PurchaseProvider::_draftLines(const QString& purchaseId, const QDateTime& now,
                                                       QList<MedicineModel>& newMedicines) const {
    QList<PurchaseItemModel> lines;
    lines.reserve(_items.size());
    QSet<QString> newIds;
    for (const PurchaseDraftItem& item : _items) {
        if (item.newMedicine && !newIds.contains(item.medicine.id)) {
            newIds.insert(item.medicine.id);
            MedicineModel medicine = item.medicine;
            medicine.createdAt = now;
            medicine.updatedAt = now;
            newMedicines.append(medicine);
        }
        // Each line points to its purchase through purchaseId, so the purchase's id must exist
        // first, as it does in submitPurchase().
        lines.append(PurchaseItemModel{
            .id = Uuid::v4(),
            .purchaseId = purchaseId,
            .medicineId = item.medicine.id,
            .medicineName = item.medicine.name,
            .batchNumber = item.batchNumber,
            .expiryDate = item.expiryDate,
            .purchaseRate = item.purchaseRate,
            .mrp = item.mrp,
            .saleRate = item.saleRate,
            .gstPercent = item.gstPercent,
            .quantity = item.quantity,
            .freeQuantity = item.freeQuantity,
            .totalAmount = item.totalAmount(),
        });
    }
    return lines;
}

// The number is looked up together with the chosen supplier's id, so without a supplier there is
// nothing to ask the store.
std::optional<PurchaseModel> PurchaseProvider::recordedAlready(const QString& invoiceNumber) const {
    if (!_selectedSupplier || invoiceNumber.trimmed().isEmpty())
        return std::nullopt;
    return _db.findPurchase(_selectedSupplier->id, invoiceNumber.trimmed());
}

// Whatever can refuse the order runs before _reset(), so an AppError leaves the current draft
// untouched. One medicine gone from the catalogue refuses the whole order.
void PurchaseProvider::startFromOrder(const PurchaseOrderModel& order) {
    const QList<SupplierModel> suppliers = _db.getSuppliersByIds({order.supplierId});
    if (suppliers.isEmpty())
        throw AppError(QStringLiteral("The supplier %1 of order %2 is no longer in the directory")
                           .arg(order.supplierName, order.orderNumber));
    QStringList ids;
    for (const PurchaseOrderItemModel& line : order.items)
        ids << line.medicineId;
    QHash<QString, MedicineModel> medicines;
    for (const MedicineModel& medicine : _db.getMedicinesByIds(ids))
        medicines.insert(medicine.id, medicine);
    // Lines are gathered in a local list because a later one may still throw.
    QList<PurchaseDraftItem> items;
    for (const PurchaseOrderItemModel& line : order.items) {
        const auto it = medicines.constFind(line.medicineId);
        if (it == medicines.constEnd())
            throw AppError(QStringLiteral("%1 of order %2 is no longer in the catalogue")
                               .arg(line.medicineName, order.orderNumber));
        PurchaseDraftItem item;
        item.medicine = *it;
        item.quantity = line.quantity;
        // The order supplies only the medicine and the quantity. These flags make needsReview()
        // true, so submitPurchase() refuses the line until its values have been filled in; the
        // quantity stands as ordered and is not flagged.
        item.unconfirmed = PurchaseDraftItem::Batch | PurchaseDraftItem::Expiry |
                           PurchaseDraftItem::PurchaseRate | PurchaseDraftItem::Mrp |
                           PurchaseDraftItem::SaleRate | PurchaseDraftItem::Gst;
        items << item;
    }
    _reset();
    _selectedSupplier = suppliers.first();
    _items = items;
    // Must follow _reset(), which clears it. submitPurchase() reads it to mark the order received.
    _sourceOrderId = order.id;
    emit changed();
}
