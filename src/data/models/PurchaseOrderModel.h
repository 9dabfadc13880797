#pragma once

#include "PurchaseOrderItemModel.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

// An order sent to one supplier (table purchase_orders), numbered in its own series. It stays on
// this machine: it is a working paper for the supplier, and the purchase recorded when the goods
// arrive is what the shop's books and the cloud keep.
struct PurchaseOrderModel {
    static inline const QString kOpen = QStringLiteral("Open");
    static inline const QString kReceived = QStringLiteral("Received");

    QString id = Uuid::v4();
    QString orderNumber; // "PO-" + year + "-" + number within the year, given when stored
    QString supplierId;
    QString supplierName;
    QString status = kOpen;
    int coverDays = 0;                                // the cover the quantities were worked out for
    std::optional<QString> purchaseId = std::nullopt; // the purchase it was received as
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    QList<PurchaseOrderItemModel> items = {}; // not stored here: rows of purchase_order_items

    static Schema::Table table();
    // The row form without the lines.
    Json toMap() const;
    static PurchaseOrderModel fromMap(const Json& row, QList<PurchaseOrderItemModel> items = {});
    static PurchaseOrderModel fromRow(const RowReader& reader, QList<PurchaseOrderItemModel> items = {});
};

Q_DECLARE_TYPEINFO(PurchaseOrderModel, Q_RELOCATABLE_TYPE);
