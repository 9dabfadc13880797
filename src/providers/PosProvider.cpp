/*
 * Keeps the bill being made, with its customer, prescription and payment choices, and the carts
 * parked beside it, and turns the bill into a stored invoice. The totals are not stored: they are
 * priced anew from the cart lines through bill(), so they follow whatever a setter last changed.
 * Checkout prices the bill once, builds the invoice header, its lines and the register rows, hands
 * them to the database in one call and then clears the cart. Between those steps, store change
 * notices reach _apply(), which refreshes the stock figures of lines on the bill and in parked
 * carts.
 */
#include "PosProvider.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "core/Gst.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/NrxRecordModel.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kWalkIn = QStringLiteral("Walk-in Customer");
const QString kStrip = QStringLiteral("Strip");
const QString kTablet = QStringLiteral("Tablet");
const QString kCredit = QStringLiteral("Credit (Khata)");
const QString kCash = QStringLiteral("Cash");
constexpr qint64 kMaxToggledQuantity = 9999;

// Keeps a toggled quantity between 1 and kMaxToggledQuantity. The clamp runs on 64 bits before the
// cast, so a large strips-to-tablets product cannot overflow the int.
int clampedQuantity(qint64 quantity) {
    return static_cast<int>(std::clamp<qint64>(quantity, 1, kMaxToggledQuantity));
}

// Whole packs needed for that many units, rounded up.
qint64 packsFor(qint64 units, qint64 packSize) {
    // With packs of 10, 25 units give 2 + 1 = 3 packs and 20 units give exactly 2. The pack size
    // must not be 0; toggleItemUnit() returns early for sizes of 1 or less.
    return units / packSize + (units % packSize > 0 ? 1 : 0);
}

QString noMoreTablets(const BatchModel& batch, const MedicineModel& medicine) {
    const qint64 tablets = batch.tabletsInStock(medicine.packSize);
    return QStringLiteral("Only %1 %2 of %3 batch %4 in stock.")
        .arg(tablets)
        .arg(tablets == 1 ? QStringLiteral("tablet") : QStringLiteral("tablets"), medicine.name,
             batch.batchNumber);
}

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Sets the bill's defaults, then follows two sources for as long as this object lives: user
// switches, which empty everything, and store commits, which only refresh figures.
PosProvider::PosProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    _resetBill();
    // Parked carts hold another user's medicines and batches; they must not survive a user switch.
    _db.addUserSwitchListener(this, [this] {
        _heldCarts.clear();
        _items.clear();
        _resetBill();
        emit changed();
    });
    connect(&_db.notifier(), &StoreNotifier::committed, this, &PosProvider::_apply);
}

// Brings the carts up to date after a commit, in separate steps for batches, medicines and the
// bill's customer. The first two look up only ids that are both in the notice and held by some
// line, and changed() is emitted once at the end, only if something was copied.
void PosProvider::_apply(const StoreChanges& changes) {
    const bool batches = changes.touches(QStringLiteral("batches"));
    const bool medicines = changes.touches(QStringLiteral("medicines"));
    // A customer matters here only when one is selected, which also makes the later dereferences
    // of _selectedCustomer valid.
    const bool customers = !_recording && _selectedCustomer && changes.touches(QStringLiteral("customers"));
    if (!batches && !medicines && !customers)
        return;
    try {
        bool any = false;
        // These pointers lead straight into _items and the parked carts' lists, so nothing may add
        // or remove lines while they are in use.
        QList<CartItem*> lines;
        if (!_recording) {
            for (CartItem& item : _items)
                lines.append(&item);
        }
        for (HeldCart& held : _heldCarts) {
            for (CartItem& item : held.items)
                lines.append(&item);
        }
        if (batches) {
            const QStringList ids = changes.ids(QStringLiteral("batches"));
            QStringList held;
            for (const CartItem* line : std::as_const(lines)) {
                if (ids.contains(line->batch.id) && !held.contains(line->batch.id))
                    held.append(line->batch.id);
            }
            for (const BatchModel& fresh : _db.getBatchesByIds(held)) {
                for (CartItem* line : std::as_const(lines)) {
                    if (line->batch.id == fresh.id) {
                        // Only the stock counts are taken over. The rest of the line's batch, its
                        // MRP and GST rate included, stays as it was when the line was added, so a
                        // store change does not reprice a bill.
                        line->batch.stockQuantity = fresh.stockQuantity;
                        line->batch.looseTablets = fresh.looseTablets;
                        any = true;
                    }
                }
            }
        }
        if (medicines) {
            const QStringList ids = changes.ids(QStringLiteral("medicines"));
            QStringList held;
            for (const CartItem* line : std::as_const(lines)) {
                if (ids.contains(line->medicine.id) && !held.contains(line->medicine.id))
                    held.append(line->medicine.id);
            }
            for (const MedicineModel& fresh : _db.getMedicinesByIds(held)) {
                for (CartItem* line : std::as_const(lines)) {
                    if (line->medicine.id == fresh.id) {
                        // As with batches, only the stock figures are copied; several lines may
                        // hold the same medicine, so the loop goes on after a match.
                        line->medicine.currentStock = fresh.currentStock;
                        line->medicine.looseTablets = fresh.looseTablets;
                        any = true;
                    }
                }
            }
        }
        if (customers && changes.ids(QStringLiteral("customers")).contains(_selectedCustomer->id)) {
            // The bill's customer with today's balance, so the credit limit is asked against it.
            const QList<CustomerModel> fresh = _db.getCustomersByIds({_selectedCustomer->id});
            // When the read returns no row for the customer, the one already on the bill is kept.
            if (!fresh.isEmpty()) {
                _selectedCustomer = fresh.first();
                any = true;
            }
        }
        if (any)
            emit changed();
    } catch (const std::exception& error) {
        // A failed read ends here as a warning, so it does not travel back through the signal into
        // the code that made the commit.
        qWarning("The cart could not follow a store change: %s", error.what());
    }
}

// Tablets of the batch not yet claimed by the bill's other lines, strips counted as their tablets.
// From 105 tablets in packs of 10, a line of 2 strips and a loose line of 7 leave 105 - 20 - 7 =
// 78. `except` is the line being changed, whose own quantity must not count against it; -1 counts
// every line. Parked carts claim nothing, and the result can be negative when strip lines ask for
// more than the stock.
qint64 PosProvider::_looseTabletsLeft(const BatchModel& batch, int packSize, qsizetype except) const {
    // A pack size of 0 or less would make strip lines claim nothing or add stock, so it counts as
    // 1.
    const qint64 pack = std::max(packSize, 1);
    qint64 left = batch.tabletsInStock(packSize);
    for (qsizetype i = 0; i < _items.size(); ++i) {
        const CartItem& other = _items.at(i);
        if (i == except || other.batch.id != batch.id)
            continue;
        left -= other.isLooseTablet() ? other.quantity : static_cast<qint64>(other.quantity) * pack;
    }
    return left;
}

// Returns everything but the lines to the state of a new walk-in cash bill. The cart lines, the
// parked carts and the shop's tax terms are left alone, so callers empty _items themselves, and
// emitting changed() is up to them too.
void PosProvider::_resetBill() {
    _selectedCustomer.reset();
    _customerName = kWalkIn;
    _customerPhone.clear();
    _prescription = PrescriptionDetails{};
    _overallDiscountPercent = 0;
    _paymentMode = kCash;
    _tenderedAmount = 0;
    _chosenBillDate.reset();
    _doctorFromCustomer.clear();
    _addressFromCustomer.clear();
}

void PosProvider::_setCustomerFields(const std::optional<CustomerModel>& customer) {
    _selectedCustomer = customer;
    _customerName = customer ? customer->name : kWalkIn;
    _customerPhone = customer ? customer->phone : QString();
}

// Parked carts are matched by id, since the name is free text and may repeat. Gives -1 when the
// cart is no longer parked, which callers treat as nothing to do.
qsizetype PosProvider::_heldIndex(const HeldCart& held) const {
    const auto found = std::find_if(_heldCarts.cbegin(), _heldCarts.cend(),
                                    [&](const HeldCart& cart) { return cart.id == held.id; });
    return found == _heldCarts.cend() ? -1 : found - _heldCarts.cbegin();
}

// ---- derived values ----

QDateTime PosProvider::billDate() const {
    // The clock is read once, so the day compared and the time returned belong to the same moment
    // even around midnight.
    const QDateTime now = Clock::now();
    // Choosing today is no backdating: such a bill is stamped when it is paid, like any other.
    if (!_chosenBillDate || _chosenBillDate->date() == now.date())
        return now;
    return *_chosenBillDate;
}

bool PosProvider::hasNRXItems() const {
    return std::any_of(_items.cbegin(), _items.cend(), [](const CartItem& item) { return item.isNRX(); });
}

// Adds up quantities as they stand, whatever the unit: 2 strips and 5 loose tablets count as 7.
int PosProvider::totalItemCount() const {
    int count = 0;
    for (const CartItem& item : _items)
        count += item.quantity;
    return count;
}

// Prices the cart as it is now; nothing is cached. Lines go in the order of _items, and
// _invoiceLines() relies on the priced lines coming back in that same order.
BillPricing::Bill PosProvider::bill() const {
    QList<BillPricing::Line> lines;
    lines.reserve(_items.size());
    for (const CartItem& item : _items) {
        lines.append(BillPricing::Line{.unitPrice = item.unitPrice,
                                       .quantity = item.quantity,
                                       .discountPercent = item.discountPercent,
                                       .gstPercent = item.batch.gstPercent});
    }
    return BillPricing::price(lines, _overallDiscountPercent, _taxTerms.composition);
}

double PosProvider::subtotal() const {
    return Gst::fromPaise(bill().subtotalPaise);
}

double PosProvider::itemDiscounts() const {
    return Gst::fromPaise(bill().itemDiscountPaise);
}

double PosProvider::overallDiscountAmount() const {
    return Gst::fromPaise(bill().billDiscountPaise);
}

double PosProvider::totalDiscount() const {
    // Both parts come from one pricing and are added in whole paise before the conversion, so no
    // floating-point error enters the sum.
    const BillPricing::Bill b = bill();
    return Gst::fromPaise(b.itemDiscountPaise + b.billDiscountPaise);
}

// The GST inside the payable, taken out of each line after both discounts.
double PosProvider::taxAmount() const {
    return Gst::fromPaise(bill().taxPaise);
}

double PosProvider::rawTotal() const {
    return Gst::fromPaise(bill().valuePaise);
}

double PosProvider::roundOff() const {
    return Gst::fromPaise(bill().roundOffPaise());
}

double PosProvider::grandTotal() const {
    return Gst::fromPaise(bill().grandTotalPaise);
}

std::optional<QString> PosProvider::missingCreditAccount() const {
    if (_paymentMode == kCredit && !_selectedCustomer)
        return QStringLiteral("Please select an existing customer to sell on Credit (Khata).");
    return std::nullopt;
}

std::optional<double> PosProvider::balanceAfterSale() const {
    if (!_selectedCustomer)
        return std::nullopt;
    // The whole payable is added whatever the payment mode; exceedsCreditLimit() is what narrows
    // the question to credit sales.
    return _selectedCustomer->outstandingBalance + grandTotal();
}

bool PosProvider::exceedsCreditLimit() const {
    const std::optional<double> after = balanceAfterSale();
    // Reaching the limit exactly is allowed: with a limit of 5,000 and a balance of 4,600, a bill
    // of 400 passes and one of 401 exceeds it. `after` has a value only when a customer is
    // selected, so it must be tested before the limit is read.
    return _paymentMode == kCredit && after && *after > _selectedCustomer->creditLimit;
}

// Together with changeAmount() this splits the tendered cash: for a bill of 480, 450 leaves 30
// remaining and no change, while 500 leaves nothing remaining and 20 in change.
double PosProvider::cashRemaining() const {
    const double payable = grandTotal();
    return _tenderedAmount < payable ? payable - _tenderedAmount : 0;
}

bool PosProvider::isCashShort() const {
    return _paymentMode == kCash && cashRemaining() > 0;
}

void PosProvider::setTaxTerms(const TaxTerms& terms) {
    // Setting the same terms again emits nothing, so listeners are not refreshed for no reason.
    if (terms.shopStateCode == _taxTerms.shopStateCode && terms.composition == _taxTerms.composition)
        return;
    _taxTerms = terms;
    emit changed();
}

double PosProvider::changeAmount() const {
    const double payable = grandTotal();
    return _tenderedAmount >= payable ? _tenderedAmount - payable : 0;
}

// ---- operations ----

void PosProvider::addItem(const MedicineModel& medicine, const BatchModel& batch,
                          const std::optional<QString>& unit, const std::optional<double>& packPrice) {
    // A tablet medicine is sold by the strip unless loose tablets are asked for.
    const QString chosen = unit ? *unit : (medicine.unit == kTablet ? kStrip : medicine.unit);
    // With a pack size of 1 or less a tablet is the whole pack, so it is sold at the pack price
    // without division or the loose stock check.
    const bool loose = chosen == kTablet && medicine.packSize > 1;
    const double pack = packPrice ? *packPrice : batch.saleRate;
    // MRP is the most a bill may charge, taxes included; a loose tablet may take its share of it.
    // An MRP of 0 was never recorded, so there is nothing to hold the price to.
    if (batch.mrp > 0 && Gst::toPaise(pack) > Gst::toPaise(batch.mrp)) {
        // The check above compares pack prices in paise, but the message speaks in the unit being
        // sold, so a loose sale is shown both figures per tablet.
        const QString price =
            loose ? Formatters::currency(pack / medicine.packSize) + QStringLiteral(" a tablet")
                  : Formatters::currency(pack);
        const QString mrp =
            loose ? Formatters::currency(batch.mrp / medicine.packSize) + QStringLiteral(" a tablet")
                  : Formatters::currency(batch.mrp);
        throw AboveMrpError(QStringLiteral("The price of %1 batch %2, %3, is above its MRP of %4.")
                                .arg(medicine.name, batch.batchNumber, price, mrp),
                            batch.mrp);
    }
    // A pack at 45 holding 15 tablets gives 3 a tablet.
    const double price = loose ? pack / medicine.packSize : pack;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        CartItem& item = _items[i];
        // A line already on the bill keeps the price it was agreed at.
        if (item.medicine.id == medicine.id && item.batch.id == batch.id && item.unit == chosen) {
            // The line itself is left out of the count, so what is left must cover its whole new
            // quantity: a line of 7 needs at least 8 tablets. Strip lines are not checked against
            // stock here.
            if (loose && _looseTabletsLeft(item.batch, medicine.packSize, i) < item.quantity + 1)
                throw AppError(noMoreTablets(item.batch, medicine));
            ++item.quantity;
            emit changed();
            return;
        }
    }
    // No line exists yet to leave out, so -1 makes every line on the bill count.
    if (loose && _looseTabletsLeft(batch, medicine.packSize, -1) < 1)
        throw AppError(noMoreTablets(batch, medicine));
    // The pack price is kept beside the unit price so that toggleItemUnit() can switch between
    // strip and tablet without rounding building up.
    _items.append(CartItem{.medicine = medicine,
                           .batch = batch,
                           .quantity = 1,
                           .unit = chosen,
                           .unitPrice = price,
                           .packPrice = pack});
    emit changed();
}

void PosProvider::removeItem(int index) {
    if (index < 0 || index >= _items.size())
        return;
    _items.removeAt(index);
    emit changed();
}

// Sets a line's quantity; zero or less removes the line. A loose line is first cut down to the
// tablets left for it, so it is also removed when other lines have claimed them all.
void PosProvider::updateQuantity(int index, int quantity) {
    if (index < 0 || index >= _items.size())
        return;
    if (quantity > 0 && _items.at(index).isLooseTablet()) {
        // A loose line never holds more tablets than the batch has left for it.
        const CartItem& item = _items.at(index);
        quantity = static_cast<int>(
            std::min<qint64>(quantity, _looseTabletsLeft(item.batch, item.medicine.packSize, index)));
    }
    if (quantity <= 0)
        _items.removeAt(index);
    else
        _items[index].quantity = quantity;
    emit changed();
}

// Switches a line between strips and loose tablets, converting quantity and price together.
// Tablets round up to whole strips, so going there and back may change the quantity: 15 tablets of
// a 10-pack become 2 strips, then up to 20 tablets.
void PosProvider::toggleItemUnit(int index) {
    if (index < 0 || index >= _items.size())
        return;
    CartItem& item = _items[index];
    // Held as 64 bits so that multiplying it by the quantity below cannot overflow an int.
    const qint64 packSize = item.medicine.packSize;
    if (packSize <= 1)
        return;
    if (item.unit == kStrip) {
        const qint64 left = _looseTabletsLeft(item.batch, static_cast<int>(packSize), index);
        if (left < 1)
            return; // no tablets left for a loose line of this batch
        item.unit = kTablet;
        item.unitPrice = item.packPrice / static_cast<double>(packSize);
        // Two strips of 10 become 20 tablets, or 15 if only 15 are left. The test above guarantees
        // at least one, so the clamp's lower bound cannot raise the quantity past the stock.
        item.quantity = clampedQuantity(std::min<qint64>(item.quantity * packSize, left));
    } else {
        item.unit = kStrip;
        item.unitPrice = item.packPrice;
        item.quantity = clampedQuantity(packsFor(item.quantity, packSize));
    }
    emit changed();
}

void PosProvider::setOverallDiscount(double percent) {
    // A value that is not a number would poison every amount of the bill; it counts as no discount.
    _overallDiscountPercent = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    emit changed();
}

void PosProvider::setBillDate(const QDateTime& date) {
    _chosenBillDate = date;
    emit changed();
}

void PosProvider::setPaymentMode(const QString& mode) {
    _paymentMode = mode;
    emit changed();
}

void PosProvider::setTenderedAmount(double amount) {
    _tenderedAmount = amount;
    emit changed();
}

// Changes the account and moves the prescription along with it. _doctorFromCustomer and
// _addressFromCustomer remember what was filled in from the account, so a field is cleared only
// while it still holds that text.
void PosProvider::selectCustomer(const std::optional<CustomerModel>& customer) {
    // Must be read before _setCustomerFields() replaces the customer, or the old account's name
    // could not be recognised in the prescription.
    const QString previousName = _selectedCustomer ? _selectedCustomer->name : QString();
    _setCustomerFields(customer);
    // The account holder is the patient unless someone else was named; no account names nobody.
    if (customer)
        _prescription.patientName = customer->name;
    else if (_prescription.patientName == previousName)
        _prescription.patientName.clear();
    // What the previous account filled in goes with it; what was typed for this bill stays.
    if (!_doctorFromCustomer.isEmpty() && _prescription.doctorName == _doctorFromCustomer)
        _prescription.doctorName.clear();
    if (!_addressFromCustomer.isEmpty() && _prescription.patientAddress == _addressFromCustomer)
        _prescription.patientAddress.clear();
    // Forgotten even when the new account fills in nothing; otherwise a later change could clear
    // text that was typed by hand.
    _doctorFromCustomer.clear();
    _addressFromCustomer.clear();
    if (customer && customer->doctorName && !customer->doctorName->isEmpty())
        _prescription.doctorName = _doctorFromCustomer = *customer->doctorName;
    if (customer && customer->address && !customer->address->isEmpty())
        _prescription.patientAddress = _addressFromCustomer = *customer->address;
    emit changed();
}

void PosProvider::setPrescriptionDetails(const PrescriptionDetails& details) {
    _prescription = details;
    emit changed();
}

void PosProvider::holdCurrentCart(const QString& name) {
    if (_items.isEmpty())
        return;
    // Only the lines and the customer are parked; discount, prescription, payment and date are
    // dropped by the reset. The customer must be copied here, before _resetBill() clears it, and
    // the exchange leaves _items empty for the next bill.
    _heldCarts.append(HeldCart{
        .name = name.isEmpty() ? QStringLiteral("Cart #%1").arg(_heldCarts.size() + 1) : name,
        .heldAt = Clock::now(),
        .items = std::exchange(_items, {}),
        .customer = _selectedCustomer,
    });
    _resetBill();
    emit changed();
}

void PosProvider::resumeCart(const HeldCart& held) {
    const qsizetype index = _heldIndex(held);
    if (index < 0)
        return;
    // `held` may refer to an element of _heldCarts itself, so it is not used again after the cart
    // has been taken out.
    HeldCart parked = _heldCarts.takeAt(index);
    _items = std::move(parked.items);
    _setCustomerFields(parked.customer);
    emit changed();
}

void PosProvider::deleteHeldCart(const HeldCart& held) {
    const qsizetype index = _heldIndex(held);
    if (index < 0)
        return;
    _heldCarts.removeAt(index);
    emit changed();
}

// Empties the bill only; parked carts stay.
void PosProvider::clearCart() {
    _items.clear();
    _resetBill();
    emit changed();
}

// ---- checkout ----

InvoiceModel PosProvider::checkout(const QString& pharmacistName) {
    if (_items.isEmpty())
        throw AppError(QStringLiteral("Cart is empty"));

    // One pricing feeds both the header and the lines, so the stored figures agree with each
    // other. The header is built first because the lines and register rows carry its id.
    const BillPricing::Bill priced = bill();
    InvoiceModel invoice = _invoiceHeader(_db.getNextInvoiceNumber(), billDate(), priced);
    invoice.items = _invoiceLines(invoice.id, priced);
    const QList<NrxRecordModel> registerRows = _registerRows(invoice, pharmacistName);

    // The sale's own change notice must not refresh the lines and customer that are about to go.
    _recording = true;
    try {
        _db.createInvoiceTransaction(invoice, invoice.items, registerRows);
    } catch (...) {
        // The flag must be lowered on failure too, or _apply() would go on skipping the bill's
        // lines and customer. The cart is still intact at this point, so the same sale can be
        // tried again.
        _recording = false;
        throw;
    }
    _recording = false;
    clearCart();
    return invoice;
}

// Builds the invoice without its lines, which checkout() adds afterwards. A credit sale is
// recorded as wholly due and any other mode as wholly paid: a bill of 480 gives paid 0 and due
// 480, or the reverse. The tendered cash is not stored here.
InvoiceModel PosProvider::_invoiceHeader(const QString& number, const QDateTime& stamp,
                                         const BillPricing::Bill& priced) const {
    const double payable = Gst::fromPaise(priced.grandTotalPaise);
    const bool onCredit = _paymentMode == kCredit;
    // A business customer's state is its GSTIN's; anyone else buys at the shop.
    const std::optional<QString> buyerGstin =
        _selectedCustomer && _selectedCustomer->gstin && !_selectedCustomer->gstin->isEmpty()
            ? _selectedCustomer->gstin
            : std::nullopt;
    const QString placeOfSupply = buyerGstin ? Gst::stateCodeOf(*buyerGstin) : _taxTerms.shopStateCode;

    return InvoiceModel{
        .invoiceNumber = number,
        .customerId = _selectedCustomer ? std::optional<QString>(_selectedCustomer->id) : std::nullopt,
        .customerName = _selectedCustomer ? _selectedCustomer->name : _customerName,
        .customerPhone = _selectedCustomer ? _selectedCustomer->phone : _customerPhone,
        .doctorName = unlessEmpty(_prescription.doctorName),
        .doctorRegNo = unlessEmpty(_prescription.doctorRegNo),
        .subtotal = Gst::fromPaise(priced.subtotalPaise),
        .discountAmount = Gst::fromPaise(priced.itemDiscountPaise + priced.billDiscountPaise),
        .taxAmount = Gst::fromPaise(priced.taxPaise),
        .roundOff = Gst::fromPaise(priced.roundOffPaise()),
        .totalAmount = payable,
        .paymentMode = _paymentMode,
        .paidAmount = onCredit ? 0 : payable,
        .dueAmount = onCredit ? payable : 0,
        .isNrxSale = hasNRXItems(),
        .prescriptionNotes = _prescription.rxNumber.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QString>(QStringLiteral("Rx: ") + _prescription.rxNumber),
        .status = QStringLiteral("Completed"),
        .createdAt = stamp,
        .updatedAt = stamp,
        .items = {},
        .customerGstin = buyerGstin,
        .customerAddress = buyerGstin ? _selectedCustomer->address : std::nullopt,
        .placeOfSupply = unlessEmpty(placeOfSupply),
        .invoiceType = _taxTerms.composition ? InvoiceModel::kBillOfSupply : InvoiceModel::kTaxInvoice,
        .pricesIncludeTax = true,
    };
}

QList<InvoiceItemModel> PosProvider::_invoiceLines(const QString& invoiceId,
                                                   const BillPricing::Bill& priced) const {
    QList<InvoiceItemModel> items;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        const CartItem& line = _items.at(i);
        // Priced lines are matched to cart lines by position, so `priced` must come from bill()
        // with _items unchanged since.
        const BillPricing::PricedLine& figures = priced.lines.at(i);
        items.append(InvoiceItemModel{
            .invoiceId = invoiceId,
            .medicineId = line.medicine.id,
            .medicineName = line.medicine.name,
            .batchId = line.batch.id,
            .batchNumber = line.batch.batchNumber,
            .expiryDate = line.batch.expiryDate,
            .quantity = line.quantity,
            .unit = line.unit,
            .unitPrice = line.unitPrice,
            .mrp = line.batch.mrp,
            // A bill of supply charges no tax, so its lines carry none.
            .gstPercent = _taxTerms.composition ? 0 : line.batch.gstPercent,
            .taxAmount = Gst::fromPaise(figures.taxPaise),
            .discountPercent = line.discountPercent,
            .totalAmount = Gst::fromPaise(figures.valuePaise),
            .hsnCode = line.medicine.hsnCode.trimmed().isEmpty() ? Gst::kDefaultHsn
                                                                 : line.medicine.hsnCode.trimmed(),
        });
    }
    return items;
}

// One register row per scheduled line, each with its own drug, batch, quantity and unit; the
// prescription's details are the ones confirmed for the bill, and nothing is filled in for them.
QList<NrxRecordModel> PosProvider::_registerRows(const InvoiceModel& invoice,
                                                 const QString& pharmacistName) const {
    QList<NrxRecordModel> registerRows;
    // One reading serves all rows. It is the current time rather than the invoice's stamp, so the
    // rows of a backdated bill still carry the moment they were recorded.
    const QDateTime now = Clock::now();
    for (const CartItem& line : std::as_const(_items)) {
        if (!line.isNRX())
            continue;
        registerRows.append(NrxRecordModel{
            .invoiceId = invoice.id,
            .invoiceNumber = invoice.invoiceNumber,
            .medicineId = line.medicine.id,
            .medicineName = line.medicine.name,
            .scheduleType = line.medicine.scheduleType,
            .batchNumber = line.batch.batchNumber,
            .quantity = line.quantity,
            .patientName = _prescription.patientName,
            .patientAge = _prescription.patientAge,
            .patientGender = _prescription.patientGender,
            .patientAddress = _prescription.patientAddress,
            .patientPhone = invoice.customerPhone,
            .doctorName = _prescription.doctorName,
            .doctorRegNo = _prescription.doctorRegNo,
            .doctorAddress = unlessEmpty(_prescription.doctorAddress),
            .prescriptionDate = now,
            .prescriptionRxNumber = unlessEmpty(_prescription.rxNumber),
            .dispensingDate = now,
            .pharmacistName = pharmacistName.trimmed(),
            .notes = std::nullopt,
            .createdAt = now,
            .unit = line.unit,
        });
    }
    return registerRows;
}
