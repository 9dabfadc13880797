#include "InvoiceA4Document.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Formatters.h"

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

QString quantityText(const InvoiceItemModel& item) {
    return QString::number(item.quantity) + u' ' + item.unit;
}

} // namespace

InvoiceA4Document::InvoiceA4Document(const InvoiceModel& invoice, const ShopDetails& shop)
    : _invoice(invoice), _shop(shop) {}

QByteArray InvoiceA4Document::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A4), title);
    _left = kMargin;
    _right = canvas.pageSize().width() - kMargin;
    const double bottom = canvas.pageSize().height() - kMargin;

    double y = kMargin;
    y += drawHeader(canvas, y) + kBlockGap;
    y += drawParties(canvas, y) + kBlockGap;

    const TextStyle cell = style(8.5, false, Colors::black, 2);
    const TextStyle figures{.size = 8.5, .minSize = 6};
    const double fixed = 22 + 68 + 48 + 62 + 56 + 70;
    PdfTable table(
        canvas, _left,
        {
            {.head = QStringLiteral("#"), .width = 22, .headAlign = Qt::AlignLeft, .cell = figures},
            {.head = QStringLiteral("Medicine Description"),
             .width = _right - _left - fixed,
             .headAlign = Qt::AlignLeft,
             .cell = style(8.5, false, Colors::black, 4)},
            {.head = QStringLiteral("Batch"), .width = 68, .headAlign = Qt::AlignHCenter, .cell = cell},
            {.head = QStringLiteral("Exp"), .width = 48, .headAlign = Qt::AlignHCenter, .cell = cell},
            {.head = QStringLiteral("Qty"), .width = 62, .headAlign = Qt::AlignRight, .cell = cell},
            {.head = QStringLiteral("Rate"), .width = 56, .headAlign = Qt::AlignRight, .cell = figures},
            {.head = QStringLiteral("Amount (₹)"), .width = 70, .headAlign = Qt::AlignRight, .cell = figures},
        },
        {.head = style(9, true, Colors::white, 2),
         .headFill = Colors::tableHead,
         .grid = Colors::lightGrey,
         .gridWidth = 0.5,
         .padX = 4,
         .padY = 4});

    y += table.drawHead(y);
    int number = 0;
    for (const InvoiceItemModel& item : _invoice.items) {
        const PdfTable::Row row =
            table.prepare({QString::number(++number), item.medicineName, item.batchNumber, item.expiryDate,
                           quantityText(item), DocumentText::figure(item.unitPrice),
                           DocumentText::figure(item.totalAmount)});
        if (y + row.height > bottom) {
            canvas.newPage();
            y = kMargin;
            y += table.drawHead(y);
        }
        y += table.drawRow(y, row);
    }

    // The closing block (totals and notices) and the signatures stay together after the last line.
    PdfCanvas measure(QPageSize(QPageSize::A4), QString(), PdfCanvas::Mode::Measure);
    const double closingHeight = drawClosing(measure, 0);
    const double signatureHeight = drawSignatures(measure, 0);
    if (y + kBlockGap + closingHeight + kBlockGap + signatureHeight > bottom) {
        canvas.newPage();
        y = kMargin - kBlockGap;
    }
    drawClosing(canvas, y + kBlockGap);
    drawSignatures(canvas, bottom - signatureHeight);
    return canvas.finish();
}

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
            at += c.text(x, at, w, QStringLiteral("RETAIL TAX INVOICE"),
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

double InvoiceA4Document::drawParties(PdfCanvas& canvas, double top) const {
    const double width = _right - _left;
    const double half = width / 2;
    const QString phone = _invoice.customerPhone.trimmed();
    const QString doctor = DocumentText::present(_invoice.doctorName);
    const QString regNo = DocumentText::present(_invoice.doctorRegNo);
    const double height =
        canvas.framed(_left, top, width, 8, Colors::paleGrey, Colors::boxBorder, 0.5,
                      [&](PdfCanvas& c, double x, double t, double w) {
                          const double columnWidth = w / 2 - 8;
                          double left = t;
                          left += c.text(x, left, columnWidth, QStringLiteral("PATIENT / CUSTOMER DETAILS"),
                                         style(8, true, Colors::grey, 1));
                          left += 2;
                          left +=
                              c.text(x, left, columnWidth, QStringLiteral("Name: ") + _invoice.customerName,
                                     style(10, true, Colors::black, 2));
                          if (!phone.isEmpty())
                              left += c.text(x, left, columnWidth, QStringLiteral("Phone: ") + phone,
                                             style(9, false, Colors::black, 1));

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
    canvas.vline(_left + half, top + 6, top + height - 6, 0.5, Colors::lightGrey);
    return height;
}

double InvoiceA4Document::drawClosing(PdfCanvas& canvas, double top) const {
    const double width = _right - _left - kColumnGap;
    const double leftWidth = width * 3 / 5;
    const double rightWidth = width * 2 / 5;
    const double notes = drawNotes(canvas, _left, top, leftWidth);
    const double totals =
        canvas.framed(_right - rightWidth, top, rightWidth, 8, QColor(), Colors::lightGrey, 0.5,
                      [this](PdfCanvas& c, double x, double t, double w) { return drawTotals(c, x, t, w); });
    return std::max(notes, totals);
}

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

double InvoiceA4Document::drawTotals(PdfCanvas& canvas, double x, double top, double width) const {
    const TextStyle regular = style(9);
    double y = top;
    const auto row = [&](const QString& label, const QString& value, const TextStyle& labelStyle,
                         const TextStyle& valueStyle) {
        y += canvas.pair(x, y, width, label, labelStyle, value, valueStyle) + 3;
    };
    row(QStringLiteral("Subtotal"), rupees(_invoice.subtotal), regular, regular);
    if (_invoice.discountAmount > 0 && DocumentText::printsAsNonZero(_invoice.discountAmount))
        row(QStringLiteral("Discount"), QStringLiteral("-") + rupees(_invoice.discountAmount), regular,
            regular);
    row(QStringLiteral("Tax (GST)"), rupees(_invoice.taxAmount), regular, regular);
    if (DocumentText::printsAsNonZero(_invoice.roundOff))
        row(QStringLiteral("Round Off"), rupees(_invoice.roundOff), regular, regular);
    y += 1;
    canvas.hline(x, x + width, y, 1, Colors::accent);
    y += 5;
    row(QStringLiteral("Grand Total"), rupees(_invoice.totalAmount), style(12, true),
        style(12, true, Colors::darkAccent));
    row(QStringLiteral("Paid Amount"), rupees(_invoice.paidAmount), regular, regular);
    if (_invoice.dueAmount > 0 && DocumentText::printsAsNonZero(_invoice.dueAmount))
        row(QStringLiteral("Due / Khata"), rupees(_invoice.dueAmount), style(9, true, Colors::red),
            style(9, true, Colors::red));
    return y - 3 - top;
}

double InvoiceA4Document::drawSignatures(PdfCanvas& canvas, double top) const {
    const TextStyle label = style(8);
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
    const double labelHeight =
        canvas.text(_right - kSignatureLineRight - 40, lineY + 3, kSignatureLineRight + 40,
                    QStringLiteral("Authorized Pharmacist Sign & Stamp"), rightLabel);
    return lineY + 3 + labelHeight - top;
}
