#pragma once

#include "DocumentPrinter.h"
#include "ShopDetails.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/NrxRecordModel.h"
#include "data/models/PurchaseOrderModel.h"
#include "data/models/SupplierModel.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Builds every document the pharmacy prints, as PDF bytes in memory, and hands an invoice to the
// print dialog. Amounts are printed as stored, never recomputed. Drawing needs a QGuiApplication.
// Failures of the PDF writer or the barcode encoder throw AppError; nothing here catches.
class PdfService {
public:
    // The A4 tax invoice (a bill of supply for a composition dealer's sale), or with `thermal` the same
    // on a roll at the shop's roll width.
    static QByteArray generateInvoicePdf(const InvoiceModel& invoice, bool thermal, const ShopDetails& shop);
    // Builds the invoice and opens the print dialog for it under its document name; true when it was
    // printed, false when the user cancelled.
    static bool printOrShareInvoice(const InvoiceModel& invoice, bool thermal, const ShopDetails& shop,
                                    DocumentPrinter& printer);

    static QByteArray generateNrxVoucherPdf(const NrxRecordModel& record, const ShopDetails& shop);
    // The register rows as given (every row dispensed in the period, newest first), with the period
    // (from and to, both days included) printed on it.
    static QByteArray generateInspectionRegisterPdf(const QList<NrxRecordModel>& records,
                                                    const ShopDetails& shop, const QDate& from,
                                                    const QDate& to);
    static QByteArray generateSupplierVoucherPdf(const SupplierModel& supplier, const LedgerEntryModel& entry,
                                                 double previousPayable, const ShopDetails& shop);

    // The "Purchase Order" to one supplier (its stored details, when it is still in the directory).
    static QByteArray generatePurchaseOrderPdf(const PurchaseOrderModel& order,
                                               const std::optional<SupplierModel>& supplier,
                                               const ShopDetails& shop);
    static QString purchaseOrderDocumentName(const PurchaseOrderModel& order);

    // Document names, safe as file names: "Invoice_" + invoice number + ".pdf" and so on.
    static QString invoiceDocumentName(const InvoiceModel& invoice);
    static QString nrxVoucherDocumentName(const NrxRecordModel& record);
    // Named after the current moment in milliseconds since 1970-01-01 UTC.
    static QString inspectionRegisterDocumentName();
    static QString supplierVoucherDocumentName(const LedgerEntryModel& entry);
};
