#pragma once

#include "core/Gst.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QString>
#include <QTypeInfo>

class RowReader;
namespace Schema {
struct Table;
}

// One line of a supplier invoice (table purchase_items).
struct PurchaseItemModel {
    QString id = Uuid::v4();
    QString purchaseId;
    QString medicineId;
    QString medicineName;
    QString batchNumber;
    QString expiryDate;
    double purchaseRate = 0;
    double mrp = 0;
    double saleRate = 0;
    double gstPercent = Gst::kDefaultRate;
    int quantity = 0;     // paid units
    int freeQuantity = 0; // free units on the invoice
    double totalAmount = 0;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static PurchaseItemModel fromMap(const Json& row);
    // The stored row of one read from a cloud document; refuses (RecordError) an expiry that names
    // no real month, which the lenient reading would carry into another one.
    static Json rowFromDocument(const Json& document);
    // The current row of a store query (see RowReader).
    static PurchaseItemModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(PurchaseItemModel, Q_RELOCATABLE_TYPE);
