#pragma once

#include "InvoiceItemModel.h"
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

// One sale (table invoices) with its lines.
struct InvoiceModel {
    static inline const QString kTaxInvoice = QStringLiteral("Tax Invoice");
    static inline const QString kBillOfSupply = QStringLiteral("Bill of Supply");

    QString id = Uuid::v4();
    QString invoiceNumber;
    std::optional<QString> customerId = std::nullopt; // absent for a walk-in sale
    QString customerName = QStringLiteral("Walk-in Customer");
    QString customerPhone;
    std::optional<QString> doctorName = std::nullopt;
    std::optional<QString> doctorRegNo = std::nullopt;
    double subtotal = 0;
    double discountAmount = 0;
    double taxAmount = 0;
    double roundOff = 0; // may be negative
    double totalAmount = 0;
    QString paymentMode = QStringLiteral("Cash");
    double paidAmount = 0;
    double dueAmount = 0; // left on the customer's account
    bool isNrxSale = false;
    std::optional<QString> prescriptionNotes = std::nullopt;
    QString status = QStringLiteral("Completed");
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    QList<InvoiceItemModel> items = {};                  // not stored: rows of invoice_items
    std::optional<QString> customerGstin = std::nullopt; // a business customer's, as on the bill
    std::optional<QString> customerAddress = std::nullopt;
    std::optional<QString> placeOfSupply = std::nullopt; // two-digit state code; none: not recorded
    QString invoiceType = kTaxInvoice;
    // Bills since the tax-inclusive pricing hold their tax inside the line values; older ones added
    // it on top (total = subtotal − discount + tax + round-off). Absent reads as older.
    bool pricesIncludeTax = false;

    bool isBillOfSupply() const { return invoiceType == kBillOfSupply; }
    // IGST rather than CGST and SGST: the place of supply is another state than the shop's.
    bool isInterState(const QString& shopStateCode) const;

    // The row form without the lines.
    // Every field, so a list can tell which of its rows changed.
    bool operator==(const InvoiceModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static InvoiceModel fromMap(const Json& row, QList<InvoiceItemModel> items = {});
    // The stored row of an invoice read from a cloud document. Other writers of the cloud copy say
    // the two flags as true or 1.0; the store holds them as 1.
    static Json rowFromDocument(const Json& document);
    // The current row of a store query (see RowReader).
    static InvoiceModel fromRow(const RowReader& reader, QList<InvoiceItemModel> items = {});
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(InvoiceModel, Q_RELOCATABLE_TYPE);
