/*
 * Turns the lines read from a photographed invoice into purchase draft lines. apply settles the
 * supplier first, then passes each read line through lineFrom, which cleans its texts, finds or
 * builds its medicine and checks its numbers. Doubtful values become 0 or empty and set a bit in
 * the line's unconfirmed flags. The draft in PurchaseProvider is the shared state: each line is
 * added before the next is built, so a later line can reuse a new medicine that an earlier one
 * brought.
 */
#include "InvoiceScanIntake.h"

#include "InventoryProvider.h"
#include "MedicineSearch.h"
#include "PurchaseLineRules.h"
#include "PurchaseProvider.h"
#include "SupplierProvider.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "core/Gst.h"

#include <algorithm>
#include <cmath>

namespace InvoiceScanIntake {

namespace {

// Largest pack size accepted from a reading; anything outside 1 to 1000 gives way to a fallback.
constexpr int kMaxPackSize = 1000;

using Draft = PurchaseDraftItem;
using Read = OcrPurchaseItem;

// The first supplier whose name contains the wanted text wins, ignoring case, so list order
// decides between several. It works one way only: "Medi" finds "Alpha Medico", but "Alpha Medico
// Ltd" does not and creates a supplier. The name must not be empty, because every name contains
// the empty text; apply checks that.
std::optional<SupplierModel> matchOrCreateSupplier(const QString& name, SupplierProvider& suppliers) {
    const QString wanted = name.toLower();
    for (const SupplierModel& supplier : suppliers.suppliers()) {
        if (supplier.name.toLower().contains(wanted))
            return supplier;
    }
    SupplierModel created;
    created.name = name;
    created.phone = QStringLiteral("N/A");
    suppliers.addSupplier(created);
    // Prefer the provider's own row for the new id; the local copy serves only when the list does
    // not hold it.
    for (const SupplierModel& supplier : suppliers.suppliers()) {
        if (supplier.id == created.id)
            return supplier;
    }
    return created;
}

// A number the model gave: kept when it is a usable value, else marked for the user (0 meanwhile).
template <typename T>
T checked(T value, bool defaulted, double upper, Draft::Field field, unsigned& unconfirmed) {
    // The finite test catches NaN, which would pass both range comparisons. Both ends are allowed,
    // so a 0 that was really read stays unflagged, while -3 becomes 0 with its flag set.
    if (defaulted || !std::isfinite(static_cast<double>(value)) || value < 0 || value > upper) {
        unconfirmed |= field;
        return T(0);
    }
    return value;
}

MedicineModel newMedicine(const QString& name, const Read& read) {
    // A unit outside the known list is replaced by one inferred from the name.
    const QString unit = PurchaseLineRules::units().contains(read.unit) ? read.unit : Read::inferUnit(name);
    MedicineModel medicine;
    medicine.name = name;
    medicine.genericName = name;
    medicine.manufacturer = QStringLiteral("Standard Pharma");
    medicine.category = QStringLiteral("General");
    medicine.hsnCode = Gst::kDefaultHsn;
    medicine.scheduleType = QStringLiteral("Normal"); // to be checked before saving
    medicine.unit = unit;
    const bool strip = MedicineModel::isStripLike(unit);
    // For a strip-like unit, a read size of 15 stays 15, while 0 or 5000 becomes 10. Any other
    // unit gets 1, whatever was read.
    medicine.packSize = strip && read.packSize >= 1 && read.packSize <= kMaxPackSize ? read.packSize
                        : strip                                                      ? 10
                                                                                     : 1;
    medicine.minStockAlert = 10;
    medicine.rackLocation = QStringLiteral("Unassigned");
    medicine.barcode = std::nullopt;
    medicine.currentStock = 0;
    return medicine;
}

// Builds the line without changing the draft; the caller adds it. The catalogue is searched before
// the draft's new medicines, so a stored medicine takes precedence.
Draft lineFrom(const Read& read, const QList<MedicineModel>& catalogue, PurchaseProvider& purchases) {
    Draft line;
    QString name = cleanText(read.medicineName, maxNameLength);
    if (read.wasDefaulted(Read::MedicineName) || name.isEmpty())
        name = QStringLiteral("Unknown Medicine");

    const std::optional<MedicineModel> known = MedicineSearch::named(catalogue, name);
    const std::optional<MedicineModel> pending = known ? std::nullopt : purchases.newMedicineNamed(name);
    if (known) {
        line.medicine = *known;
        // A tablet read as another dosage form is proposed, never applied unseen.
        const bool catalogueStrip = MedicineModel::isStripLike(known->unit);
        // Only a unit that was really read, is in the known list and is not strip-like counts as a
        // different form. With a strip-like catalogue unit, a read pack of 0 then proposes 1 and a
        // pack of 15 proposes 15.
        const bool readOther = !read.wasDefaulted(Read::Unit) && !MedicineModel::isStripLike(read.unit) &&
                               PurchaseLineRules::units().contains(read.unit);
        if (catalogueStrip && readOther) {
            const int pack = read.packSize >= 1 && read.packSize <= kMaxPackSize ? read.packSize : 1;
            line.proposedUnit = Draft::UnitChange{read.unit, pack};
        }
    } else if (pending) {
        line.medicine = *pending;
        line.newMedicine = true;
    } else {
        line.medicine = newMedicine(name, read);
        line.newMedicine = true;
    }
    if (line.newMedicine)
        line.unconfirmed |= Draft::Schedule;
    // The code printed on the line, when it is one, goes to the line's medicine (a catalogue one
    // takes it with the purchase); otherwise the medicine keeps its own. A medicine an earlier line
    // of the draft adds keeps that line's, so its lines never disagree.
    const QString hsn = cleanText(read.hsnCode, maxCodeLength);
    if (Gst::hsnError(hsn).isEmpty() && !pending)
        line.medicine.hsnCode = hsn;

    line.batchNumber = cleanText(read.batchNumber, maxCodeLength);
    // A defaulted batch number is emptied, so that a filler is not mistaken for text from the
    // invoice.
    if (read.wasDefaulted(Read::BatchNumber) || line.batchNumber.isEmpty()) {
        line.batchNumber.clear();
        line.unconfirmed |= Draft::Batch;
    }
    // Only a defaulted expiry is emptied. Text that was read but is no real expiry stays on the
    // line, flagged, so the user can see and correct it.
    line.expiryDate = cleanText(read.expiryDate, maxCodeLength);
    if (read.wasDefaulted(Read::ExpiryDate))
        line.expiryDate.clear();
    if (!Formatters::isRealExpiry(line.expiryDate))
        line.unconfirmed |= Draft::Expiry;

    const double maxRate = 10'000'000;
    line.quantity = checked(read.quantity, read.wasDefaulted(Read::Quantity), PurchaseLineRules::maxPacks,
                            Draft::Quantity, line.unconfirmed);
    // Passing false means a missing free quantity is not flagged for being missing; only an
    // unusable number is.
    line.freeQuantity =
        checked(read.freeQuantity, false, PurchaseLineRules::maxPacks, Draft::FreeQuantity, line.unconfirmed);
    line.purchaseRate = checked(read.purchaseRate, read.wasDefaulted(Read::PurchaseRate), maxRate,
                                Draft::PurchaseRate, line.unconfirmed);
    line.mrp = checked(read.mrp, read.wasDefaulted(Read::Mrp), maxRate, Draft::Mrp, line.unconfirmed);
    const double sale =
        checked(read.saleRate, read.wasDefaulted(Read::SaleRate), maxRate, Draft::SaleRate, line.unconfirmed);
    // An MRP above 0 sets the sale rate and overrides the one read: MRP 120 with a sale rate of 95
    // gives 120. The flag is cleared because the read rate no longer matters.
    if (line.mrp > 0) {
        line.saleRate = line.mrp;
        line.unconfirmed &= ~Draft::SaleRate;
    } else {
        line.saleRate = sale;
    }
    line.gstPercent =
        checked(read.gstPercent, read.wasDefaulted(Read::GstPercent), 100, Draft::Gst, line.unconfirmed);
    // A 0 passes the checks above, but a line with no packs at all needs attention. 0 bought with
    // 5 free is not flagged here.
    if (line.quantity + line.freeQuantity == 0)
        line.unconfirmed |= Draft::Quantity;
    return line;
}

} // namespace

// Control and format characters become spaces instead of vanishing, so words they separated do not
// run together; simplified() then collapses the runs and trims the ends.
QString cleanText(const QString& text, int maxLength) {
    QString kept;
    kept.reserve(std::min<qsizetype>(text.size(), maxLength * 2));
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            kept.append(QLatin1Char(' '));
        else
            kept.append(c);
    }
    kept = kept.simplified();
    // The length counts UTF-16 units, and maxLength must be above 0 because back() needs a
    // character to look at.
    if (kept.size() > maxLength) {
        kept.truncate(maxLength);
        // Never end on half of a surrogate pair.
        if (kept.back().isHighSurrogate())
            kept.chop(1);
        // The cut can fall just after a space: "ab cd ef" cut to 6 leaves "ab cd " and ends as "ab
        // cd".
        kept = kept.trimmed();
    }
    return kept;
}

Outcome apply(const OcrInvoiceResult& result, SupplierProvider& suppliers, InventoryProvider& inventory,
              PurchaseProvider& purchases) {
    // Checked before the supplier step, which may already write to the store.
    if (result.items.isEmpty())
        throw AppError(QStringLiteral("No invoice lines could be read from the photo. Nothing was added."));

    Outcome outcome;
    if (result.invoiceNumber) {
        const QString number = cleanText(*result.invoiceNumber, maxCodeLength);
        if (!number.isEmpty())
            outcome.invoiceNumber = number;
    }
    // Without a usable name the draft's supplier is left as it is.
    if (result.supplierName) {
        const QString name = cleanText(*result.supplierName, maxNameLength);
        if (!name.isEmpty())
            purchases.setSupplier(matchOrCreateSupplier(name, suppliers));
    }
    // One copy serves the whole run, as new medicines go to the draft and not to the catalogue.
    const QList<MedicineModel> catalogue = inventory.medicines();
    for (const Read& read : result.items) {
        const Draft line = lineFrom(read, catalogue, purchases);
        // Must be asked before the line is added, or the line would find its own medicine and
        // never count. Two lines with the same new name count as one new medicine.
        if (line.newMedicine && !purchases.newMedicineNamed(line.medicine.name))
            ++outcome.newMedicines;
        purchases.addDraftItem(line);
        ++outcome.linesAdded;
        if (line.needsReview())
            ++outcome.linesToReview;
    }
    return outcome;
}

} // namespace InvoiceScanIntake
