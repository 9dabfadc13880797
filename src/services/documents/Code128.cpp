/*
 * Has zint lay out a Code 128 symbol as vector rectangles and stretches them to the size the
 * caller asks for.
 */
#include "Code128.h"

#include "core/Errors.h"

#include <memory>
#include <zint.h>

QList<QRectF> Code128::bars(const QString& data, const QSizeF& size) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol)
        throw AppError(QStringLiteral("The barcode encoder could not start"));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;

    const QByteArray utf8 = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()),
        0);
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (status >= ZINT_ERROR || symbol->vector == nullptr || symbol->vector->width <= 0 ||
        symbol->vector->height <= 0)
        throw AppError(QStringLiteral("The barcode of \"%1\" could not be drawn: %2")
                           .arg(data, QString::fromUtf8(symbol->errtxt)));

    // Each axis scales on its own: a symbol 200 units wide in a width of 100 gives 0.5, so a bar
    // at 20, 4 wide, lands at 10, 2 wide.
    const double scaleX = size.width() / symbol->vector->width;
    const double scaleY = size.height() / symbol->vector->height;
    QList<QRectF> result;
    // The rectangles belong to the symbol, which is freed on return, so their values are copied
    // out.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr; rect = rect->next) {
        result.append(
            QRectF(rect->x * scaleX, rect->y * scaleY, rect->width * scaleX, rect->height * scaleY));
    }
    return result;
}
