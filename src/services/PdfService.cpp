/*
 * Turns stored records into PDF bytes through one document class per kind of paper. Each generate
 * method builds a short-lived document object from its record and the shop details, then calls
 * build with a name or title. The functions keep no state, so they can be called in any order.
 * printOrShareInvoice is the one that goes further and passes the bytes to a printer supplied by
 * the caller.
 */
#include "PdfService.h"

#include "core/Clock.h"
#include "documents/DocumentText.h"
#include "documents/InspectionRegisterDocument.h"
#include "documents/InvoiceA4Document.h"
#include "documents/NrxVoucherDocument.h"
#include "documents/PurchaseOrderDocument.h"
#include "documents/SupplierVoucherDocument.h"
#include "documents/ThermalReceiptDocument.h"

QByteArray PdfService::generateInvoicePdf(const InvoiceModel& invoice, bool thermal,
                                          const ShopDetails& shop) {
    // Both layouts are built under the same name, since it depends on the invoice number and not
    // on the paper.
    if (thermal)
        return ThermalReceiptDocument(invoice, shop).build(invoiceDocumentName(invoice));
    return InvoiceA4Document(invoice, shop).build(invoiceDocumentName(invoice));
}

bool PdfService::printOrShareInvoice(const InvoiceModel& invoice, bool thermal, const ShopDetails& shop,
                                     DocumentPrinter& printer) {
    // The name is worked out again here rather than returned with the bytes; both calls see the
    // same invoice, so the two names agree.
    return printer.print(generateInvoicePdf(invoice, thermal, shop), invoiceDocumentName(invoice));
}

QByteArray PdfService::generateNrxVoucherPdf(const NrxRecordModel& record, const ShopDetails& shop) {
    return NrxVoucherDocument(record, shop).build(nrxVoucherDocumentName(record));
}

QByteArray PdfService::generateInspectionRegisterPdf(const QList<NrxRecordModel>& records,
                                                     const ShopDetails& shop, const QDate& from,
                                                     const QDate& to) {
    // The title is fixed text, not inspectionRegisterDocumentName(), whose value changes with the
    // clock.
    return InspectionRegisterDocument(records, shop, from, to)
        .build(QStringLiteral("Form 35 Inspection Register"));
}

QByteArray PdfService::generateSupplierVoucherPdf(const SupplierModel& supplier,
                                                  const LedgerEntryModel& entry, double previousPayable,
                                                  const ShopDetails& shop) {
    return SupplierVoucherDocument(supplier, entry, previousPayable, shop)
        .build(supplierVoucherDocumentName(entry));
}

QString PdfService::invoiceDocumentName(const InvoiceModel& invoice) {
    return DocumentText::fileName(QStringLiteral("Invoice_") + invoice.invoiceNumber +
                                  QStringLiteral(".pdf"));
}

QString PdfService::nrxVoucherDocumentName(const NrxRecordModel& record) {
    return DocumentText::fileName(QStringLiteral("NRX_Receipt_") + record.invoiceNumber +
                                  QStringLiteral(".pdf"));
}

// Two calls a millisecond or more apart give different names, so a caller that needs the name
// twice must keep the first result. It skips DocumentText::fileName because it holds no text from
// a record, only fixed words and digits.
QString PdfService::inspectionRegisterDocumentName() {
    return QStringLiteral("NRX_Inspection_Register_") + QString::number(Clock::now().toMSecsSinceEpoch()) +
           QStringLiteral(".pdf");
}

// The reference comes from the voucher's own document class, so the rule for forming it is kept in
// one place.
QString PdfService::supplierVoucherDocumentName(const LedgerEntryModel& entry) {
    return DocumentText::fileName(QStringLiteral("Voucher_") +
                                  SupplierVoucherDocument::voucherReference(entry) + QStringLiteral(".pdf"));
}

QByteArray PdfService::generatePurchaseOrderPdf(const PurchaseOrderModel& order,
                                                const std::optional<SupplierModel>& supplier,
                                                const ShopDetails& shop) {
    return PurchaseOrderDocument(order, supplier, shop).build(purchaseOrderDocumentName(order));
}

QString PdfService::purchaseOrderDocumentName(const PurchaseOrderModel& order) {
    return DocumentText::fileName(QStringLiteral("Purchase_Order_") + order.orderNumber +
                                  QStringLiteral(".pdf"));
}
