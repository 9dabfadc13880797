/*
 * Draws a one-page A5 statement of a customer's khata and returns it as PDF bytes. build() sets
 * the left edge and width that the drawing methods read, then places the heading and dues
 * downwards from the top and the closing line against the bottom margin. drawEntries() gets the
 * space left between them and stops when it is full, as no second page is started. The amounts are
 * printed as stored, not recomputed from the entries.
 */
#include "KhataStatementDocument.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Formatters.h"

#include <QPageSize>

namespace {

namespace Colors = DocumentColors;
using DocumentText::figure;

constexpr double kMargin = 24;

TextStyle style(double size, bool bold = false, int maxLines = 2, Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .align = align, .maxLines = maxLines};
}

} // namespace

// The customer, entries and shop are held by reference and must outlive the object; the moment is
// copied.
KhataStatementDocument::KhataStatementDocument(const CustomerModel& customer,
                                               const QList<LedgerEntryModel>& entries, const QDateTime& at,
                                               const ShopDetails& shop)
    : _customer(customer), _entries(entries), _at(at), _shop(shop) {}

// The date is taken from the given moment without its time, so two statements for one customer on
// the same day get the same name.
QString KhataStatementDocument::documentName(const CustomerModel& customer, const QDateTime& at) {
    return DocumentText::fileName(QStringLiteral("Khata_Statement_") + customer.name + QLatin1Char('_') +
                                  at.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf"));
}

QByteArray KhataStatementDocument::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A5), title);
    _left = kMargin;
    _width = canvas.pageSize().width() - 2 * kMargin;
    double y = kMargin;
    y += drawHeading(canvas, y);
    // drawDues() returns the frame's height alone, so the 10 left above it is added again to move
    // y past both.
    y += drawDues(canvas, y + 10) + 10;

    const TextStyle foot = style(10, false, 2, Qt::AlignHCenter);
    const QString thanks = QStringLiteral("Kindly clear the outstanding dues at the earliest. Thank you!");
    // The closing line is measured before the entries are drawn, since its top decides where they
    // must stop.
    const double footTop = canvas.pageSize().height() - kMargin - canvas.textHeight(_width, thanks, foot);
    drawEntries(canvas, y + 14, footTop - 10);
    canvas.text(_left, footTop, _width, thanks, foot);
    return canvas.finish();
}

double KhataStatementDocument::drawHeading(PdfCanvas& canvas, double top) const {
    const Qt::Alignment centre = Qt::AlignHCenter;
    double y = top;
    // A blank shop name is replaced by a fixed one so that the heading is not empty, while a blank
    // address or phone simply loses its line.
    const QString name = _shop.name.trimmed().isEmpty() ? QStringLiteral("Kestora Pharmacy") : _shop.name;
    y += canvas.text(_left, y, _width, name, style(18, true, 2, centre));
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, _shop.address, style(10, false, 2, centre));
    if (!_shop.phone.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, QStringLiteral("Phone: ") + _shop.phone,
                         style(10, false, 1, centre));
    y += 10;
    y += canvas.text(_left, y, _width, QStringLiteral("KHATA STATEMENT"), style(14, true, 1, centre));
    y += 8;
    canvas.hline(_left, _left + _width, y, 0.8, Colors::black);
    y += 8;
    y += canvas.pair(_left, y, _width, QStringLiteral("Customer: ") + _customer.name, style(11, true),
                     QStringLiteral("Date: ") + Formatters::dateTime(_at), style(10));
    return y - top;
}

double KhataStatementDocument::drawDues(PdfCanvas& canvas, double top) const {
    return canvas.framed(
        _left, top, _width, 10, Colors::paleRed, Colors::lightGrey, 0.8,
        [this](PdfCanvas& c, double x, double t, double w) {
            double at = t;
            at += c.text(x, at, w,
                         QStringLiteral("Outstanding Dues: INR ") + figure(_customer.outstandingBalance),
                         TextStyle{.size = 14, .bold = true, .color = Colors::darkRed, .maxLines = 1}) +
                  3;
            at += c.text(x, at, w, QStringLiteral("Credit Limit: INR ") + figure(_customer.creditLimit),
                         style(10));
            if (!_customer.phone.trimmed().isEmpty())
                at += c.text(x, at, w, QStringLiteral("Phone: ") + _customer.phone, style(10));
            return at - t;
        },
        6);
}

void KhataStatementDocument::drawEntries(PdfCanvas& canvas, double top, double bottom) const {
    double y = top;
    y += canvas.text(_left, y, _width, QStringLiteral("Recent Khata Entries"), style(11, true, 1)) + 4;
    if (_entries.isEmpty()) {
        canvas.text(_left, y, _width, QStringLiteral("No past credit transactions found."), style(10));
        return;
    }
    // Details takes what the fixed columns leave: with a _width of 372 that is 372 - 76 - 3 × 54 =
    // 134.
    const double figureWidth = 54;
    const double dateWidth = 76;
    const TextStyle amount{.size = 9, .align = Qt::AlignRight, .maxLines = 1, .minSize = 6};
    PdfTable table(canvas, _left,
                   {
                       {.head = QStringLiteral("Date"),
                        .width = dateWidth,
                        .cell = TextStyle{.size = 9, .maxLines = 1, .minSize = 7}},
                       {.head = QStringLiteral("Details"),
                        .width = _width - dateWidth - 3 * figureWidth,
                        .cell = style(9, false, 2)},
                       {.head = QStringLiteral("Debit"),
                        .width = figureWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = amount},
                       {.head = QStringLiteral("Credit"),
                        .width = figureWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = amount},
                       {.head = QStringLiteral("Balance"),
                        .width = figureWidth,
                        .headAlign = Qt::AlignRight,
                        .cell = amount},
                   },
                   {.head = style(9, true, 1),
                    .headFill = Colors::boxBorder,
                    .grid = Colors::lightGrey,
                    .gridWidth = 0.5,
                    .padX = 4,
                    .padY = 3});
    y += table.drawHead(y);
    // As many of the newest entries as the page holds; the rest are counted below the table.
    const TextStyle more = style(9, false, 1);
    // Room for the count printed below the table. A single letter is enough to measure it, as the
    // style allows one line, and the 4 matches the gap used when it is drawn.
    const double moreHeight = canvas.textHeight(_width, QStringLiteral("A"), more) + 4;
    qsizetype shown = 0;
    for (const LedgerEntryModel& entry : _entries) {
        // A type other than "debit" puts the amount under Credit; the opposite cell stays empty.
        const bool debit = entry.transactionType == QLatin1String("debit");
        const QString details = DocumentText::present(entry.notes).isEmpty()
                                    ? entry.referenceType
                                    : DocumentText::present(entry.notes);
        const PdfTable::Row row = table.prepare(
            {Formatters::date(entry.createdAt), details, debit ? figure(entry.amount) : QString(),
             debit ? QString() : figure(entry.amount), figure(entry.balanceAfter)});
        const bool last = shown + 1 == _entries.size();
        // Until the last entry, a row must also leave room for the count. With bottom 500,
        // moreHeight 16 and a row of 20 at y 470, the last entry fits (490), but one with others
        // after it would need 506 and ends the loop. Stopping instead of skipping keeps the shown
        // entries an unbroken run from the newest.
        if (y + row.height + (last ? 0 : moreHeight) > bottom)
            break;
        y += table.drawRow(y, row);
        ++shown;
    }
    // "Earlier" relies on the caller passing the newest entries first, as nothing is sorted here.
    // If no row fitted, the count covers the whole list.
    if (shown < _entries.size())
        canvas.text(_left, y + 4, _width,
                    QStringLiteral("... and %1 earlier entries").arg(_entries.size() - shown), more);
}
