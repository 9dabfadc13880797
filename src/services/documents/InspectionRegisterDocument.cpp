/*
 * Lays the register out from top to bottom on a PdfCanvas: title block, table, then the signature
 * line. A running y carries the position, and each drawing step returns the height it used, which
 * is added to y. build sets _left and _width before anything is drawn, because drawTitle reads
 * them. Before a row or the signature line is drawn its height is compared with the space left,
 * and a new page is begun when it does not fit.
 */
#include "InspectionRegisterDocument.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "PdfTable.h"
#include "core/Clock.h"
#include "core/Formatters.h"

#include <QPageSize>
#include <algorithm>

namespace {

namespace Colors = DocumentColors;

// Page measures are in points, 72 to the inch of 25.4 mm, so the margin comes to about 56.7.
constexpr double kMargin = 20 * 72.0 / 25.4; // 2 cm
constexpr double kRightColumnWidth = 180;
const QString kRegisterTitle =
    QStringLiteral("OFFICIAL SCHEDULE H1 / NARCOTIC DISPENSING REGISTER (FORM 35)");

TextStyle style(double size, bool bold = false, const QColor& color = Colors::black, int maxLines = 0,
                Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .color = color, .align = align, .maxLines = maxLines};
}

} // namespace

// Records and shop are held by reference, not copied, so both must outlive this object; passing a
// temporary would leave build reading freed data.
InspectionRegisterDocument::InspectionRegisterDocument(const QList<NrxRecordModel>& records,
                                                       const ShopDetails& shop, QDate from, QDate to)
    : _records(records), _shop(shop), _from(from), _to(to) {}

// The match is case-sensitive, and every other type, an empty one included, is shown as H1.
QString InspectionRegisterDocument::scheduleCode(const QString& scheduleType) {
    return scheduleType.contains(QStringLiteral("NRX")) ? QStringLiteral("NRX") : QStringLiteral("H1");
}

// With no records the result still has the title, the table head and the signature line.
QByteArray InspectionRegisterDocument::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A4), title, PdfCanvas::Mode::Paint, QPageLayout::Landscape);
    _left = kMargin;
    _width = canvas.pageSize().width() - 2 * kMargin;
    const double bottom = canvas.pageSize().height() - kMargin;

    double y = kMargin;
    y += drawTitle(canvas, y);
    y += 10;

    const TextStyle cell = style(7.5, false, Colors::black, 2);
    const TextStyle longCell = style(7.5, false, Colors::black, 3);
    const TextStyle figure = style(7.5, false, Colors::black, 2);
    // The order here must match the order of the cells given to table.prepare below.
    QList<PdfTable::Column> columns = {
        // Wide enough that a date such as "12 Mar 2025" stays on one line.
        {.head = QStringLiteral("Date"), .width = 64, .cell = cell},
        {.head = QStringLiteral("Bill #"), .width = 70, .cell = cell},
        {.head = QStringLiteral("Drug / Medicine"), .width = 96, .cell = longCell},
        {.head = QStringLiteral("Sch"), .width = 26, .cell = cell},
        {.head = QStringLiteral("Batch"), .width = 54, .cell = cell},
        {.head = QStringLiteral("Qty"), .width = 44, .cell = figure},
        {.head = QStringLiteral("Patient Name & Age"), .width = 104, .cell = longCell},
        {.head = QStringLiteral("Patient Address"), .width = 100, .cell = longCell},
        {.head = QStringLiteral("Doctor Name & Reg. No."),
         .width = 120,
         .cell = style(7.5, false, Colors::black, 6)},
        {.head = QStringLiteral("Rx Ref"), .width = 0, .cell = cell},
    };
    // The last column takes what the others leave. They add up to 678 of roughly 728 points, so
    // "Rx Ref" gets about 50; widening any other column narrows it by the same amount.
    double used = 0;
    for (const PdfTable::Column& column : columns)
        used += column.width;
    columns.last().width = _width - used;

    PdfTable table(canvas, _left, columns,
                   {.head = style(8, true, Colors::white, 2),
                    .headFill = Colors::darkAccent,
                    .grid = Colors::lightGrey,
                    .gridWidth = 0.5,
                    .padX = 3,
                    .padY = 3});

    y += table.drawHead(y);
    for (const NrxRecordModel& record : _records) {
        const QString rxRef = DocumentText::present(record.prescriptionRxNumber);
        const QString doctorAddress = DocumentText::present(record.doctorAddress);
        // The doctor cell holds two lines, or three with an address, and long ones wrap; hence its
        // limit of 6 lines where other cells have 2 or 3.
        QString doctor = record.doctorName + QStringLiteral("\nReg: ") + record.doctorRegNo;
        if (!doctorAddress.isEmpty())
            doctor += QLatin1Char('\n') + doctorAddress;
        // Preparing a row measures it without placing it, so the page break can be decided before
        // anything is drawn.
        const PdfTable::Row row = table.prepare({
            Formatters::date(record.dispensingDate),
            record.invoiceNumber,
            record.medicineName,
            scheduleCode(record.scheduleType),
            record.batchNumber,
            record.quantityText(),
            record.patientSummary(),
            record.patientAddress,
            doctor,
            rxRef.isEmpty() ? QStringLiteral("\u2014") : rxRef,
        });
        // A row that does not fit moves whole to the next page, under a fresh head; one that ends
        // exactly at the bottom margin stays.
        if (y + row.height > bottom) {
            canvas.newPage();
            y = kMargin;
            y += table.drawHead(y);
        }
        y += table.drawRow(y, row);
    }

    const TextStyle foot = style(8);
    const QString pharmacist = QStringLiteral("Registered Pharmacist Sign & Stamp: ______________________");
    const QString inspector = QStringLiteral("Drug Inspector Verification Seal: ______________________");
    y += 25;
    // The signature line may land alone on a last page, where no table head is repeated.
    if (y + canvas.textHeight(_width, pharmacist, foot) > bottom) {
        canvas.newPage();
        y = kMargin;
    }
    canvas.pair(_left, y, _width, pharmacist, foot, inspector, foot);
    return canvas.finish();
}

// Draws two columns side by side, each with its own running position: the shop on the left and the
// report facts on the right, 180 points wide with a gap of 20 between them. Returns the height of
// the taller one, so the table starts below both.
double InspectionRegisterDocument::drawTitle(PdfCanvas& canvas, double top) const {
    const double leftWidth = _width - kRightColumnWidth - 20;
    double left = top;
    left += canvas.text(_left, left, leftWidth, _shop.name, style(16, true, Colors::accent, 2));
    left += 2;
    left += canvas.text(_left, left, leftWidth, kRegisterTitle, style(11, true, Colors::red, 2));
    left += 2;
    left +=
        canvas.text(_left, left, leftWidth,
                    QStringLiteral("D.L. No: ") + _shop.dlNumber + QStringLiteral(" | GSTIN: ") + _shop.gstin,
                    style(9, false, Colors::black, 2));
    // A blank pharmacist name takes no line, and the block becomes shorter.
    if (!_shop.pharmacistName.trimmed().isEmpty())
        left += canvas.text(_left, left, leftWidth,
                            QStringLiteral("Registered Pharmacist: ") + _shop.pharmacistName.trimmed(),
                            style(9, false, Colors::black, 2));

    const double rightX = _left + _width - kRightColumnWidth;
    const TextStyle right = style(9, false, Colors::black, 1, Qt::AlignRight);
    double rightY = top;
    // The report date is the moment of drawing, independent of the period below it.
    rightY += canvas.text(rightX, rightY, kRightColumnWidth,
                          QStringLiteral("Report Date: ") + Formatters::date(Clock::now()), right);
    rightY += canvas.text(rightX, rightY, kRightColumnWidth,
                          QStringLiteral("Period: %1 \u2013 %2")
                              .arg(Formatters::date(_from.startOfDay()), Formatters::date(_to.startOfDay())),
                          right);
    rightY += canvas.text(rightX, rightY, kRightColumnWidth,
                          QStringLiteral("Total Records: ") + QString::number(_records.size()), right);
    return std::max(left, rightY) - top;
}
