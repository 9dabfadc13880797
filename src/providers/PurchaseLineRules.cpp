/*
 * Turns the typed texts of a purchase line into a PurchaseDraftItem plus one message per bad
 * field. Both entry points run the same checks for batch, expiry, pack size and HSN code, then
 * read the numbers through real() or whole() and judge them with rangeError(). A number that fails
 * its check is not copied into the item. The sale rate is settled after the MRP because it depends
 * on it. The item is filled in whether or not there are errors, so a caller has to ask ok() before
 * using it.
 */
#include "PurchaseLineRules.h"

#include "core/Formatters.h"
#include "core/Gst.h"

#include <cmath>
#include <type_traits>

namespace PurchaseLineRules {

namespace {

const QString kRequired = QStringLiteral("Required");
const QString kNegative = QStringLiteral("Cannot be below 0");

// A typed number: empty, unreadable, or a value.
struct Number {
    bool empty = true;
    bool readable = false;
    double value = 0;
};

Number real(const QString& text) {
    Number n;
    const QString trimmed = text.trimmed();
    n.empty = trimmed.isEmpty();
    if (n.empty)
        return n;
    bool ok = false;
    n.value = trimmed.toDouble(&ok);
    n.readable = ok && std::isfinite(n.value);
    return n;
}

Number whole(const QString& text) {
    Number n;
    const QString trimmed = text.trimmed();
    n.empty = trimmed.isEmpty();
    if (n.empty)
        return n;
    bool ok = false;
    // toInt() refuses "2.5" and figures outside the int range, so the later casts from double back
    // to int lose nothing.
    n.value = trimmed.toInt(&ok);
    n.readable = ok;
    return n;
}

// Checks a readable number; returns the message or "".
QString rangeError(const Number& n, bool wholeNumber) {
    // Callers deal with empty text first, because an empty number is not readable either and would
    // get the "Enter a number" message here.
    if (!n.readable)
        return wholeNumber ? QStringLiteral("Enter a whole number") : QStringLiteral("Enter a number");
    if (n.value < 0)
        return kNegative;
    // Only pack counts have a ceiling: 1000000 passes, 1000001 is refused. Two counts within it
    // add up to at most 2000000, which fits an int.
    if (wholeNumber && n.value > maxPacks)
        return QStringLiteral("At most %1 packs").arg(maxPacks);
    return {};
}

// Reads the pack size: a strip-like unit takes the tabs text (10 when it is not a whole number),
// anything else 1.
int packSizeOf(const Form& form, Errors& errors) {
    if (!MedicineModel::isStripLike(form.unit))
        return 1;
    const Number tabs = whole(form.tabsPerStrip);
    // Empty or unreadable text becomes 10 without a message, while a readable 0 or negative count
    // is reported. That count is still returned, so the error decides whether the pack size may be
    // used.
    const int pack = tabs.readable ? static_cast<int>(tabs.value) : 10;
    if (pack < 1)
        errors.tabsPerStrip = QStringLiteral("Please enter a valid tabs per strip (pack size > 0)");
    return pack;
}

void readHsnCode(const Form& form, Reading& reading) {
    if (!form.hsnCode)
        return;
    reading.errors.hsnCode = Gst::hsnError(*form.hsnCode);
    // An unset Reading::hsnCode means either that the form has no such field or that the code was
    // refused; errors.hsnCode tells the two apart.
    if (reading.errors.hsnCode.isEmpty())
        reading.hsnCode = form.hsnCode->trimmed();
}

void checkBatchAndExpiry(const Form& form, Errors& errors) {
    if (form.batchNumber.trimmed().isEmpty())
        errors.batchNumber = QStringLiteral("Please enter batch number");
    if (form.expiry.trimmed().isEmpty())
        errors.expiry = QStringLiteral("Please enter expiry date (MM/YY)");
    else
        errors.expiry = expiryError(form.expiry);
}

// The sale rate follows a positive MRP; otherwise the typed sale rate (0 when empty).
double saleRateOf(double mrp, const Form& form, Errors& errors) {
    // With a positive MRP the typed sale rate is not read at all, so bad text there raises no
    // error: MRP 120 with sale rate "abc" gives 120.
    if (mrp > 0)
        return mrp;
    const Number sale = real(form.saleRate);
    if (sale.empty)
        return 0;
    errors.saleRate = rangeError(sale, false);
    return errors.saleRate.isEmpty() ? sale.value : 0;
}

} // namespace

// The list is built on the first call and then shared, so the returned reference stays valid for
// the rest of the run.
const QStringList& units() {
    static const QStringList list{QStringLiteral("Tablet"),
                                  QStringLiteral("Strip"),
                                  QStringLiteral("Syrup"),
                                  QStringLiteral("Capsule"),
                                  QStringLiteral("Bottle"),
                                  QStringLiteral("Injection / Vial"),
                                  QStringLiteral("Ointment / Tube"),
                                  QStringLiteral("Drops"),
                                  QStringLiteral("Suspension"),
                                  QStringLiteral("Inhaler"),
                                  QStringLiteral("Box"),
                                  QStringLiteral("Sachet"),
                                  QStringLiteral("Pcs")};
    return list;
}

bool Errors::any() const {
    return !first().isEmpty();
}

QString Errors::first() const {
    // This order decides which message the notice shows when several fields fail. any() and
    // Reading::ok() rest on the same list, so a field added to Errors but not here would let a bad
    // line count as fine.
    for (const QString* message : {&batchNumber, &expiry, &tabsPerStrip, &hsnCode, &purchaseRate, &mrp,
                                   &saleRate, &quantity, &freeQuantity, &gst}) {
        if (!message->isEmpty())
            return *message;
    }
    return {};
}

QString expiryError(const QString& text) {
    if (!Formatters::isRealExpiry(text))
        return QStringLiteral("Enter the expiry as MM/YY or YYYY-MM-DD");
    return {};
}

Reading readNewLine(const Form& form, bool freeLine) {
    Reading r;
    checkBatchAndExpiry(form, r.errors);
    r.packSize = packSizeOf(form, r.errors);
    readHsnCode(form, r);

    PurchaseDraftItem& item = r.item;
    item.batchNumber = form.batchNumber.trimmed().toUpper();
    item.expiryDate = form.expiry.trimmed();

    const Number mrp = real(form.mrp);
    if (!mrp.empty)
        r.errors.mrp = rangeError(mrp, false);
    else if (!freeLine)
        r.errors.mrp = kRequired;
    // An MRP left empty on a free line, or refused by its check, counts as 0, which sends
    // saleRateOf() to the typed sale rate.
    item.mrp = r.errors.mrp.isEmpty() && mrp.readable ? mrp.value : 0;
    item.saleRate = saleRateOf(item.mrp, form, r.errors);

    if (freeLine) {
        // Free packs as typed in the free field, else the quantity field, else one.
        const Number free = whole(form.freeQuantity);
        const Number quantity = whole(form.quantity);
        // The quantity field counts only when the free text is empty or unreadable: free "" with
        // quantity "5" gives 5 free packs. The message goes to the field the number came from.
        const Number& used = free.readable ? free : quantity;
        if (used.readable) {
            QString& message = free.readable ? r.errors.freeQuantity : r.errors.quantity;
            message = rangeError(used, true);
            item.freeQuantity = message.isEmpty() ? static_cast<int>(used.value) : 0;
        } else {
            item.freeQuantity = 1;
        }
        item.purchaseRate = 0;
        item.quantity = 0;
        // The item starts with the default GST rate, so a free line has to set 0 itself.
        item.gstPercent = 0;
        return r;
    }

    const Number rate = real(form.purchaseRate);
    r.errors.purchaseRate = rate.empty ? kRequired : rangeError(rate, false);
    item.purchaseRate = r.errors.purchaseRate.isEmpty() ? rate.value : 0;
    const Number quantity = whole(form.quantity);
    r.errors.quantity = quantity.empty ? kRequired : rangeError(quantity, true);
    item.quantity = r.errors.quantity.isEmpty() ? static_cast<int>(quantity.value) : 0;
    const Number free = whole(form.freeQuantity);
    r.errors.freeQuantity = free.empty ? QString() : rangeError(free, true);
    item.freeQuantity = r.errors.freeQuantity.isEmpty() && free.readable ? static_cast<int>(free.value) : 0;
    // Tested only when both counts passed, since a refused count is held as 0 and this message
    // would then replace the one that explains it.
    if (r.errors.quantity.isEmpty() && r.errors.freeQuantity.isEmpty() &&
        item.quantity + item.freeQuantity == 0)
        r.errors.quantity = QStringLiteral("Quantity and free quantity cannot both be 0");
    // 0 percent is a valid slab; only no choice or a negative rate is refused.
    if (form.gstPercent && *form.gstPercent >= 0)
        item.gstPercent = *form.gstPercent;
    else
        r.errors.gst = kRequired;
    return r;
}

Reading readEditedLine(const Form& form, const PurchaseDraftItem& line) {
    Reading r;
    checkBatchAndExpiry(form, r.errors);
    r.packSize = packSizeOf(form, r.errors);
    readHsnCode(form, r);

    PurchaseDraftItem& item = r.item;
    // Starting from the existing line keeps what the form does not carry, such as the medicine,
    // newMedicine and proposedUnit.
    item = line;
    item.batchNumber = form.batchNumber.trimmed().toUpper();
    item.expiryDate = form.expiry.trimmed();
    if (form.gstPercent && *form.gstPercent >= 0)
        item.gstPercent = *form.gstPercent;
    else if (line.unconfirmed & PurchaseDraftItem::Gst)
        r.errors.gst = kRequired;

    // An empty field keeps the line's value, unless the program made that value up.
    const auto read = [&](const QString& text, bool wholeNumber, PurchaseDraftItem::Field field,
                          QString& message, auto& target) {
        const Number n = wholeNumber ? whole(text) : real(text);
        if (n.empty) {
            if (line.unconfirmed & field)
                message = kRequired;
            return;
        }
        // After a failed check the target is left alone, so the line's earlier value stays beside
        // the message. The cast follows the target's type, which lets one lambda serve double
        // rates and int counts.
        message = rangeError(n, wholeNumber);
        if (message.isEmpty())
            target = static_cast<std::remove_reference_t<decltype(target)>>(n.value);
    };
    read(form.purchaseRate, false, PurchaseDraftItem::PurchaseRate, r.errors.purchaseRate, item.purchaseRate);
    read(form.mrp, false, PurchaseDraftItem::Mrp, r.errors.mrp, item.mrp);
    read(form.quantity, true, PurchaseDraftItem::Quantity, r.errors.quantity, item.quantity);
    read(form.freeQuantity, true, PurchaseDraftItem::FreeQuantity, r.errors.freeQuantity, item.freeQuantity);
    // item.mrp is by now either the new MRP or the kept one, so with an emptied MRP field the
    // line's earlier MRP still sets the sale rate.
    if (item.mrp > 0) {
        item.saleRate = item.mrp;
    } else {
        const Number sale = real(form.saleRate);
        // saleRateOf() returns before touching the message when the text is empty, so a "Required"
        // set here survives the call below.
        if (sale.empty && (line.unconfirmed & PurchaseDraftItem::SaleRate))
            r.errors.saleRate = kRequired;
        item.saleRate = saleRateOf(item.mrp, form, r.errors);
    }
    if (r.errors.quantity.isEmpty() && r.errors.freeQuantity.isEmpty() &&
        item.quantity + item.freeQuantity == 0 && item.purchaseRate > 0)
        r.errors.quantity = QStringLiteral("Quantity and free quantity cannot both be 0");
    // Everything the dialog showed has now been seen; only the schedule is the dialog's to clear.
    item.unconfirmed &= PurchaseDraftItem::Schedule;
    return r;
}

} // namespace PurchaseLineRules
