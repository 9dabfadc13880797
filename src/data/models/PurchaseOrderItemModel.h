#pragma once

#include "core/Json.h"
#include "core/Uuid.h"

#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

// One line of a purchase order (table purchase_order_items): a medicine and how many packs.
struct PurchaseOrderItemModel {
    QString id = Uuid::v4();
    QString orderId;
    QString medicineId;
    QString medicineName;
    int quantity = 0;                              // packs ordered
    std::optional<double> lastRate = std::nullopt; // the last purchase rate, for the supplier's reference

    static Schema::Table table();
    Json toMap() const;
    static PurchaseOrderItemModel fromMap(const Json& row);
    static PurchaseOrderItemModel fromRow(const RowReader& reader);
};

Q_DECLARE_TYPEINFO(PurchaseOrderItemModel, Q_RELOCATABLE_TYPE);
