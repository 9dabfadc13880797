/*
 * Lays the receipt out twice: first on a measuring canvas to learn how tall the content is, then
 * on a page cut to that height. Each drawing step takes the y at which it starts and returns the y
 * at which the next one starts, so the vertical position passes from step to step and is stored
 * nowhere. The steps are const and read the invoice, the shop and the margin, which has to be set
 * before the first pass. Both passes run the same steps at the same width, so that text wraps
 * alike and the measured height holds for the real page.
 */
#include "ThermalReceiptDocument.h"

#include "Code128.h"
#include "DocumentColors.h"
#include "DocumentText.h"
#include "InvoiceTax.h"
#include "PdfCanvas.h"
#include "core/Formatters.h"
#include "core/Gst.h"

#include <QPageSize>
#include <algorithm>
#include <cmath>

namespace {

namespace Colors = DocumentColors;
using DocumentText::rupees;

// A point is 1/72 inch and an inch is 25.4 mm, so 80 mm comes to about 226.8 points and 58 mm to
// about 164.4.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kBarcodeWidth = 120;
constexpr double kBarcodeHeight = 25;
// Taken out of the column's own width, so a gap does not push the later columns to the right.
constexpr double kCellGap = 2;
// Any height will do while measuring: the real page is sized to what the measurement finds.
constexpr double kMeasuringHeight = 1000;

// Leaves minSize at 0, so text set this way keeps its size: it wraps, and is cut with an ellipsis
// once maxLines is reached.
TextStyle style(double size, bool bold = false, Qt::Alignment align = Qt::AlignLeft, int maxLines = 0,
                const QColor& color = Colors::black) {
    return TextStyle{.size = size, .bold = bold, .color = color, .align = align, .maxLines = maxLines};
}

// For amounts and counts: a 7.5 point figure may shrink to 4.5 points before it wraps. maxLines
// stays 0, so digits are not lost to an ellipsis.
TextStyle figure(double size, bool bold, Qt::Alignment align) {
    return TextStyle{.size = size, .bold = bold, .align = align, .minSize = size * 0.6};
}

// Tax figures are kept as whole paise and turned into rupees only here, for printing.
QString rupeesOfPaise(qint64 paise) {
    return rupees(Gst::fromPaise(paise));
}

// Texts side by side in columns that share the width in the given proportions, each after the first
// kept a small gap from its neighbour; returns the height of the tallest.
double receiptColumns(PdfCanvas& canvas, double x, double top, double width, const QList<double>& shares,
                      const QStringList& texts, const QList<TextStyle>& styles) {
    // The row has to advance by its tallest cell, or a wrapped batch text would run into the line
    // below.
    double tallest = 0;
    double at = x;
    // The shares set the number of columns. A missing text is drawn as an empty cell, but styles
    // must hold an entry for each share, as at() does not allow an index past the end.
    for (qsizetype i = 0; i < shares.size(); ++i) {
        const double columnWidth = width * shares.at(i);
        // With 153 points and a first share of 4/9, the first column is 68 points wide; the second
        // begins at 68, draws from 70 and has 15 of its 17 points for text.
        const double inset = i == 0 ? 0 : kCellGap;
        tallest = std::max(tallest,
                           canvas.text(at + inset, top, columnWidth - inset, texts.value(i), styles.at(i)));
        at += columnWidth;
    }
    return tallest;
}

} // namespace

// Both arguments are kept as references, so the invoice and the shop details must outlive this
// object.
ThermalReceiptDocument::ThermalReceiptDocument(const InvoiceModel& invoice, const ShopDetails& shop)
    : _invoice(invoice), _shop(shop) {}

// A width other than 58, 0 included, gives the 80 mm roll.
double ThermalReceiptDocument::rollWidth(int thermalWidth) {
    return (thermalWidth == 58 ? 58 : 80) * kPointsPerMm;
}

// Leaves 54 mm to print on with the narrow roll (58 less 2 on each side) and 72 mm with the wide
// one.
double ThermalReceiptDocument::margin(int thermalWidth) {
    return (thermalWidth == 58 ? 2 : 4) * kPointsPerMm;
}

// The measuring pass has to come first, because the page size is fixed when the real canvas is
// created.
QByteArray ThermalReceiptDocument::build(const QString& title) {
    // Must be set before either pass: the drawing steps take their left edge and width from it,
    // and it is 0 until now.
    _margin = margin(_shop.thermalWidth);
    const double width = rollWidth(_shop.thermalWidth);
    double contentEnd = 0;
    {
        // The same width as the real page, since another width would break lines elsewhere and
        // give a wrong height. ExactMatch keeps Qt from swapping the size for a standard one close
        // to it. The block ends this canvas before the real one is made.
        PdfCanvas measure(
            QPageSize(QSizeF(width, kMeasuringHeight), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QString(), PdfCanvas::Mode::Measure);
        contentEnd = draw(measure);
    }
    // The content end already includes the top margin, so only the bottom one is added. Rounding
    // up keeps the page from being shorter than its content: an end at 412.3 with a margin of 5.67
    // gives 417.97, so 418 points.
    const double height = std::ceil(contentEnd + _margin);
    PdfCanvas canvas(
        QPageSize(QSizeF(width, height), QPageSize::Point, QStringLiteral("Roll"), QPageSize::ExactMatch),
        title);
    // The returned end is not needed this time, as the page was sized from the first pass.
    draw(canvas);
    return canvas.finish();
}

// Runs for both passes, so whatever affects the layout must depend only on the invoice, the shop
// and the page width. A choice based on the page height would differ between the two.
double ThermalReceiptDocument::draw(PdfCanvas& canvas) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    double y = drawHeading(canvas, _margin);
    y = drawBillDetails(canvas, y);

    y += 3;
    y = drawItems(canvas, y);
    y = drawTotals(canvas, y);
    // A bill of supply charges no tax, so it has no summary by rate.
    if (!_invoice.isBillOfSupply())
        y = drawTaxSummary(canvas, y);
    y += canvas.text(x, y, width,
                     QStringLiteral("Amount in Words: ") + Formatters::rupeesInWords(_invoice.totalAmount),
                     style(6.5, false, Qt::AlignLeft, 4));
    y += 4;

    return drawClosing(canvas, y);
}

double ThermalReceiptDocument::drawHeading(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    const double right = x + width;
    double y = top;

    // Each call returns the height it used, so a name that wraps onto two or three lines moves
    // everything below it down.
    y += canvas.text(x, y, width, _shop.name.toUpper(), style(10, true, Qt::AlignHCenter, 3));
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(x, y, width, _shop.address, style(6.5, false, Qt::AlignHCenter, 3));
    // On the narrow roll the phone and the GSTIN take a line each rather than part the GSTIN from its label.
    const QString shopPhone = QStringLiteral("Ph: ") + _shop.phone;
    const QString shopGstin = QStringLiteral("GSTIN: ") + _shop.gstin;
    // Used both to measure the joined line and to draw it; with different styles the width test
    // would not tell whether the line fits.
    const TextStyle contact = style(6.5, false, Qt::AlignHCenter, 2);
    if (canvas.naturalWidth(shopPhone + QStringLiteral(" | ") + shopGstin, contact) <= width) {
        y += canvas.text(x, y, width, shopPhone + QStringLiteral(" | ") + shopGstin, contact);
    } else {
        y += canvas.text(x, y, width, shopPhone, contact);
        y += canvas.text(x, y, width, shopGstin, contact);
    }
    y += canvas.text(x, y, width, QStringLiteral("D.L.: ") + _shop.dlNumber,
                     style(6.5, false, Qt::AlignHCenter, 2));
    y += 3;
    canvas.hline(x, right, y, 0.5, Colors::black);
    y += 3;
    // The title depends on the kind of bill, and a bill of supply also carries the declaration
    // below it.
    y += canvas.text(x, y, width, InvoiceTax::title(_invoice), style(8.5, true, Qt::AlignHCenter, 1));
    if (_invoice.isBillOfSupply())
        y += canvas.text(x, y, width, InvoiceTax::compositionDeclaration(),
                         style(6, false, Qt::AlignHCenter, 3));
    y += 2;
    return y;
}

// The bill number, date, customer and payment lines are drawn on each receipt; the others take no
// space when their value is empty.
double ThermalReceiptDocument::drawBillDetails(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    double y = top;
    y += canvas.pair(x, y, width, QStringLiteral("Bill: ") + _invoice.invoiceNumber, style(8, true),
                     Formatters::dateTime(_invoice.createdAt), style(6.5));
    y += 1;
    y += canvas.pair(x, y, width, QStringLiteral("Cust: ") + _invoice.customerName,
                     style(6.5, false, Qt::AlignLeft, 2), QStringLiteral("Pay: ") + _invoice.paymentMode,
                     style(6.5));
    const QString buyerGstin = DocumentText::present(_invoice.customerGstin);
    if (!buyerGstin.isEmpty()) {
        y += canvas.text(x, y, width, QStringLiteral("GSTIN: ") + buyerGstin,
                         style(6.5, true, Qt::AlignLeft, 1));
        // The address belongs to the buyer's GSTIN: without a GSTIN it is not printed, even if the
        // invoice has one.
        const QString address = DocumentText::present(_invoice.customerAddress);
        if (!address.isEmpty())
            y += canvas.text(x, y, width, QStringLiteral("Address: ") + address,
                             style(6.5, false, Qt::AlignLeft, 3));
    }
    const QString supply = InvoiceTax::placeOfSupply(_invoice);
    if (!supply.isEmpty())
        y += canvas.text(x, y, width, QStringLiteral("Place of Supply: ") + supply,
                         style(6.5, false, Qt::AlignLeft, 2));
    const QString doctor = DocumentText::present(_invoice.doctorName);
    if (!doctor.isEmpty())
        y += canvas.text(x, y, width, QStringLiteral("Dr: ") + doctor, style(6.5, false, Qt::AlignLeft, 2));
    return y;
}

double ThermalReceiptDocument::drawClosing(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    double y = top;
    if (_invoice.isNrxSale) {
        // The text is drawn through a callback, which must use the position and width it is handed
        // rather than the outer x, y and width, so that it stays inside the frame. Its line limit
        // is 0, so the warning wraps in full and is not cut.
        y += canvas.framed(x, y, width, 3, QColor(), Colors::brightRed, 0.5,
                           [](PdfCanvas& c, double bx, double t, double w) {
                               return c.text(
                                   bx, t, w,
                                   QStringLiteral("SCHEDULE H1 / NRX WARNING: Prescribed drug dispensed. "
                                                  "Doctor & Patient details registered."),
                                   style(5.5, true, Qt::AlignHCenter, 0, Colors::brightRed));
                           });
        y += 4;
    }
    y += canvas.text(x, y, width, QStringLiteral("** Wish You A Speedy Recovery! **"),
                     style(6.5, false, Qt::AlignHCenter));
    y += 2;

    // The bars come back relative to a box of their own, so each is moved to its place on the page
    // before being filled.
    const QList<QRectF> bars = Code128::bars(_invoice.invoiceNumber, QSizeF(kBarcodeWidth, kBarcodeHeight));
    QList<QRectF> placed;
    placed.reserve(bars.size());
    // Centres the barcode: the narrow roll has about 153 points between its margins, which leaves
    // some 16.5 on each side of the 120; the wide roll leaves about 42.
    const QPointF origin(x + (width - kBarcodeWidth) / 2, y);
    for (const QRectF& bar : bars)
        placed.append(bar.translated(origin));
    canvas.fillRects(placed, Colors::black);
    // A fixed step, whatever the number of bars; the 6 points keep space below the code in
    // addition to the bottom margin.
    y += kBarcodeHeight + 6;
    return y;
}

// Each item takes a full-width name, a row in the four columns, and two rows of details. An
// invoice without items prints just the column heads and their rules.
double ThermalReceiptDocument::drawItems(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    // Item / Batch, Qty, Rate, Total take 4, 1, 2 and 2 ninths of the width.
    const QList<double> shares{4.0 / 9, 1.0 / 9, 2.0 / 9, 2.0 / 9};
    const bool taxed = !_invoice.isBillOfSupply();
    const TextStyle detail = style(6.5, false, Qt::AlignLeft, 2);

    double y = top;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    y += 2;
    y += receiptColumns(canvas, x, y, width, shares,
                        {QStringLiteral("Item / Batch"), QStringLiteral("Qty"), QStringLiteral("Rate"),
                         QStringLiteral("Total")},
                        {style(8, true, Qt::AlignLeft, 1), figure(8, true, Qt::AlignHCenter),
                         figure(8, true, Qt::AlignRight), figure(8, true, Qt::AlignRight)});
    y += 1;
    canvas.hline(x, x + width, y, 0.3, Colors::black);

    for (const InvoiceItemModel& item : _invoice.items) {
        // Discount and taxable value are worked out here, depending on whether prices include tax;
        // the rate and total in the columns come straight from the item.
        const InvoiceTax::LineFigures line = InvoiceTax::line(item, _invoice.pricesIncludeTax);
        y += 1.5;
        y += canvas.text(x, y, width, item.medicineName, style(8, true, Qt::AlignLeft, 3));
        y +=
            receiptColumns(canvas, x, y, width, shares,
                           {QStringLiteral("B:") + item.batchNumber + QStringLiteral(" E:") + item.expiryDate,
                            QString::number(item.quantity), rupees(item.unitPrice), rupees(item.totalAmount)},
                           {style(6.5, false, Qt::AlignLeft, 3), figure(7.5, false, Qt::AlignHCenter),
                            figure(7.5, false, Qt::AlignRight), figure(8, true, Qt::AlignRight)});
        // The roll is too narrow for a column each: the tax details of the line go under it.
        QStringList codes;
        // Trimmed first, so a code made only of spaces counts as absent and leaves no bare label.
        const QString hsn = item.hsnCode.trimmed();
        if (!hsn.isEmpty())
            codes << QStringLiteral("HSN: ") + hsn;
        if (taxed)
            codes << QStringLiteral("GST: ") + Gst::rateText(item.gstPercent);
        // On a bill of supply without an HSN code the left half is empty, and the row still prints
        // the quantity on the right.
        y += canvas.pair(x, y, width, codes.join(QStringLiteral("  ")), detail,
                         QStringLiteral("Qty: ") + InvoiceTax::quantity(item), detail);
        // The discount is printed even when it is zero; the taxable value is left empty on a bill
        // of supply.
        y += canvas.pair(x, y, width, QStringLiteral("Disc: ") + rupeesOfPaise(line.discountPaise), detail,
                         taxed ? QStringLiteral("Taxable: ") + rupeesOfPaise(line.taxablePaise) : QString(),
                         detail);
        y += 1.5;
    }
    return y;
}

double ThermalReceiptDocument::drawTotals(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    const TextStyle line = style(7.5);
    const bool taxed = !_invoice.isBillOfSupply();
    double y = top + 1;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    y += 2;
    // Captures y by reference: each call draws a row and moves y past it plus one point, so the
    // order of the calls is the order on paper.
    const auto pair = [&](const QString& label, const QString& value, const TextStyle& s) {
        y += canvas.pair(x, y, width, label, s, value, s) + 1;
    };
    pair(QStringLiteral("Subtotal:"), rupees(_invoice.subtotal), line);
    // The second test drops an amount that would print as zero, which would otherwise show as a
    // minus sign before nothing.
    if (_invoice.discountAmount > 0 && DocumentText::printsAsNonZero(_invoice.discountAmount))
        pair(QStringLiteral("Discount:"), QStringLiteral("-") + rupees(_invoice.discountAmount), line);
    // Tax inside the prices is already in the subtotal; only older bills added it on top.
    if (taxed && !_invoice.pricesIncludeTax)
        pair(QStringLiteral("Tax (GST):"), rupees(_invoice.taxAmount), line);
    // Not limited to positive amounts as the discount is, since rounding can lower the total as
    // well as raise it.
    if (DocumentText::printsAsNonZero(_invoice.roundOff))
        pair(QStringLiteral("Round Off:"), rupees(_invoice.roundOff), line);
    y += 1;
    canvas.hline(x, x + width, y, 1, Colors::black);
    y += 2;
    pair(QStringLiteral("GRAND TOTAL:"), rupees(_invoice.totalAmount), style(10, true));
    // A taxed bill shows its GST exactly once: above the grand total when it was added on top, or
    // here when the prices already contain it. A bill of supply shows neither row.
    if (taxed && _invoice.pricesIncludeTax)
        pair(QStringLiteral("of which GST:"), rupees(_invoice.taxAmount), style(6.5));
    y += 1;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    return y + 4;
}

double ThermalReceiptDocument::drawTaxSummary(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    // The shop's state comes from its GSTIN, and the summary made with it says whether this is a
    // sale to another state, which decides the columns below.
    const InvoiceTax::Summary summary = InvoiceTax::summary(_invoice, Gst::stateCodeOf(_shop.gstin));
    // Within the state the tax is shared between CGST and SGST; to another state it is all IGST.
    QStringList heads{QStringLiteral("GST"), QStringLiteral("Taxable")};
    // Heads, shares and cells must agree in number and order: three columns between states, four
    // within one. Either set of shares adds up to 1, so the table fills the width.
    QList<double> shares;
    if (summary.interState) {
        heads << QStringLiteral("IGST");
        shares = {0.2, 0.4, 0.4};
    } else {
        heads << QStringLiteral("CGST") << QStringLiteral("SGST");
        shares = {0.16, 0.3, 0.27, 0.27};
    }
    // Builds one style per share, as receiptColumns requires, so it may only be called once the
    // shares are filled in. The first column is a label, the rest are figures that can shrink.
    const auto styles = [&](bool bold) {
        QList<TextStyle> list{style(6.5, bold, Qt::AlignLeft, 1)};
        while (list.size() < shares.size())
            list.append(figure(6.5, bold, Qt::AlignRight));
        return list;
    };
    // Chooses its tax cells by the same flag as the heads, so each amount falls under its own
    // head.
    const auto cells = [&](const QString& rate, const InvoiceTax::RateRow& row) {
        QStringList texts{rate, DocumentText::figure(Gst::fromPaise(row.taxablePaise))};
        if (summary.interState)
            texts << DocumentText::figure(Gst::fromPaise(row.taxPaise));
        else
            texts << DocumentText::figure(Gst::fromPaise(row.cgstPaise))
                  << DocumentText::figure(Gst::fromPaise(row.sgstPaise));
        return texts;
    };

    double y = top;
    y += canvas.text(x, y, width, QStringLiteral("GST Summary (₹)"), style(7, true, Qt::AlignHCenter, 1)) + 1;
    y += receiptColumns(canvas, x, y, width, shares, heads, styles(true));
    y += 1;
    canvas.hline(x, x + width, y, 0.3, Colors::black);
    y += 1;
    for (const InvoiceTax::RateRow& row : summary.rates)
        y += receiptColumns(canvas, x, y, width, shares, cells(Gst::rateText(row.rate), row), styles(false));
    y += 1;
    canvas.hline(x, x + width, y, 0.3, Colors::black);
    y += 1;
    // The total row goes through the same cells and shares as the rate rows, which keeps its
    // amounts in line with them.
    y += receiptColumns(canvas, x, y, width, shares, cells(QStringLiteral("Total"), summary.total),
                        styles(true));
    y += 1;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    return y + 4;
}
