/*
 * Builds a purchase order as an A4 PDF that grows by pages as its item table needs. build sets the
 * shared left edge and width, draws the heading and supplier blocks, and passes the position below
 * them to drawLines. From there drawLines keeps its own position, since it alone opens new pages.
 * It repeats the table head on each page it opens for a row and finishes with the signature text.
 */
#include "PurchaseOrderDocument.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Formatters.h"

#include <QPageSize>

namespace {

constexpr double kOrderMargin = 32;

TextStyle orderStyle(double size, bool bold = false, int maxLines = 2, Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .align = align, .maxLines = maxLines};
}

} // namespace

// Only references are kept, including the one to the optional itself. The caller needs a named
// optional that lives until build returns; one converted from a plain SupplierModel in the call
// would already be gone.
PurchaseOrderDocument::PurchaseOrderDocument(const PurchaseOrderModel& order,
                                             const std::optional<SupplierModel>& supplier,
                                             const ShopDetails& shop)
    : _order(order), _supplier(supplier), _shop(shop) {}

QByteArray PurchaseOrderDocument::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A4), title);
    _left = kOrderMargin;
    _width = canvas.pageSize().width() - 2 * kOrderMargin;
    double y = kOrderMargin;
    y += drawHeading(canvas, y);
    // The 10 points above the block are added to y only afterwards. From y = 200 a block 60 high
    // is drawn at 210 and leaves y at 270, its lower edge, so the table starts at 284.
    y += drawSupplier(canvas, y + 10) + 10;
    drawLines(canvas, y + 14);
    return canvas.finish();
}

double PurchaseOrderDocument::drawHeading(PdfCanvas& canvas, double top) const {
    const Qt::Alignment centre = Qt::AlignHCenter;
    double y = top;
    const QString name = _shop.name.trimmed().isEmpty() ? QStringLiteral("Kestora Pharmacy") : _shop.name;
    y += canvas.text(_left, y, _width, name, orderStyle(18, true, 2, centre));
    // Writes a line and moves y only when there is a value, so a missing detail leaves neither a
    // bare label nor a gap.
    const auto line = [&](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            y += canvas.text(_left, y, _width, label + value, orderStyle(10, false, 2, centre));
    };
    line(QString(), _shop.address);
    line(QStringLiteral("Phone: "), _shop.phone);
    line(QStringLiteral("GSTIN: "), _shop.gstin);
    line(QStringLiteral("Drug Licence No: "), _shop.dlNumber);
    y += 10;
    y += canvas.text(_left, y, _width, QStringLiteral("Purchase Order"), orderStyle(16, true, 1, centre));
    y += 8;
    canvas.hline(_left, _left + _width, y, 0.8, DocumentColors::black);
    y += 8;
    y +=
        canvas.pair(_left, y, _width, QStringLiteral("Order No: ") + _order.orderNumber, orderStyle(11, true),
                    QStringLiteral("Date: ") + Formatters::dateTime(_order.createdAt), orderStyle(10));
    return y - top;
}

double PurchaseOrderDocument::drawSupplier(PdfCanvas& canvas, double top) const {
    double y = top;
    y += canvas.text(_left, y, _width, QStringLiteral("To (Supplier):"), orderStyle(10, true, 1)) + 2;
    y += canvas.text(_left, y, _width, _order.supplierName, orderStyle(13, true)) + 2;
    // Without a supplier record the block ends with the name, which comes from the order itself.
    if (_supplier) {
        const auto optional = [&](const QString& label, const QString& value) {
            if (!value.trimmed().isEmpty())
                y += canvas.text(_left, y, _width, label + value, orderStyle(10));
        };
        optional(QStringLiteral("Phone: "), _supplier->phone);
        optional(QStringLiteral("GSTIN: "), DocumentText::present(_supplier->gstin));
        optional(QStringLiteral("DL No: "), DocumentText::present(_supplier->dlNumber));
        optional(QString(), DocumentText::present(_supplier->address));
    }
    return y - top;
}

void PurchaseOrderDocument::drawLines(PdfCanvas& canvas, double top) const {
    const double numberWidth = 36;
    const double quantityWidth = 90;
    const double rateWidth = 110;
    // The medicine column takes what the fixed ones leave: 595 - 64 = 531 wide in total, less 36,
    // 90 and 110, gives 295. Its limit of three lines also keeps a row far shorter than a page.
    PdfTable table(canvas, _left,
                   {
                       {.head = QStringLiteral("#"), .width = numberWidth, .cell = orderStyle(10, false, 1)},
                       {.head = QStringLiteral("Medicine"),
                        .width = _width - numberWidth - quantityWidth - rateWidth,
                        .cell = orderStyle(10, false, 3)},
                       {.head = QStringLiteral("Qty (Packs)"),
                        .width = quantityWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = orderStyle(10, true, 1, Qt::AlignRight)},
                       {.head = QStringLiteral("Last Rate (INR)"),
                        .width = rateWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = orderStyle(10, false, 1, Qt::AlignRight)},
                   },
                   {.head = orderStyle(10, true, 1),
                    .headFill = DocumentColors::boxBorder,
                    .grid = DocumentColors::lightGrey,
                    .gridWidth = 0.5,
                    .padX = 6,
                    .padY = 5});
    const double bottom = canvas.pageSize().height() - kOrderMargin;
    double y = top + table.drawHead(top);
    // Numbering runs on across page breaks. Each item is prepared once, even when its row moves to
    // the next page.
    int number = 0;
    for (const PurchaseOrderItemModel& line : _order.items) {
        // Laid out before the break test because a wrapped name changes the height. A missing last
        // rate prints as a dash, which keeps it distinct from a rate of zero.
        const PdfTable::Row row =
            table.prepare({QString::number(++number), line.medicineName, QString::number(line.quantity),
                           line.lastRate ? DocumentText::figure(*line.lastRate) : QStringLiteral("—")});
        // An A4 page ends at 842 - 32 = 810. A row 30 high at y = 790 would reach 820, so it moves
        // to a new page below a fresh head; one ending exactly at 810 stays.
        if (y + row.height > bottom) {
            canvas.newPage();
            y = kOrderMargin + table.drawHead(kOrderMargin);
        }
        y += table.drawRow(y, row);
    }
    y += 24;
    // Keeps 20 points for the signature. A table ending at 766 gives 790 + 20 = 810 and still
    // fits; anything lower sends the signature to a new page, without a table head.
    if (y + 20 > bottom) {
        canvas.newPage();
        y = kOrderMargin;
    }
    canvas.text(_left, y, _width, QStringLiteral("Authorized Signatory"),
                orderStyle(10, false, 1, Qt::AlignRight));
}
