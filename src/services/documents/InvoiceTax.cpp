/*
 * Derives the tax figures an invoice prints from its stored lines. line() turns one item's amounts
 * into whole paise, and summary() groups those results by rate, splits the tax of each rate row
 * and sums the columns. The remaining functions build the texts printed beside them.
 */
#include "InvoiceTax.h"

#include "core/Gst.h"

#include <algorithm>

namespace InvoiceTax {

namespace {

// Rates are stored as doubles: two rows share a rate when they agree to the hundredth of a percent.
qint64 rateKey(double rate) {
    return Gst::toPaise(rate);
}

// Rounds towards minus infinity, which plain division would not do below zero: 5 gives 2 and -5
// gives -3.
qint64 halfRoundedDown(qint64 paise) {
    return paise >= 0 ? paise / 2 : -((-paise + 1) / 2);
}

} // namespace

LineFigures line(const InvoiceItemModel& item, bool pricesIncludeTax) {
    LineFigures figures;
    const qint64 total = Gst::toPaise(item.totalAmount);
    figures.taxPaise = Gst::toPaise(item.taxAmount);
    figures.taxablePaise = total - figures.taxPaise;
    // For 2 × 112 with a total of 201.60 that includes 21.60 tax, gross is 22400, the taxable
    // value 18000 and the tax-inclusive discount 2240.
    const qint64 gross = Gst::toPaise(item.unitPrice * item.quantity);
    // A tax-inclusive rate is discounted to the line's value; an older rate, before tax, to its taxable
    // value.
    figures.discountPaise = gross - (pricesIncludeTax ? total : figures.taxablePaise);
    return figures;
}

Summary summary(const InvoiceModel& invoice, const QString& shopStateCode) {
    Summary result;
    result.interState = invoice.isInterState(shopStateCode);
    for (const InvoiceItemModel& item : invoice.items) {
        const LineFigures figures = line(item, invoice.pricesIncludeTax);
        auto row = std::find_if(result.rates.begin(), result.rates.end(), [&](const RateRow& r) {
            return rateKey(r.rate) == rateKey(item.gstPercent);
        });
        if (row == result.rates.end()) {
            result.rates.append(RateRow{.rate = item.gstPercent});
            // append() may move the rows and invalidate the iterator, so it is taken again.
            row = result.rates.end() - 1;
        }
        row->taxablePaise += figures.taxablePaise;
        row->taxPaise += figures.taxPaise;
    }
    std::sort(result.rates.begin(), result.rates.end(),
              [](const RateRow& a, const RateRow& b) { return rateKey(a.rate) < rateKey(b.rate); });
    for (RateRow& row : result.rates) {
        // Tax is halved per rate, not per line, and the totals add those halves: two rates with
        // 101 tax each total 100 and 102, not 101 and 101.
        row.cgstPaise = halfRoundedDown(row.taxPaise);
        row.sgstPaise = row.taxPaise - row.cgstPaise;
        result.total.taxablePaise += row.taxablePaise;
        result.total.taxPaise += row.taxPaise;
        result.total.cgstPaise += row.cgstPaise;
        result.total.sgstPaise += row.sgstPaise;
    }
    return result;
}

QString placeOfSupply(const InvoiceModel& invoice) {
    const QString code = invoice.placeOfSupply ? invoice.placeOfSupply->trimmed() : QString();
    if (code.isEmpty())
        return {};
    const QString name = Gst::stateName(code);
    return name.isEmpty() ? code : name + QStringLiteral(" (") + code + u')';
}

QString quantity(const InvoiceItemModel& item) {
    return QString::number(item.quantity) + u' ' + item.unit;
}

QString title(const InvoiceModel& invoice) {
    return invoice.isBillOfSupply() ? InvoiceModel::kBillOfSupply : InvoiceModel::kTaxInvoice;
}

QString compositionDeclaration() {
    return QStringLiteral("Composition taxable person, not eligible to collect tax on supplies");
}

} // namespace InvoiceTax
