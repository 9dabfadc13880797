/*
 * Prices a bill in passes whose order matters: each line's gross and own discount first, then the
 * bill discount shared over the lines, then tax and totals. The sharing needs the sum of all line
 * values, and the tax must be taken from what is left after both discounts. Each pass updates the
 * same PricedLine entries, which stay in the order of the input lines.
 */
#include "BillPricing.h"

#include "core/Gst.h"

#include <algorithm>
#include <cmath>

namespace BillPricing {

namespace {

// One division by 100 applies the percentage, the other turns paise into the rupees that toPaise
// takes: 10% of 20000 paise is 20.00 rupees, so 2000 paise.
qint64 percentOf(qint64 paise, double percent) {
    return Gst::toPaise(static_cast<double>(paise) * percent / 100.0 / 100.0);
}

} // namespace

Bill price(const QList<Line>& lines, double billDiscountPercent, bool noTax) {
    // NaN is tested first because clamp would let it through: its comparisons with both limits are
    // false.
    const double billPercent =
        std::isnan(billDiscountPercent) ? 0 : std::clamp(billDiscountPercent, 0.0, 100.0);
    Bill bill;
    bill.lines.reserve(lines.size());
    qint64 afterLineDiscounts = 0;
    for (const Line& line : lines) {
        PricedLine priced;
        priced.grossPaise = Gst::toPaise(line.unitPrice * line.quantity);
        const double linePercent = std::clamp(line.discountPercent, 0.0, 100.0);
        priced.lineDiscountPaise = percentOf(priced.grossPaise, linePercent);
        priced.valuePaise = priced.grossPaise - priced.lineDiscountPaise;
        afterLineDiscounts += priced.valuePaise;
        bill.lines.append(priced);
    }

    // The bill discount, shared in proportion to the lines' values; the paise that rounding leaves
    // over go to the largest line, so the shares add up to the discount exactly.
    const qint64 discount = percentOf(afterLineDiscounts, billPercent);
    // Also keeps an empty bill out, where the division would be by zero and there would be no
    // largest line to index.
    if (discount > 0 && afterLineDiscounts > 0) {
        qint64 shared = 0;
        qsizetype largest = 0;
        for (qsizetype i = 0; i < bill.lines.size(); ++i) {
            PricedLine& priced = bill.lines[i];
            priced.billDiscountPaise =
                Gst::toPaise(static_cast<double>(discount) * static_cast<double>(priced.valuePaise) /
                             static_cast<double>(afterLineDiscounts) / 100.0);
            shared += priced.billDiscountPaise;
            // Line values are still undiscounted in this loop, so shares and largest line rest on
            // the same figures; on a tie the earlier line stays.
            if (priced.valuePaise > bill.lines.at(largest).valuePaise)
                largest = i;
        }
        // Values 333, 333 and 334 with a discount of 100 get 33 each, 99 in all, so the last line
        // takes 1 more. The difference can be negative when shares were rounded up.
        bill.lines[largest].billDiscountPaise += discount - shared;
        for (PricedLine& priced : bill.lines)
            priced.valuePaise -= priced.billDiscountPaise;
    }

    for (qsizetype i = 0; i < bill.lines.size(); ++i) {
        PricedLine& priced = bill.lines[i];
        const Gst::Split split = Gst::splitInclusive(priced.valuePaise, noTax ? 0 : lines.at(i).gstPercent);
        priced.taxablePaise = split.taxablePaise;
        priced.taxPaise = split.taxPaise;
        bill.subtotalPaise += priced.grossPaise;
        bill.itemDiscountPaise += priced.lineDiscountPaise;
        bill.billDiscountPaise += priced.billDiscountPaise;
        bill.taxPaise += priced.taxPaise;
        bill.valuePaise += priced.valuePaise;
    }
    // Whole rupees, halves away from zero (₹100.50 pays ₹101).
    const qint64 rupees = bill.valuePaise / 100;
    // The remainder has the sign of the value, hence the two tests: -15050 gives -150 and -50,
    // which becomes -151 rupees.
    const qint64 rest = bill.valuePaise % 100;
    bill.grandTotalPaise = (rupees + (rest >= 50 ? 1 : (rest <= -50 ? -1 : 0))) * 100;
    return bill;
}

} // namespace BillPricing
