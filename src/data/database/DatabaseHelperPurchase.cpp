// Purchase recording: a supplier invoice into purchases, its lines, the batches' stock, the supplier's
// payable with its ledger row, and the change queue, all in one transaction.
#include "DatabaseHelper.h"
#include "PurchaseRecording.h"

#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

struct TouchedBatch {
    QString id;
    bool created;
};

// The medicines new to the catalogue that the lines bring in, each with its queue row.
void insertPurchaseMedicines(DatabaseHelper& store, const QList<MedicineModel>& newMedicines,
                             const QDateTime& now) {
    for (const MedicineModel& medicine : newMedicines) {
        const Json row = medicine.toMap();
        store.insertRow(QStringLiteral("medicines"), row);
        store.enqueue(DatabaseHelper::genericQueueId(medicine.id), QStringLiteral("medicine"), medicine.id,
                      QStringLiteral("INSERT"), row, now);
    }
}

// The HSN codes the lines change; a medicine no longer stored is neither changed nor queued.
void recodePurchaseHsn(DatabaseHelper& store, const QList<PurchaseRecording::HsnChange>& hsnChanges,
                       const QString& nowText) {
    SQLite::Statement recode(store.database(),
                             "UPDATE medicines SET hsn_code = ?, updated_at = ? WHERE id = ?");
    for (const PurchaseRecording::HsnChange& change : hsnChanges) {
        recode.reset();
        SqlRow::bind(recode, 1, change.hsnCode);
        SqlRow::bind(recode, 2, nowText);
        SqlRow::bind(recode, 3, change.medicineId);
        if (recode.exec() > 0)
            store.enqueueCurrentRow(QStringLiteral("medicines"), QStringLiteral("medicine"),
                                    change.medicineId, QStringLiteral("UPDATE"));
    }
}

void topUpPurchaseBatch(SQLite::Statement& topUp, const QString& batchId, const PurchaseItemModel& item,
                        int received) {
    topUp.reset();
    topUp.bind(1, received);
    SqlRow::bind(topUp, 2, item.expiryDate);
    topUp.bind(3, item.purchaseRate);
    topUp.bind(4, item.mrp);
    topUp.bind(5, item.saleRate);
    SqlRow::bind(topUp, 6, batchId);
    topUp.exec();
}

BatchModel newPurchaseBatch(const PurchaseItemModel& item, const PurchaseModel& purchase, int received,
                            const QDateTime& now) {
    return BatchModel{
        .medicineId = item.medicineId,
        .batchNumber = item.batchNumber,
        .expiryDate = item.expiryDate,
        .purchaseRate = item.purchaseRate,
        .mrp = item.mrp,
        .saleRate = item.saleRate,
        .gstPercent = item.gstPercent,
        .stockQuantity = received,
        .supplierId = purchase.supplierId,
        .createdAt = now,
        .updatedAt = now,
        .medicineName = std::nullopt,
    };
}

// Stores the purchase's lines and brings each line's stock into its batch; the lines' row forms
// come back for the queue, and every batch created or changed is added once to `touched`.
Json receivePurchaseLines(DatabaseHelper& store, const QList<PurchaseItemModel>& items,
                          const PurchaseModel& purchase, const QDateTime& now,
                          std::vector<TouchedBatch>& touched) {
    SQLite::Database& db = store.database();
    // Exact (case-sensitive) batch number; the oldest such batch when there are several.
    SQLite::Statement findBatch(db, "SELECT id FROM batches WHERE medicine_id = ? AND batch_number = ? "
                                    "ORDER BY rowid LIMIT 1");
    SQLite::Statement topUp(db, "UPDATE batches SET stock_quantity = stock_quantity + ?, expiry_date = ?, "
                                "purchase_rate = ?, mrp = ?, sale_rate = ? WHERE id = ?");
    Json lineRows = Json::array();
    for (const PurchaseItemModel& item : items) {
        const Json lineRow = item.toMap();
        store.insertRow(QStringLiteral("purchase_items"), lineRow);
        lineRows.push_back(lineRow);

        const int received = item.quantity + item.freeQuantity;
        findBatch.reset();
        SqlRow::bind(findBatch, 1, item.medicineId);
        SqlRow::bind(findBatch, 2, item.batchNumber);
        if (findBatch.executeStep()) {
            const QString batchId = QString::fromStdString(findBatch.getColumn(0).getString());
            topUpPurchaseBatch(topUp, batchId, item, received);
            if (std::none_of(touched.begin(), touched.end(),
                             [&](const TouchedBatch& t) { return t.id == batchId; }))
                touched.push_back({batchId, false});
        } else {
            const BatchModel batch = newPurchaseBatch(item, purchase, received, now);
            store.insertRow(QStringLiteral("batches"), batch.toMap());
            touched.push_back({batch.id, true});
        }
    }
    return lineRows;
}

// An unpaid purchase: raised on the supplier's payable and written as a credit in the ledger,
// whose row form comes back for the queue.
Json chargePurchaseToSupplier(DatabaseHelper& store, const PurchaseModel& purchase, const QString& nowText) {
    SQLite::Database& db = store.database();
    SQLite::Statement balance(db, "SELECT outstanding_balance FROM suppliers WHERE id = ?");
    SqlRow::bind(balance, 1, purchase.supplierId);
    // No supplier row (or no balance yet) counts as owing nothing.
    const double before = balance.executeStep() ? balance.getColumn(0).getDouble() : 0.0;
    const double after = before + purchase.totalAmount;

    SQLite::Statement raise(db, "UPDATE suppliers SET outstanding_balance = ? WHERE id = ?");
    raise.bind(1, after);
    SqlRow::bind(raise, 2, purchase.supplierId);
    raise.exec();

    Json ledger = Json::object();
    ledger["id"] = ("led-pur-" + purchase.id).toStdString();
    ledger["party_type"] = "supplier";
    ledger["party_id"] = purchase.supplierId.toStdString();
    ledger["party_name"] = purchase.supplierName.toStdString();
    ledger["transaction_type"] = "credit";
    ledger["amount"] = purchase.totalAmount;
    ledger["reference_type"] = "purchase";
    ledger["reference_id"] = purchase.invoiceNumber.toStdString();
    ledger["payment_mode"] = "Credit";
    ledger["notes"] = ("Purchase Invoice #" + purchase.invoiceNumber).toStdString();
    ledger["balance_after"] = after;
    ledger["created_at"] = nowText.toStdString();
    store.insertRow(QStringLiteral("ledger_entries"), ledger);
    return ledger;
}

} // namespace

void DatabaseHelper::createPurchaseTransaction(const QList<PurchaseItemModel>& items,
                                               const PurchaseModel& purchase) {
    PurchaseRecording::record(*this, items, purchase, {});
}

void PurchaseRecording::record(DatabaseHelper& store, const QList<PurchaseItemModel>& items,
                               const PurchaseModel& purchase, const QList<MedicineModel>& newMedicines,
                               const QList<HsnChange>& hsnChanges) {
    StoreGuard::guarded([&] {
        SQLite::Transaction tx(store.database());
        const QDateTime now = Clock::now();
        const QString nowText = DateTimeText::write(now);

        insertPurchaseMedicines(store, newMedicines, now);
        recodePurchaseHsn(store, hsnChanges, nowText);

        const Json purchaseRow = purchase.toMap();
        store.insertRow(QStringLiteral("purchases"), purchaseRow);

        std::vector<TouchedBatch> touched;
        Json lineRows = receivePurchaseLines(store, items, purchase, now, touched);

        const bool unpaid = purchase.paymentStatus != QLatin1String("Paid");
        Json ledgerRow;
        if (unpaid)
            ledgerRow = chargePurchaseToSupplier(store, purchase, nowText);

        Json payload = purchaseRow;
        payload["items"] = std::move(lineRows);
        store.enqueue(QStringLiteral("sync-pur-") + purchase.id, QStringLiteral("purchase"), purchase.id,
                      QStringLiteral("INSERT"), payload, now);

        // The purchase row alone cannot rebuild stock or payables in the cloud copy: queue the final
        // state of every batch this purchase created or changed (once each) and of the supplier.
        for (const TouchedBatch& batch : touched)
            store.enqueueCurrentRow(QStringLiteral("batches"), QStringLiteral("batch"), batch.id,
                                    batch.created ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"));
        if (unpaid)
            store.enqueueCurrentRow(QStringLiteral("suppliers"), QStringLiteral("supplier"),
                                    purchase.supplierId, QStringLiteral("UPDATE"));
        // The supplier's credit, queued with the purchase so the cloud copy has it too.
        if (!ledgerRow.is_null())
            store.enqueue(QStringLiteral("sync-led-pur-") + purchase.id, QStringLiteral("ledger_entry"),
                          QStringLiteral("led-pur-") + purchase.id, QStringLiteral("INSERT"), ledgerRow, now);

        tx.commit();
    });
}

std::optional<PurchaseItemModel> PurchaseRecording::lastPurchaseItem(DatabaseHelper& store,
                                                                     const QString& medicineId) {
    return StoreGuard::guarded([&]() -> std::optional<PurchaseItemModel> {
        SQLite::Statement query(store.database(),
                                "SELECT i.* FROM purchase_items i JOIN purchases p ON p.id = i.purchase_id "
                                "WHERE i.medicine_id = ? "
                                "ORDER BY p.invoice_date DESC, p.created_at DESC, i.rowid DESC LIMIT 1");
        SqlRow::bind(query, 1, medicineId);
        if (!query.executeStep())
            return std::nullopt;
        return PurchaseItemModel::fromMap(SqlRow::read(query));
    });
}
