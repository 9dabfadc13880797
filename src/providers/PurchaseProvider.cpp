#include "PurchaseProvider.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Uuid.h"

PurchaseProvider::PurchaseProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    _reset();
}

void PurchaseProvider::_reset() {
    _selectedSupplier.reset();
    _invoiceNumber.clear();
    _invoiceDate = Clock::now();
    _paymentStatus = QStringLiteral("Unpaid");
    _notes.clear();
    _items.clear();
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

double PurchaseProvider::draftTotalAmount() const {
    return draftSubtotal() + draftTaxAmount();
}

void PurchaseProvider::setSupplier(const std::optional<SupplierModel>& supplier) {
    _selectedSupplier = supplier;
    emit changed();
}

void PurchaseProvider::setInvoiceInfo(const QString& invoiceNumber, const QDateTime& invoiceDate,
                                      const QString& paymentStatus, const QString& notes) {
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

PurchaseModel PurchaseProvider::submitPurchase() {
    if (!_selectedSupplier)
        throw AppError(QStringLiteral("Please select a supplier"));
    if (_invoiceNumber.trimmed().isEmpty())
        throw AppError(QStringLiteral("Please enter supplier invoice number"));
    if (_items.isEmpty())
        throw AppError(QStringLiteral("Please add at least one medicine item"));

    const QDateTime now = Clock::now();
    const double subtotal = draftSubtotal();
    const double tax = draftTaxAmount();
    PurchaseModel purchase{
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
    QList<PurchaseItemModel> lines;
    lines.reserve(_items.size());
    for (const PurchaseDraftItem& item : _items) {
        lines.append(PurchaseItemModel{
            .id = Uuid::v4(),
            .purchaseId = purchase.id,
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

    _db.createPurchaseTransaction(lines, purchase);
    purchase.items = lines;
    clearDraft();
    return purchase;
}
