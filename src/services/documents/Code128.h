#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The bars of a Code 128 symbol drawn by zint, without human-readable text and without quiet zones.
class Code128 {
public:
    // The bars of `data` scaled to fill `size`, relative to its top-left corner. Throws AppError
    // with zint's reason when the data cannot be encoded (for example an empty text).
    static QList<QRectF> bars(const QString& data, const QSizeF& size);
};
