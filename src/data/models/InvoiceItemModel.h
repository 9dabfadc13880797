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

// One line of a sale (table invoice_items).
struct InvoiceItemModel {
    QString id = Uuid::v4();
    QString invoiceId;
    QString medicineId;
    QString medicineName;
    QString batchId;
    QString batchNumber;
    QString expiryDate; // as on the batch
    int quantity = 0;   // in units of `unit`
    QString unit = QStringLiteral("Strip");
    double unitPrice = 0; // rupees per unit
    double mrp = 0;
    double gstPercent = Gst::kDefaultRate;
    double taxAmount = 0;
    double discountPercent = 0;
    double totalAmount = 0; // what the line came to; see InvoiceModel::pricesIncludeTax
    QString hsnCode = {};   // the HSN it was sold under

    // Every field, so a list can tell which of its rows changed.
    bool operator==(const InvoiceItemModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static InvoiceItemModel fromMap(const Json& row);
    // The stored row of a line read from a cloud document: one without an HSN keeps none, so it
    // goes on reading as its medicine's code.
    static Json rowFromDocument(const Json& line);
    // The current row of a store query (see RowReader).
    static InvoiceItemModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(InvoiceItemModel, Q_RELOCATABLE_TYPE);
