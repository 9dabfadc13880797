#pragma once

#include "PurchaseDraftItem.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/PurchaseRecording.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/SupplierModel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The one purchase draft of the process, entered line by line (or filled from a photographed
// invoice), and its recording as a purchase with stock brought into batches.
class PurchaseProvider : public QObject {
    Q_OBJECT

public:
    explicit PurchaseProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    std::optional<SupplierModel> selectedSupplier() const { return _selectedSupplier; }
    QString invoiceNumber() const { return _invoiceNumber; }
    // The purchase already recorded from the selected supplier under `invoiceNumber`, if any: the
    // same supplier invoice entered twice would double the stock and the payable.
    std::optional<PurchaseModel> recordedAlready(const QString& invoiceNumber) const;
    QDateTime invoiceDate() const { return _invoiceDate; }
    // Anything other than exactly "Paid" counts as unpaid.
    QString paymentStatus() const { return _paymentStatus; }
    QString notes() const { return _notes; }
    // A copy: later changes to the draft do not reach it.
    QList<PurchaseDraftItem> draftItems() const { return _items; }

    double draftSubtotal() const;
    double draftTaxAmount() const;
    double draftTotalAmount() const;

    void setSupplier(const std::optional<SupplierModel>& supplier);
    // Taken as passed, untrimmed.
    void setInvoiceInfo(const QString& invoiceNumber, const QDateTime& invoiceDate,
                        const QString& paymentStatus, const QString& notes);
    void addDraftItem(const PurchaseDraftItem& item);
    // A position outside the draft does nothing and announces nothing.
    void updateDraftItem(int position, const PurchaseDraftItem& item);
    void removeDraftItem(int position);
    void clearDraft();
    // A medicine the draft will add to the catalogue, changed (its schedule checked, its unit or
    // pack size set): every line bringing it in takes the change and no longer asks for the schedule.
    void updateNewMedicine(const MedicineModel& medicine);
    // The medicine of that name (any letter case) that a line of the draft will add to the
    // catalogue, if any.
    std::optional<MedicineModel> newMedicineNamed(const QString& name) const;

    // What a line changes against the last purchase of its medicine, and how soon it expires, so a
    // wrong rate or short-dated stock is seen before saving.
    struct RateWatch {
        std::optional<PurchaseItemModel> last; // the last purchase's line, if any
        bool rateChanged = false;
        bool mrpChanged = false;
        bool gstChanged = false;
        bool expired = false;
        bool shortDated = false; // expires in under 90 days
        int daysLeft = 999;
        bool any() const { return rateChanged || mrpChanged || gstChanged || expired || shortDated; }
    };
    static constexpr int shortDatedDays = 90;
    // Reads the store once per medicine per draft.
    RateWatch rateWatch(const PurchaseDraftItem& item) const;

    // Validates (AppError with the user's message; a line holding a value the program filled in is
    // refused, as is an HSN code it would store that is not 4 to 8 digits), records the purchase with
    // any medicines new to the catalogue and the HSN codes its lines change on catalogue medicines
    // (the line's medicine's code against the stored one) in one transaction, and clears the draft.
    // When recording fails the failure passes on and the draft stays as it was.
    PurchaseModel submitPurchase();

    // Puts a purchase order whose goods arrived in place of the draft: its supplier and, per line, the
    // medicine and the packs ordered. Batch, expiry, rates and GST are left for the user, marked as not
    // yet typed, so the purchase cannot be saved without them. Saving it marks the order received.
    // AppError (the draft unchanged) when the supplier or a medicine is no longer in the store.
    void startFromOrder(const PurchaseOrderModel& order);
    // The order the draft came from, until it is saved or cleared.
    std::optional<QString> sourceOrderId() const { return _sourceOrderId; }

signals:
    void changed();

private:
    void _reset();
    // The codes the catalogue holds for the catalogue medicines the draft's lines bring in.
    QHash<QString, QString> _storedHsnCodes() const;
    // Refuses (AppError) the first line that cannot be recorded; the HSN codes the lines change.
    QList<PurchaseRecording::HsnChange> _checkedLines(const QHash<QString, QString>& storedCodes) const;
    // The purchase the draft records, without its lines.
    PurchaseModel _draftPurchase(const QDateTime& now) const;
    // The draft's lines as the purchase's; the medicines they add to the catalogue, once each, go
    // into newMedicines.
    QList<PurchaseItemModel> _draftLines(const QString& purchaseId, const QDateTime& now,
                                         QList<MedicineModel>& newMedicines) const;
    bool _validPosition(int position) const { return position >= 0 && position < _items.size(); }

    DatabaseHelper& _db;
    std::optional<SupplierModel> _selectedSupplier;
    QString _invoiceNumber;
    QDateTime _invoiceDate;
    QString _paymentStatus;
    QString _notes;
    QList<PurchaseDraftItem> _items;
    std::optional<QString> _sourceOrderId;
    mutable QHash<QString, std::optional<PurchaseItemModel>> _lastPurchases;
};
