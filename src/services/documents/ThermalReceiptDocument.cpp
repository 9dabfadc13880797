#include "ThermalReceiptDocument.h"

#include "Code128.h"
#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "core/Formatters.h"

#include <QPageSize>
#include <algorithm>
#include <cmath>

namespace {

namespace Colors = DocumentColors;
using DocumentText::rupees;

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kBarcodeWidth = 120;
constexpr double kBarcodeHeight = 25;
constexpr double kCellGap = 2;
// Any height will do while measuring: the real page is sized to what the measurement finds.
constexpr double kMeasuringHeight = 1000;

TextStyle style(double size, bool bold = false, Qt::Alignment align = Qt::AlignLeft, int maxLines = 0,
                const QColor& color = Colors::black) {
    return TextStyle{.size = size, .bold = bold, .color = color, .align = align, .maxLines = maxLines};
}

TextStyle figure(double size, bool bold, Qt::Alignment align) {
    return TextStyle{.size = size, .bold = bold, .align = align, .minSize = size * 0.6};
}

} // namespace

ThermalReceiptDocument::ThermalReceiptDocument(const InvoiceModel& invoice, const ShopDetails& shop)
    : _invoice(invoice), _shop(shop) {}

double ThermalReceiptDocument::rollWidth(int thermalWidth) {
    return (thermalWidth == 58 ? 58 : 80) * kPointsPerMm;
}

double ThermalReceiptDocument::margin(int thermalWidth) {
    return (thermalWidth == 58 ? 2 : 4) * kPointsPerMm;
}

QByteArray ThermalReceiptDocument::build(const QString& title) {
    _margin = margin(_shop.thermalWidth);
    const double width = rollWidth(_shop.thermalWidth);
    double contentEnd = 0;
    {
        PdfCanvas measure(
            QPageSize(QSizeF(width, kMeasuringHeight), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QString(), PdfCanvas::Mode::Measure);
        contentEnd = draw(measure);
    }
    const double height = std::ceil(contentEnd + _margin);
    PdfCanvas canvas(
        QPageSize(QSizeF(width, height), QPageSize::Point, QStringLiteral("Roll"), QPageSize::ExactMatch),
        title);
    draw(canvas);
    return canvas.finish();
}

double ThermalReceiptDocument::draw(PdfCanvas& canvas) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    const double right = x + width;
    double y = _margin;

    y += canvas.text(x, y, width, _shop.name.toUpper(), style(10, true, Qt::AlignHCenter, 3));
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(x, y, width, _shop.address, style(6.5, false, Qt::AlignHCenter, 3));
    y += canvas.text(x, y, width,
                     QStringLiteral("Ph: ") + _shop.phone + QStringLiteral(" | GSTIN: ") + _shop.gstin,
                     style(6.5, false, Qt::AlignHCenter, 2));
    y += canvas.text(x, y, width, QStringLiteral("D.L.: ") + _shop.dlNumber,
                     style(6.5, false, Qt::AlignHCenter, 2));
    y += 3;
    canvas.hline(x, right, y, 0.5, Colors::black);
    y += 3;

    y += canvas.pair(x, y, width, QStringLiteral("Bill: ") + _invoice.invoiceNumber, style(8, true),
                     Formatters::dateTime(_invoice.createdAt), style(6.5));
    y += 1;
    y += canvas.pair(x, y, width, QStringLiteral("Cust: ") + _invoice.customerName,
                     style(6.5, false, Qt::AlignLeft, 2), QStringLiteral("Pay: ") + _invoice.paymentMode,
                     style(6.5));
    const QString doctor = DocumentText::present(_invoice.doctorName);
    if (!doctor.isEmpty())
        y += canvas.text(x, y, width, QStringLiteral("Dr: ") + doctor, style(6.5, false, Qt::AlignLeft, 2));

    y += 3;
    y = drawItems(canvas, y);
    y = drawTotals(canvas, y);

    if (_invoice.isNrxSale) {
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

    const QList<QRectF> bars = Code128::bars(_invoice.invoiceNumber, QSizeF(kBarcodeWidth, kBarcodeHeight));
    QList<QRectF> placed;
    placed.reserve(bars.size());
    const QPointF origin(x + (width - kBarcodeWidth) / 2, y);
    for (const QRectF& bar : bars)
        placed.append(bar.translated(origin));
    canvas.fillRects(placed, Colors::black);
    y += kBarcodeHeight + 6;
    return y;
}

double ThermalReceiptDocument::drawItems(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    const double unit = width / 9;
    // Item / Batch, Qty, Rate, Total take 4, 1, 2 and 2 ninths of the width.
    const double columnX[] = {x, x + 4 * unit, x + 5 * unit, x + 7 * unit};
    const double columnWidth[] = {4 * unit, unit, 2 * unit, 2 * unit};
    const auto row = [&](PdfCanvas& c, double at, const QStringList& texts, const QList<TextStyle>& styles) {
        double tallest = 0;
        for (int i = 0; i < 4; ++i) {
            const double inset = i == 0 ? 0 : kCellGap;
            tallest = std::max(
                tallest, c.text(columnX[i] + inset, at, columnWidth[i] - inset, texts.at(i), styles.at(i)));
        }
        return tallest;
    };

    double y = top;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    y += 2;
    y += row(canvas, y,
             {QStringLiteral("Item / Batch"), QStringLiteral("Qty"), QStringLiteral("Rate"),
              QStringLiteral("Total")},
             {style(8, true, Qt::AlignLeft, 1), figure(8, true, Qt::AlignHCenter),
              figure(8, true, Qt::AlignRight), figure(8, true, Qt::AlignRight)});
    y += 1;
    canvas.hline(x, x + width, y, 0.3, Colors::black);

    for (const InvoiceItemModel& item : _invoice.items) {
        y += 1.5;
        y += canvas.text(x, y, width, item.medicineName, style(8, true, Qt::AlignLeft, 3));
        y += row(canvas, y,
                 {QStringLiteral("B:") + item.batchNumber + QStringLiteral(" E:") + item.expiryDate,
                  QString::number(item.quantity), rupees(item.unitPrice), rupees(item.totalAmount)},
                 {style(6.5, false, Qt::AlignLeft, 3), figure(7.5, false, Qt::AlignHCenter),
                  figure(7.5, false, Qt::AlignRight), figure(8, true, Qt::AlignRight)});
        y += 1.5;
    }
    return y;
}

double ThermalReceiptDocument::drawTotals(PdfCanvas& canvas, double top) const {
    const double x = _margin;
    const double width = canvas.pageSize().width() - 2 * _margin;
    const TextStyle line = style(7.5);
    double y = top + 1;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    y += 2;
    const auto pair = [&](const QString& label, const QString& value, const TextStyle& s) {
        y += canvas.pair(x, y, width, label, s, value, s) + 1;
    };
    pair(QStringLiteral("Subtotal:"), rupees(_invoice.subtotal), line);
    if (_invoice.discountAmount > 0 && DocumentText::printsAsNonZero(_invoice.discountAmount))
        pair(QStringLiteral("Discount:"), QStringLiteral("-") + rupees(_invoice.discountAmount), line);
    pair(QStringLiteral("Tax (GST):"), rupees(_invoice.taxAmount), line);
    if (DocumentText::printsAsNonZero(_invoice.roundOff))
        pair(QStringLiteral("Round Off:"), rupees(_invoice.roundOff), line);
    y += 1;
    canvas.hline(x, x + width, y, 1, Colors::black);
    y += 2;
    pair(QStringLiteral("GRAND TOTAL:"), rupees(_invoice.totalAmount), style(10, true));
    y += 1;
    canvas.hline(x, x + width, y, 0.5, Colors::black);
    return y + 4;
}
