/*
 * Lays an invoice out on A4 pages and returns the finished PDF bytes. Control starts in build(),
 * which fixes the left and right edges that the drawing methods read, then carries a y position
 * down the page through header, parties, items, closing block and signatures. The header, parties,
 * closing and signature methods take a top and return the height they used, while drawItems()
 * returns a position, as it may have moved to another page. Tax figures come from InvoiceTax, and
 * whether the invoice is a bill of supply decides which columns and blocks appear.
 */
#include "InvoiceA4Document.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "InvoiceTax.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Formatters.h"
#include "core/Gst.h"

#include <algorithm>

namespace {

namespace Colors = DocumentColors;
using DocumentText::rupees;

constexpr double kMargin = 24;
constexpr double kBlockGap = 14;
constexpr double kHeaderBoxWidth = 190;
constexpr double kColumnGap = 20;
constexpr double kSignatureLineLeft = 140;
constexpr double kSignatureLineRight = 160;
constexpr double kSigningSpace = 34;

TextStyle style(double size, bool bold = false, const QColor& color = Colors::black, int maxLines = 0,
                Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .color = color, .align = align, .maxLines = maxLines};
}

QString paise(qint64 amount) {
    return DocumentText::figure(Gst::fromPaise(amount));
}

// The items table's columns; the description takes the width the others leave.
QList<PdfTable::Column> invoiceItemColumns(double tableWidth, bool taxed) {
    const TextStyle cell = style(8.5, false, Colors::black, 2);
    const TextStyle figures{.size = 8.5, .minSize = 6};
    const auto column = [](const QString& head, double width, Qt::Alignment align, const TextStyle& body) {
        return PdfTable::Column{.head = head, .width = width, .headAlign = align, .cell = body};
    };
    // A bill of supply charges no tax, so it has no taxable value or rate to show.
    QList<PdfTable::Column> columns{
        column(QStringLiteral("#"), 18, Qt::AlignLeft, figures),
        column(QStringLiteral("Medicine Description"), 0, Qt::AlignLeft, style(8.5, false, Colors::black, 4)),
        column(QStringLiteral("HSN"), 52, Qt::AlignHCenter, figures),
        column(QStringLiteral("Batch"), 52, Qt::AlignHCenter, cell),
        column(QStringLiteral("Exp"), 36, Qt::AlignHCenter, cell),
        column(QStringLiteral("Qty"), 48, Qt::AlignRight, cell),
        column(QStringLiteral("Rate"), 46, Qt::AlignRight, figures),
        column(QStringLiteral("Disc."), 42, Qt::AlignRight, figures),
    };
    // drawItems() builds its cells in this same order and with the same taxed test. A column
    // added, moved or dropped here needs the same change there, or figures land under the wrong
    // heading.
    if (taxed) {
        columns.append(column(QStringLiteral("Taxable"), 50, Qt::AlignRight, figures));
        columns.append(column(QStringLiteral("GST"), 30, Qt::AlignRight, figures));
    }
    columns.append(column(QStringLiteral("Amount (₹)"), 56, Qt::AlignRight, figures));
    double fixed = 0;
    for (const PdfTable::Column& c : columns)
        fixed += c.width;
    // The description column was given width 0, so the sum holds just the other widths. For a
    // table 547 wide the taxed columns add up to 430 and leave 117; without Taxable and GST they
    // add up to 350 and leave 197. The description has to stay at index 1 for this.
    columns[1].width = tableWidth - fixed;
    return columns;
}

} // namespace

// Both arguments are kept as references, so the invoice and the shop details must outlive this
// object.
InvoiceA4Document::InvoiceA4Document(const InvoiceModel& invoice, const ShopDetails& shop)
    : _invoice(invoice), _shop(shop) {}

QByteArray InvoiceA4Document::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A4), title);
    // _left and _right start at 0 and must be set before a draw method runs, on the measuring
    // canvas too, because the text widths are derived from them.
    _left = kMargin;
    _right = canvas.pageSize().width() - kMargin;
    const double bottom = canvas.pageSize().height() - kMargin;
    const bool taxed = !_invoice.isBillOfSupply();

    double y = kMargin;
    y += drawHeader(canvas, y) + kBlockGap;
    if (!taxed) {
        y += canvas.text(_left, y, _right - _left, InvoiceTax::compositionDeclaration(),
                         style(9, true, Colors::darkAccent, 2, Qt::AlignHCenter));
        y += kBlockGap;
    }
    y += drawParties(canvas, y) + kBlockGap;

    y = drawItems(canvas, y, bottom);

    // The closing block (totals and notices) and the signatures stay together after the last line.
    PdfCanvas measure(QPageSize(QPageSize::A4), QString(), PdfCanvas::Mode::Measure);
    // Both blocks are laid out at top 0 on a measuring canvas to learn their heights. A change to
    // either method is thus measured as well as drawn, and the test below stays in step with it.
    const double closingHeight = drawClosing(measure, 0);
    const double signatureHeight = drawSignatures(measure, 0);
    // With bottom at 818, a closing block of 200 and signatures of 60, the two gaps bring the need
    // to 288: a y of 530 still fits exactly, while 531 moves both blocks to a new page.
    if (y + kBlockGap + closingHeight + kBlockGap + signatureHeight > bottom) {
        canvas.newPage();
        // The gap is taken off because drawClosing() is called with y + kBlockGap, so the block
        // begins exactly at the top margin.
        y = kMargin - kBlockGap;
    }
    drawClosing(canvas, y + kBlockGap);
    // Signatures are pinned to the bottom margin of the last page instead of following the closing
    // block; the test above has kept room for them.
    drawSignatures(canvas, bottom - signatureHeight);
    return canvas.finish();
}

double InvoiceA4Document::drawItems(PdfCanvas& canvas, double top, double bottom) const {
    const bool taxed = !_invoice.isBillOfSupply();
    PdfTable table(canvas, _left, invoiceItemColumns(_right - _left, taxed),
                   {.head = style(8, true, Colors::white, 2),
                    .headFill = Colors::tableHead,
                    .grid = Colors::lightGrey,
                    .gridWidth = 0.5,
                    .padX = 4,
                    .padY = 4});

    double y = top;
    y += table.drawHead(y);
    int number = 0;
    for (const InvoiceItemModel& item : _invoice.items) {
        const InvoiceTax::LineFigures line = InvoiceTax::line(item, _invoice.pricesIncludeTax);
        QStringList cells{QString::number(++number),
                          item.medicineName,
                          item.hsnCode,
                          item.batchNumber,
                          item.expiryDate,
                          InvoiceTax::quantity(item),
                          DocumentText::figure(item.unitPrice),
                          paise(line.discountPaise)};
        if (taxed)
            cells << paise(line.taxablePaise) << Gst::rateText(item.gstPercent);
        cells << DocumentText::figure(item.totalAmount);
        const PdfTable::Row row = table.prepare(cells);
        // A row that ends exactly at bottom stays on the page. After a break, y restarts at the
        // top margin and the repeated head takes its height before the row is placed; the row
        // number runs on across pages.
        if (y + row.height > bottom) {
            canvas.newPage();
            y = kMargin;
            y += table.drawHead(y);
        }
        y += table.drawRow(y, row);
    }

    return y;
}

// Draws the shop's details and the invoice box side by side from the same top, and returns the
// taller height so the next block clears both.
double InvoiceA4Document::drawHeader(PdfCanvas& canvas, double top) const {
    const double leftWidth = _right - _left - kHeaderBoxWidth - kColumnGap;
    double y = top;
    y += canvas.text(_left, y, leftWidth, _shop.name, style(18, true, Colors::accent, 2));
    y += 2;
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(_left, y, leftWidth, _shop.address, style(9, false, Colors::grey, 3));
    y += canvas.text(_left, y, leftWidth,
                     QStringLiteral("Phone: ") + _shop.phone + QStringLiteral(" | Email: ") + _shop.email,
                     style(9, false, Colors::grey, 2));
    y += canvas.text(_left, y, leftWidth, QStringLiteral("Drug License: ") + _shop.dlNumber,
                     style(9, false, Colors::grey, 2));
    y += canvas.text(_left, y, leftWidth, QStringLiteral("GSTIN: ") + _shop.gstin,
                     style(9, true, Colors::darkAccent, 2));

    const double boxHeight = canvas.framed(
        _right - kHeaderBoxWidth, top, kHeaderBoxWidth, 8, Colors::paleTeal, Colors::tealBorder, 0.8,
        [this](PdfCanvas& c, double x, double t, double w) {
            double at = t;
            at += c.text(x, at, w, InvoiceTax::title(_invoice),
                         style(12, true, Colors::darkAccent, 1, Qt::AlignRight));
            at += 3;
            at += c.text(x, at, w, QStringLiteral("Invoice #: ") + _invoice.invoiceNumber,
                         style(10, true, Colors::black, 2, Qt::AlignRight));
            at += c.text(x, at, w, QStringLiteral("Date: ") + Formatters::dateTime(_invoice.createdAt),
                         style(9, false, Colors::black, 1, Qt::AlignRight));
            at += c.text(x, at, w, QStringLiteral("Payment: ") + _invoice.paymentMode,
                         style(9, false, Colors::black, 2, Qt::AlignRight));
            return at - t;
        },
        3);
    return std::max(y - top, boxHeight);
}

// Customer and doctor share one frame but keep separate positions, left and right; the longer
// column sets the frame's height.
double InvoiceA4Document::drawParties(PdfCanvas& canvas, double top) const {
    const double width = _right - _left;
    const double half = width / 2;
    const QString phone = _invoice.customerPhone.trimmed();
    const QString doctor = DocumentText::present(_invoice.doctorName);
    const QString regNo = DocumentText::present(_invoice.doctorRegNo);
    // A business buyer's GSTIN and address are part of the bill; a retail buyer has neither.
    const QString gstin = DocumentText::present(_invoice.customerGstin);
    const QString address = DocumentText::present(_invoice.customerAddress);
    const QString supply = InvoiceTax::placeOfSupply(_invoice);
    const double height = canvas.framed(
        _left, top, width, 8, Colors::paleGrey, Colors::boxBorder, 0.5,
        [&](PdfCanvas& c, double x, double t, double w) {
            // Taking 8 off each half leaves a gutter of 16 around the divider: with w = 500 the
            // columns are 242 wide and the right one starts at x + 258.
            const double columnWidth = w / 2 - 8;
            double left = t;
            left += c.text(x, left, columnWidth, QStringLiteral("PATIENT / CUSTOMER DETAILS"),
                           style(8, true, Colors::grey, 1));
            left += 2;
            left += c.text(x, left, columnWidth, QStringLiteral("Name: ") + _invoice.customerName,
                           style(10, true, Colors::black, 2));
            if (!phone.isEmpty())
                left += c.text(x, left, columnWidth, QStringLiteral("Phone: ") + phone,
                               style(9, false, Colors::black, 1));
            if (!gstin.isEmpty()) {
                left += c.text(x, left, columnWidth, QStringLiteral("GSTIN: ") + gstin,
                               style(9, true, Colors::black, 1));
                if (!address.isEmpty())
                    left += c.text(x, left, columnWidth, QStringLiteral("Address: ") + address,
                                   style(9, false, Colors::black, 3));
            }
            if (!supply.isEmpty())
                left += c.text(x, left, columnWidth, QStringLiteral("Place of Supply: ") + supply,
                               style(9, false, Colors::black, 2));

            const double rightX = x + w / 2 + 8;
            double right = t;
            right += c.text(rightX, right, columnWidth, QStringLiteral("PRESCRIBING DOCTOR"),
                            style(8, true, Colors::grey, 1));
            right += 2;
            right += c.text(rightX, right, columnWidth,
                            doctor.isEmpty() ? QStringLiteral("Self / General OTC") : doctor,
                            style(10, true, Colors::black, 2));
            if (!regNo.isEmpty())
                right += c.text(rightX, right, columnWidth, QStringLiteral("Reg. No: ") + regNo,
                                style(9, false, Colors::black, 1));
            return std::max(left, right) - t;
        });
    // Drawn after the frame because the divider's length comes from the height framed() returns;
    // it stops 6 short of the top and bottom edges.
    canvas.vline(_left + half, top + 6, top + height - 6, 0.5, Colors::lightGrey);
    return height;
}

// Puts the amount in words across the full width, then the tax summary and notes on the left
// beside the totals. Nothing in here starts a new page, which is why build() checks the room
// first.
double InvoiceA4Document::drawClosing(PdfCanvas& canvas, double top) const {
    double y = top;
    y += canvas.text(_left, y, _right - _left,
                     QStringLiteral("Amount in Words: ") + Formatters::rupeesInWords(_invoice.totalAmount),
                     style(9, true, Colors::black, 2));
    y += kBlockGap / 2;
    const double width = _right - _left - kColumnGap;
    // The column gap comes off first and the rest is split 3 to 2: a content width of 547 leaves
    // 527, so 316.2 on the left and 210.8 on the right, with 20 between them.
    const double leftWidth = width * 3 / 5;
    const double rightWidth = width * 2 / 5;
    double left = y;
    if (!_invoice.isBillOfSupply())
        left += drawTaxSummary(canvas, _left, left, leftWidth) + kBlockGap;
    left += drawNotes(canvas, _left, left, leftWidth);
    const double totals =
        canvas.framed(_right - rightWidth, y, rightWidth, 8, QColor(), Colors::lightGrey, 0.5,
                      [this](PdfCanvas& c, double x, double t, double w) { return drawTotals(c, x, t, w); });
    // left is a position while totals is a height, hence y + totals before comparing. Subtracting
    // top turns the result back into a height, which the measuring pass relies on.
    return std::max(left, y + totals) - top;
}

double InvoiceA4Document::drawTaxSummary(PdfCanvas& canvas, double x, double top, double width) const {
    // The state code from the shop's GSTIN is compared with the invoice to set interState. That
    // one flag picks the headings, the column shares and the cells below, so the three must change
    // together.
    const InvoiceTax::Summary summary = InvoiceTax::summary(_invoice, Gst::stateCodeOf(_shop.gstin));
    double y = top;
    y += canvas.text(x, y, width, QStringLiteral("GST SUMMARY"), style(8, true, Colors::grey, 1)) + 2;

    // Within the state the tax is shared between CGST and SGST; to another state it is all IGST.
    QStringList heads{QStringLiteral("GST Rate"), QStringLiteral("Taxable Value (₹)")};
    // One share of the width for each heading, matched by index: the two lists must be equally
    // long, and each set adds up to 1 so that the table fills the width (0.2 + 0.4 + 0.4, or 0.16
    // + 0.24 + 0.19 + 0.19 + 0.22).
    QList<double> shares;
    if (summary.interState) {
        heads << QStringLiteral("IGST (₹)");
        shares = {0.2, 0.4, 0.4};
    } else {
        heads << QStringLiteral("CGST (₹)") << QStringLiteral("SGST (₹)") << QStringLiteral("Total Tax (₹)");
        shares = {0.16, 0.24, 0.19, 0.19, 0.22};
    }
    const auto columns = [&](bool bold) {
        QList<PdfTable::Column> list;
        for (qsizetype i = 0; i < heads.size(); ++i)
            list.append({.head = heads.at(i),
                         .width = width * shares.at(i),
                         .headAlign = i == 0 ? Qt::AlignLeft : Qt::AlignRight,
                         .cell = {.size = 8,
                                  .bold = bold,
                                  .align = i == 0 ? Qt::AlignLeft : Qt::AlignRight,
                                  .minSize = 5.5}});
        return list;
    };
    const PdfTable::Look look{.head = style(7.5, true, Colors::black, 2),
                              .headFill = Colors::paleGrey,
                              .grid = Colors::lightGrey,
                              .gridWidth = 0.5,
                              .padX = 4,
                              .padY = 3};
    PdfTable table(canvas, x, columns(false), look);
    // A second table with the same position, widths and look but bold cells, used for the totals
    // row alone so that it lines up under the first.
    PdfTable totals(canvas, x, columns(true), look);
    const auto cells = [&](const QString& rate, const InvoiceTax::RateRow& row) {
        QStringList texts{rate, paise(row.taxablePaise)};
        if (summary.interState)
            texts << paise(row.taxPaise);
        else
            texts << paise(row.cgstPaise) << paise(row.sgstPaise) << paise(row.taxPaise);
        return texts;
    };
    y += table.drawHead(y);
    for (const InvoiceTax::RateRow& row : summary.rates)
        y += table.drawRow(y, table.prepare(cells(Gst::rateText(row.rate), row)));
    y += totals.drawRow(y, totals.prepare(cells(QStringLiteral("Total"), summary.total)));
    return y - top;
}

// The red notice depends on isNrxSale; the terms below it are printed on every bill, a bill of
// supply included.
double InvoiceA4Document::drawNotes(PdfCanvas& canvas, double x, double top, double width) const {
    double y = top;
    if (_invoice.isNrxSale) {
        y += canvas.framed(
            x, y, width, 6, Colors::paleRed, Colors::red, 0.8,
            [](PdfCanvas& c, double bx, double t, double w) {
                double at = t;
                at += c.text(bx, at, w, QStringLiteral("SCHEDULE H1 / NARCOTIC REGULATORY NOTICE"),
                             style(8, true, Colors::red));
                at += 2;
                at += c.text(bx, at, w,
                             QStringLiteral("Warning: To be sold by retail on the prescription of a "
                                            "Registered Medical Practitioner only. Recorded in "
                                            "official Form 35 Register."),
                             style(7.5, false, Colors::red));
                return at - t;
            });
        y += 10;
    }
    y += canvas.text(x, y, width, QStringLiteral("Terms & Conditions:"), style(8, true));
    y += 2;
    y += canvas.text(
        x, y, width,
        QStringLiteral("1. Goods once sold will not be taken back without original bill within 7 days."),
        style(7.5, false, Colors::grey));
    y += canvas.text(x, y, width,
                     QStringLiteral("2. Keep medicines stored in cool, dry place away from direct sunlight."),
                     style(7.5, false, Colors::grey));
    return y - top;
}

// Figures are printed as the invoice stores them; nothing is added up here. The row lambda moves y
// past its line and a gap of 3, so the order of calls is the order on the page.
double InvoiceA4Document::drawTotals(PdfCanvas& canvas, double x, double top, double width) const {
    const TextStyle regular = style(9);
    double y = top;
    const auto row = [&](const QString& label, const QString& value, const TextStyle& labelStyle,
                         const TextStyle& valueStyle) {
        y += canvas.pair(x, y, width, label, labelStyle, value, valueStyle) + 3;
    };
    row(QStringLiteral("Subtotal"), rupees(_invoice.subtotal), regular, regular);
    // The first test drops zero and negative discounts, the second a positive one too small to
    // show in print.
    if (_invoice.discountAmount > 0 && DocumentText::printsAsNonZero(_invoice.discountAmount))
        row(QStringLiteral("Discount"), QStringLiteral("-") + rupees(_invoice.discountAmount), regular,
            regular);
    // Tax inside the prices is part of the subtotal already: it is shown as a share of the total, never
    // as something added to it. Older bills added it on top, and say so. A bill of supply charges none.
    const bool taxed = !_invoice.isBillOfSupply();
    if (taxed && !_invoice.pricesIncludeTax)
        row(QStringLiteral("Tax (GST)"), rupees(_invoice.taxAmount), regular, regular);
    // Round off can go either way, so it has no > 0 test as the discount has; a negative value is
    // printed too.
    if (DocumentText::printsAsNonZero(_invoice.roundOff))
        row(QStringLiteral("Round Off"), rupees(_invoice.roundOff), regular, regular);
    y += 1;
    canvas.hline(x, x + width, y, 1, Colors::accent);
    y += 5;
    row(QStringLiteral("Grand Total"), rupees(_invoice.totalAmount), style(12, true),
        style(12, true, Colors::darkAccent));
    // Say a sale is 100 before tax with 12 tax and no discount: an older bill shows Subtotal 100
    // and Tax 12 above the rule, while a tax-inclusive one shows Subtotal 112 and the 12 here. The
    // two conditions exclude each other, so the tax is printed once at most.
    if (taxed && _invoice.pricesIncludeTax)
        row(QStringLiteral("of which GST"), rupees(_invoice.taxAmount), style(8.5, false, Colors::grey),
            style(8.5, false, Colors::grey));
    row(QStringLiteral("Paid Amount"), rupees(_invoice.paidAmount), regular, regular);
    if (_invoice.dueAmount > 0 && DocumentText::printsAsNonZero(_invoice.dueAmount))
        row(QStringLiteral("Due / Khata"), rupees(_invoice.dueAmount), style(9, true, Colors::red),
            style(9, true, Colors::red));
    // Takes off the gap of 3 that the last row added, so that it does not count towards the
    // frame's height.
    return y - 3 - top;
}

double InvoiceA4Document::drawSignatures(PdfCanvas& canvas, double top) const {
    const TextStyle label = style(8);
    // The shop's name gets more width than the signature line where the page allows: a content
    // width of 547 gives 273.5 - 20 = 253.5. max() keeps it from being narrower than the line's
    // 160.
    const double rightWidth = std::max(kSignatureLineRight, (_right - _left) / 2 - kColumnGap);
    const double rightX = _right - rightWidth;
    double y = top;
    y += canvas.text(rightX, y, rightWidth, QStringLiteral("For ") + _shop.name,
                     style(9, true, Colors::black, 1, Qt::AlignRight));
    const double lineY = y + kSigningSpace;
    canvas.hline(_left, _left + kSignatureLineLeft, lineY, 0.8, Colors::black);
    canvas.hline(_right - kSignatureLineRight, _right, lineY, 0.8, Colors::black);
    canvas.text(_left, lineY + 3, kSignatureLineLeft, QStringLiteral("Customer Signature"), label);
    TextStyle rightLabel = label;
    rightLabel.align = Qt::AlignRight;
    // Both labels share one style and top, so the height of this one serves for the two. Its box
    // is 40 wider than the line but right-aligned, so the text still ends at _right.
    const double labelHeight =
        canvas.text(_right - kSignatureLineRight - 40, lineY + 3, kSignatureLineRight + 40,
                    QStringLiteral("Authorised Signatory"), rightLabel);
    return lineY + 3 + labelHeight - top;
}
