#include "UpiQrCode.h"

#include "core/Errors.h"

#include <QUrl>
#include <cmath>
#include <memory>
#include <zint.h>

namespace {

// The quiet zone scanners need around the symbol, in modules.
constexpr int kQuietZone = 4;

QString encoded(const QString& value) {
    // "@" stays readable in the payee address; everything outside the unreserved set is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "@"));
}

} // namespace

QString UpiQrCode::paymentUri(const QString& payeeAddress, const QString& payeeName, double amount) {
    // Whole paise, so the app shows exactly the amount the counter shows.
    const double paise = std::round(amount * 100.0);
    return QStringLiteral("upi://pay?pa=%1&pn=%2&am=%3&cu=INR")
        .arg(encoded(payeeAddress.trimmed()), encoded(payeeName.trimmed()),
             QString::number(paise / 100.0, 'f', 2));
}

QImage UpiQrCode::image(const QString& text) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol)
        throw AppError(QStringLiteral("The QR code encoder could not start"));
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction level M: survives a smudged screen
    symbol->scale = 1;
    const QByteArray utf8 = text.toUtf8();
    const int status =
        ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                   static_cast<int>(utf8.size()), 0);
    if (status >= ZINT_ERROR || symbol->bitmap == nullptr || symbol->width <= 0 || symbol->rows <= 0)
        throw AppError(QStringLiteral("The QR code could not be drawn: ") +
                       QString::fromUtf8(symbol->errtxt));

    // The raster draws each module as a square of pixels; read one pixel from the middle of each.
    const int modules = symbol->width;
    const double pixelsPerModule = static_cast<double>(symbol->bitmap_width) / modules;
    const int side = modules + 2 * kQuietZone;
    QImage result(side, side, QImage::Format_Mono);
    result.setColor(0, qRgb(255, 255, 255));
    result.setColor(1, qRgb(0, 0, 0));
    result.fill(0);
    for (int row = 0; row < modules; ++row) {
        const int y = static_cast<int>((row + 0.5) * pixelsPerModule);
        for (int column = 0; column < modules; ++column) {
            const int x = static_cast<int>((column + 0.5) * pixelsPerModule);
            const unsigned char* pixel = symbol->bitmap + 3 * (y * symbol->bitmap_width + x);
            if (pixel[0] < 128)
                result.setPixel(column + kQuietZone, row + kQuietZone, 1);
        }
    }
    return result;
}
