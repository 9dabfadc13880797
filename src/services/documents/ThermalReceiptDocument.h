#pragma once

#include "data/models/InvoiceModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>

class PdfCanvas;

// The tax invoice (or bill of supply) for a thermal roll, 58 or 80 mm wide: one page exactly as long as
// its content, ending in a Code 128 of the invoice number.
class ThermalReceiptDocument {
public:
    ThermalReceiptDocument(const InvoiceModel& invoice, const ShopDetails& shop);
    QByteArray build(const QString& title);

    // Roll width and margin in points for the configured width: 58 selects the narrow roll.
    static double rollWidth(int thermalWidth);
    static double margin(int thermalWidth);

private:
    // Lays the receipt out from the top of the page; returns where its content ends.
    double draw(PdfCanvas& canvas) const;
    // The shop's name and details, and the bill's kind.
    double drawHeading(PdfCanvas& canvas, double top) const;
    // Number, date, buyer, payment and doctor.
    double drawBillDetails(PdfCanvas& canvas, double top) const;
    // The scheduled-drug warning, the greeting and the barcode.
    double drawClosing(PdfCanvas& canvas, double top) const;
    double drawItems(PdfCanvas& canvas, double top) const;
    double drawTotals(PdfCanvas& canvas, double top) const;
    double drawTaxSummary(PdfCanvas& canvas, double top) const;

    const InvoiceModel& _invoice;
    const ShopDetails& _shop;
    double _margin = 0;
};
