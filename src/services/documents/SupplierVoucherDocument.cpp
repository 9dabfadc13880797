/*
 * Builds an A5 payment voucher for one supplier ledger entry and returns it as PDF bytes. build
 * sets the shared left edge and width, then stacks the heading, a framed supplier block and the
 * payment table with its balance summary, passing each the position reached so far. The signature
 * line is placed from the page bottom instead. The previous balance comes in through the
 * constructor while the amount and the remaining balance are read from the entry; the code prints
 * these figures and does not derive one from another.
 */
#include "SupplierVoucherDocument.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Formatters.h"

#include <QPageSize>
#include <algorithm>

namespace {

namespace Colors = DocumentColors;
using DocumentText::figure;

constexpr double kMargin = 24;
constexpr double kSummaryWidth = 220;

TextStyle style(double size, bool bold = false, int maxLines = 2, Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .align = align, .maxLines = maxLines};
}

} // namespace

SupplierVoucherDocument::SupplierVoucherDocument(const SupplierModel& supplier, const LedgerEntryModel& entry,
                                                 double previousPayable, const ShopDetails& shop)
    : _supplier(supplier), _entry(entry), _previousPayable(previousPayable), _shop(shop) {}

// Prefers the entry's reference and falls back to its own id, so the voucher shows the entry's id
// when no reference was given.
QString SupplierVoucherDocument::voucherReference(const LedgerEntryModel& entry) {
    const QString reference = DocumentText::present(entry.referenceId);
    return reference.isEmpty() ? entry.id : reference;
}

QByteArray SupplierVoucherDocument::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A5), title);
    _left = kMargin;
    _width = canvas.pageSize().width() - 2 * kMargin;
    double y = kMargin;
    y += drawHeading(canvas, y);
    // The 12 points above the frame are added after the call, which leaves y at the frame's lower
    // edge; the table then starts 14 points below it.
    y += drawSupplier(canvas, y + 12) + 12;
    drawPayment(canvas, y + 14);

    const TextStyle foot = style(10);
    // The sample letter stands for any single line in this font. Taking its height off 595 - 24 =
    // 571 gives the top at which the signature line ends on the margin.
    const double footTop =
        canvas.pageSize().height() - kMargin - canvas.textHeight(_width, QStringLiteral("A"), foot);
    canvas.pair(_left, footTop, _width, QStringLiteral("Authorized Signatory"), foot,
                QStringLiteral("Supplier Receiver Sign"), foot);
    return canvas.finish();
}

double SupplierVoucherDocument::drawHeading(PdfCanvas& canvas, double top) const {
    const Qt::Alignment centre = Qt::AlignHCenter;
    double y = top;
    const QString name = _shop.name.trimmed().isEmpty() ? QStringLiteral("Kestora Pharmacy") : _shop.name;
    y += canvas.text(_left, y, _width, name, style(18, true, 2, centre));
    // Each optional line advances y only when printed, so a missing shop detail closes up instead
    // of leaving a gap.
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, _shop.address, style(10, false, 2, centre));
    if (!_shop.phone.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, QStringLiteral("Phone: ") + _shop.phone,
                         style(10, false, 1, centre));
    if (!_shop.gstin.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, QStringLiteral("GSTIN: ") + _shop.gstin,
                         style(10, false, 1, centre));
    y += 10;
    y += canvas.text(_left, y, _width, QStringLiteral("PAYMENT OUT / VOUCHER RECEIPT"),
                     style(14, true, 1, centre));
    y += 8;
    canvas.hline(_left, _left + _width, y, 0.8, Colors::black);
    y += 8;
    y += canvas.pair(_left, y, _width, QStringLiteral("Voucher Ref: ") + voucherReference(_entry),
                     style(11, true), QStringLiteral("Date: ") + Formatters::dateTime(_entry.createdAt),
                     style(10));
    return y - top;
}

double SupplierVoucherDocument::drawSupplier(PdfCanvas& canvas, double top) const {
    return canvas.framed(
        _left, top, _width, 10, QColor(), Colors::lightGrey, 0.8,
        [this](PdfCanvas& c, double x, double t, double w) {
            double at = t;
            at += c.text(x, at, w, QStringLiteral("Paid To (Supplier):"), style(10, true, 1)) + 2;
            at += c.text(x, at, w, _supplier.name, style(14, true)) + 2;
            // Shares the running position at, so the frame's measured height counts only the lines
            // that have a value.
            const auto optional = [&](const QString& label, const QString& value) {
                if (!value.trimmed().isEmpty())
                    at += c.text(x, at, w, label + value, style(10));
            };
            optional(QStringLiteral("Contact: "), _supplier.phone);
            optional(QStringLiteral("GSTIN: "), DocumentText::present(_supplier.gstin));
            optional(QStringLiteral("DL No: "), DocumentText::present(_supplier.dlNumber));
            return at - t;
        },
        6);
}

double SupplierVoucherDocument::drawPayment(PdfCanvas& canvas, double top) const {
    const double amountWidth = 100;
    const double modeWidth = 100;
    // The content is 420 - 48 = 372 wide, which leaves 172 for the description beside the two
    // fixed columns. The amount has 100 - 12 = 88 points inside its padding and may shrink from 10
    // to 7 before it wraps.
    PdfTable table(canvas, _left,
                   {
                       {.head = QStringLiteral("Description"),
                        .width = _width - modeWidth - amountWidth,
                        .cell = style(10, false, 3)},
                       {.head = QStringLiteral("Mode"), .width = modeWidth, .cell = style(10)},
                       {.head = QStringLiteral("Amount (INR)"),
                        .width = amountWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = TextStyle{.size = 10, .align = Qt::AlignRight, .minSize = 7}},
                   },
                   {.head = style(10, true, 1),
                    .headFill = Colors::boxBorder,
                    .grid = Colors::lightGrey,
                    .gridWidth = 0.5,
                    .padX = 6,
                    .padY = 5});
    const QString notes = DocumentText::present(_entry.notes);
    double y = top;
    y += table.drawHead(y);
    // One entry makes exactly one row, so no page break test is needed for the table. An entry
    // without notes gets a standard description.
    y += table.drawRow(y,
                       table.prepare({notes.isEmpty() ? QStringLiteral("Supplier Payable Settlement") : notes,
                                      _entry.paymentMode, figure(_entry.amount)}));
    y += 14;

    // Aligns the summary with the table's right edge: 24 + 372 - 220 = 176.
    const double x = _left + _width - kSummaryWidth;
    const TextStyle right = style(10, false, 2, Qt::AlignRight);
    // Each line adds its real height, so a long figure that wraps within the 220 points pushes the
    // following lines down instead of overlapping them.
    y += canvas.text(x, y, kSummaryWidth, QStringLiteral("Previous Balance: INR ") + figure(_previousPayable),
                     right);
    y += 3;
    y += canvas.text(x, y, kSummaryWidth, QStringLiteral("Amount Paid: INR ") + figure(_entry.amount),
                     style(12, true, 2, Qt::AlignRight));
    y += 4;
    canvas.hline(x, x + kSummaryWidth, y, 0.5, Colors::grey);
    y += 4;
    // This is the balance stored in the entry, not the previous balance less the amount, so it
    // matches the ledger even if those two would give another result.
    y += canvas.text(x, y, kSummaryWidth,
                     QStringLiteral("Remaining Balance: INR ") + figure(_entry.balanceAfter),
                     style(11, true, 2, Qt::AlignRight));
    return y - top;
}
