#include "StoreRows.h"

#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

QDateTime at(const char* text) {
    return *DateTimeText::read(QString::fromLatin1(text));
}

QList<Json> rows(const std::string& sql, const QStringList& values) {
    SQLite::Statement query(store().database(), sql);
    for (int i = 0; i < values.size(); ++i)
        SqlRow::bind(query, i + 1, values[i]);
    QList<Json> result;
    while (query.executeStep())
        result << SqlRow::read(query);
    return result;
}

QList<Json> queueRows() {
    return rows("SELECT * FROM sync_queue ORDER BY rowid");
}

void addPastPurchase(const QString& supplierId, const QString& supplierName, const QDateTime& invoiceDate,
                     const QString& medicineId, double rate) {
    PurchaseModel purchase;
    purchase.supplierId = supplierId;
    purchase.supplierName = supplierName;
    purchase.invoiceNumber =
        QStringLiteral("S-") + medicineId + invoiceDate.toString(QStringLiteral("-yyyyMMdd"));
    purchase.invoiceDate = invoiceDate;
    purchase.paymentStatus = QStringLiteral("Paid");
    store().insertRow(QStringLiteral("purchases"), purchase.toMap());
    PurchaseItemModel line;
    line.purchaseId = purchase.id;
    line.medicineId = medicineId;
    line.medicineName = medicineId;
    line.batchNumber = QStringLiteral("OLD");
    line.expiryDate = QStringLiteral("06/2027");
    line.purchaseRate = rate;
    line.mrp = line.saleRate = 20;
    line.quantity = 10;
    store().insertRow(QStringLiteral("purchase_items"), line.toMap());
}
