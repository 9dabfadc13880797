/*
 * Lays out a voucher for one dispensing record on an A5 page and returns it as PDF bytes. Control
 * runs through build, which opens the canvas, sets the left edge and usable width that the drawing
 * steps share, and then calls those steps from top to bottom. The heading and details steps return
 * the height they used, which build adds to a running y before starting the next block. The foot
 * is different: it is placed upwards from the bottom margin, so it does not depend on how tall the
 * blocks above became.
 */
#include "NrxVoucherDocument.h"

#include "DocumentColors.h"
#include "DocumentText.h"
#include "PdfCanvas.h"
#include "core/Formatters.h"

#include <QPageSize>
#include <algorithm>

namespace {

namespace Colors = DocumentColors;

// Units are PDF points. An A5 page is 420 points wide, so this margin leaves 420 - 2 * 20 = 380
// for content.
constexpr double kMargin = 20;
constexpr double kQuantityWidth = 130;

// The default limit of two lines makes a long value end in an ellipsis instead of pushing the
// blocks below it down without bound. Callers that want another limit pass it explicitly.
TextStyle style(double size, bool bold = false, const QColor& color = Colors::black, int maxLines = 2,
                Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{.size = size, .bold = bold, .color = color, .align = align, .maxLines = maxLines};
}

} // namespace

NrxVoucherDocument::NrxVoucherDocument(const NrxRecordModel& record, const ShopDetails& shop)
    : _record(record), _shop(shop) {}

QByteArray NrxVoucherDocument::build(const QString& title) {
    PdfCanvas canvas(QPageSize(QPageSize::A5), title);
    // These two must be set before any draw step runs, because each step reads them for its
    // position and width.
    _left = kMargin;
    _width = canvas.pageSize().width() - 2 * kMargin;
    double y = kMargin;
    y += drawHeading(canvas, y);
    y += 14;
    y += drawDetails(canvas, y);
    y += 10;
    // The returned height is dropped because the only thing still to come, the foot, is anchored
    // to the page bottom.
    drawMedicine(canvas, y);
    drawFoot(canvas);
    return canvas.finish();
}

double NrxVoucherDocument::drawHeading(PdfCanvas& canvas, double top) const {
    const Qt::Alignment centre = Qt::AlignHCenter;
    // Trimming is only for the test, so a name made of spaces counts as missing while a real name
    // is printed as entered.
    const QString name = _shop.name.trimmed().isEmpty() ? QStringLiteral("Kestora Pharmacy") : _shop.name;
    double y = top;
    y += canvas.text(_left, y, _width, name, style(16, true, Colors::black, 2, centre));
    if (!_shop.address.trimmed().isEmpty())
        y += canvas.text(_left, y, _width, _shop.address, style(9, false, Colors::black, 2, centre));
    if (!_shop.dlNumber.trimmed().isEmpty())
        y += canvas.text(_left, y, _width,
                         QStringLiteral("D.L. No: ") + _shop.dlNumber + QStringLiteral(" | GSTIN: ") +
                             _shop.gstin,
                         style(9, false, Colors::black, 2, centre));
    y += 8;

    const QString badge = QStringLiteral("REGULATORY FORM 35 COMPLIANCE VOUCHER (") +
                          _record.scheduleType.toUpper() + QLatin1Char(')');
    const TextStyle badgeStyle = style(9, true, Colors::red, 2, centre);
    const double padding = 5;
    // The badge hugs its text up to the full content width. The extra point leaves the text
    // slightly more room than it measured, so rounding does not wrap it. With text 300 wide the
    // frame is 300 + 10 + 1 = 311 and the text gets 301; with text 400 wide the frame stops at 380
    // and the text wraps within 370.
    const double badgeWidth = std::min(_width, canvas.naturalWidth(badge, badgeStyle) + 2 * padding + 1);
    // Half of the unused width goes on each side: a 311 point badge on a 380 point line starts
    // 34.5 points in.
    y += canvas.framed(
        _left + (_width - badgeWidth) / 2, y, badgeWidth, padding, Colors::paleRed, Colors::red, 0.8,
        [&](PdfCanvas& c, double x, double t, double w) { return c.text(x, t, w, badge, badgeStyle); }, 2);
    return y - top;
}

double NrxVoucherDocument::drawDetails(PdfCanvas& canvas, double top) const {
    double y = top;
    // A rule takes up no height of its own, so the gap below it has to be added by hand.
    canvas.hline(_left, _left + _width, y, 0.5, Colors::lightGrey);
    y += 6;
    y += canvas.pair(
        _left, y, _width, QStringLiteral("Invoice Ref: ") + _record.invoiceNumber, style(10, true),
        QStringLiteral("Dispensing Date: ") + Formatters::dateTime(_record.dispensingDate), style(10));
    y += 10;

    const auto heading = style(9, true, Colors::grey, 1);
    // The callback is run twice, once to measure and once to paint. It must therefore draw through
    // the canvas it receives, not the outer one, and return the same height both times. The
    // invalid colour leaves the frame without a fill.
    y += canvas.framed(
        _left, y, _width, 8, QColor(), Colors::lightGrey, 0.6,
        [&](PdfCanvas& c, double x, double t, double w) {
            double at = t;
            at += c.text(x, at, w, QStringLiteral("PATIENT DETAILS"), heading) + 3;
            // Passing the three values in one arg call fills all the places in a single pass, so a
            // patient name that happens to contain something like %2 is not itself replaced.
            at += c.text(x, at, w,
                         QStringLiteral("Name: %1 (%2 Yrs / %3)")
                             .arg(_record.patientName, _record.ageText(), _record.patientGender),
                         style(10));
            at += c.text(x, at, w, QStringLiteral("Address: ") + _record.patientAddress,
                         style(9.5, false, Colors::black, 3));
            if (!_record.patientPhone.trimmed().isEmpty())
                at += c.text(x, at, w, QStringLiteral("Phone: ") + _record.patientPhone, style(9.5));
            return at - t;
        });
    y += 8;
    // Worked out before framing because both runs of the callback use the same value; an empty
    // result means no number was given.
    const QString rxRef = DocumentText::present(_record.prescriptionRxNumber);
    y += canvas.framed(
        _left, y, _width, 8, QColor(), Colors::lightGrey, 0.6,
        [&](PdfCanvas& c, double x, double t, double w) {
            double at = t;
            at += c.text(x, at, w, QStringLiteral("PRESCRIBING DOCTOR DETAILS"), heading) + 3;
            at += c.text(x, at, w, QStringLiteral("Doctor Name: ") + _record.doctorName, style(10));
            at += c.text(x, at, w, QStringLiteral("Medical Council Reg No: ") + _record.doctorRegNo,
                         style(9.5));
            const QString doctorAddress = DocumentText::present(_record.doctorAddress);
            if (!doctorAddress.isEmpty())
                at += c.text(x, at, w, QStringLiteral("Address: ") + doctorAddress,
                             style(9.5, false, Colors::black, 3));
            // An Rx number not given is shown as missing, never made up.
            at += c.text(x, at, w,
                         QStringLiteral("Prescription Rx Ref: ") +
                             (rxRef.isEmpty() ? QStringLiteral("\u2014") : rxRef),
                         style(9.5));
            return at - t;
        });
    return y - top;
}

double NrxVoucherDocument::drawMedicine(PdfCanvas& canvas, double top) const {
    return canvas.framed(
        _left, top, _width, 8, Colors::paleGrey, Colors::lightGrey, 0.6,
        [&](PdfCanvas& c, double x, double t, double w) {
            // The inner width is 380 - 16 = 364, so the medicine column gets 364 - 130 - 10 = 224.
            // The 10 points are the gap that keeps a long name away from the quantity.
            const double leftWidth = w - kQuantityWidth - 10;
            double left = t;
            left += c.text(x, left, leftWidth, QStringLiteral("MEDICINE DISPENSED"),
                           style(8.5, true, Colors::black, 1));
            left += 2;
            left += c.text(x, left, leftWidth, _record.medicineName, style(11, true, Colors::darkRed, 2));
            left += c.text(x, left, leftWidth, QStringLiteral("Batch: ") + _record.batchNumber, style(9));

            const double rightX = x + w - kQuantityWidth;
            // Both columns start at the same top and keep their own running position, since either
            // one may wrap.
            double right = t;
            right += c.text(rightX, right, kQuantityWidth, QStringLiteral("QUANTITY DISPENSED"),
                            style(8.5, true, Colors::black, 1, Qt::AlignRight));
            right += 2;
            // The quantity may shrink from 13 to 8 points to stay on one line. If it measures 200
            // wide in the 130 point column, it is set at 13 * 130 / 200 * 0.97, about 8.2.
            right += c.text(rightX, right, kQuantityWidth, _record.quantityText(),
                            TextStyle{.size = 13, .bold = true, .align = Qt::AlignRight, .minSize = 8});
            // The taller column decides how far the frame reaches.
            return std::max(left, right) - t;
        });
}

void NrxVoucherDocument::drawFoot(PdfCanvas& canvas) const {
    const TextStyle foot = style(8.5);
    const double bottom = canvas.pageSize().height() - kMargin;
    // Measured first so that the signature line can end on the bottom margin instead of starting
    // there.
    const double footHeight =
        canvas.textHeight(_width, QStringLiteral("Pharmacist Signature: _________________"), foot);
    const double top = bottom - footHeight;
    canvas.hline(_left, _left + _width, top - 6, 0.5, Colors::lightGrey);
    // A name that is blank after trimming leaves the whole line out, label included.
    const QString pharmacist = _record.pharmacistName.trimmed();
    if (!pharmacist.isEmpty()) {
        const double nameHeight = canvas.textHeight(_width, pharmacist, foot);
        canvas.text(_left, top - 12 - nameHeight, _width, QStringLiteral("Dispensed by: ") + pharmacist,
                    foot);
    }
    canvas.pair(_left, top, _width, QStringLiteral("Pharmacist Signature: _________________"), foot,
                QStringLiteral("Drug Inspector Seal: _________________"), foot);
}
