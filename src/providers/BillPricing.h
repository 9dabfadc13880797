#pragma once

#include <QList>
#include <QtGlobal>

// How a bill is priced. Shelf prices include GST (as the MRP does): a line's value is its price ×
// quantity less its own discount; the bill discount is shared over the lines in proportion to those
// values; then each line's tax is taken out of what is left. The payable is the sum of the lines,
// rounded to the rupee. Every figure is in whole paise, so the lines add up to the bill exactly.
namespace BillPricing {

struct Line {
    double unitPrice = 0; // rupees per unit, GST included
    int quantity = 0;
    double discountPercent = 0; // the line's own discount
    double gstPercent = 0;
};

struct PricedLine {
    qint64 grossPaise = 0;        // unit price × quantity
    qint64 lineDiscountPaise = 0; // the line's own discount
    qint64 billDiscountPaise = 0; // its share of the bill discount
    qint64 valuePaise = 0;        // what the customer pays for it: gross less both discounts
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0; // taxable + tax = value
};

struct Bill {
    QList<PricedLine> lines;
    qint64 subtotalPaise = 0;     // Σ gross
    qint64 itemDiscountPaise = 0; // Σ line discounts
    qint64 billDiscountPaise = 0; // the bill discount, as shared out
    qint64 taxPaise = 0;          // Σ line tax, included in the values
    qint64 valuePaise = 0;        // Σ values, before rounding
    qint64 grandTotalPaise = 0;   // the value rounded to the rupee, halves away from zero
    qint64 roundOffPaise() const { return grandTotalPaise - valuePaise; }
};

// `billDiscountPercent` is clamped to 0–100. With `noTax` (a bill of supply under the composition
// scheme) the whole value is taxable value and no tax is taken out.
Bill price(const QList<Line>& lines, double billDiscountPercent, bool noTax = false);

} // namespace BillPricing
