#pragma once

#include "data/models/InvoiceModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>

class PdfCanvas;

// The tax invoice (or a composition dealer's bill of supply) on A4. A bill with more lines than one page
// holds continues its items table on further pages under a repeated table head; the amount in words,
// GST summary, totals, notice and signatures follow the last line.
class InvoiceA4Document {
public:
    InvoiceA4Document(const InvoiceModel& invoice, const ShopDetails& shop);
    QByteArray build(const QString& title);

private:
    double drawHeader(PdfCanvas& canvas, double top) const;
    double drawParties(PdfCanvas& canvas, double top) const;
    // The items table from `top`, on further pages under a repeated head when a line would pass
    // `bottom`; returns where the last line ends.
    double drawItems(PdfCanvas& canvas, double top, double bottom) const;
    double drawClosing(PdfCanvas& canvas, double top) const;
    double drawTaxSummary(PdfCanvas& canvas, double x, double top, double width) const;
    double drawNotes(PdfCanvas& canvas, double x, double top, double width) const;
    double drawTotals(PdfCanvas& canvas, double x, double top, double width) const;
    double drawSignatures(PdfCanvas& canvas, double top) const;

    const InvoiceModel& _invoice;
    const ShopDetails& _shop;
    double _left = 0;
    double _right = 0;
};
