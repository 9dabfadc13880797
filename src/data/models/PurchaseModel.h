#pragma once

#include "PurchaseItemModel.h"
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

// One supplier invoice (table purchases) with its lines.
struct PurchaseModel {
    QString id = Uuid::v4();
    QString supplierId;
    QString supplierName;
    QString invoiceNumber; // the supplier's number
    QDateTime invoiceDate = Clock::now();
    double subtotal = 0;
    double taxAmount = 0;
    double discount = 0;
    double totalAmount = 0;
    QString paymentStatus = QStringLiteral("Unpaid");
    std::optional<QString> notes = std::nullopt;
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    QList<PurchaseItemModel> items = {}; // not stored: rows of purchase_items

    // The row form without the lines.
    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static PurchaseModel fromMap(const Json& row, QList<PurchaseItemModel> items = {});
    // The current row of a store query (see RowReader).
    static PurchaseModel fromRow(const RowReader& reader, QList<PurchaseItemModel> items = {});
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(PurchaseModel, Q_RELOCATABLE_TYPE);
