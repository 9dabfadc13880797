#pragma once

#include <QString>

// A count with its noun, singular for exactly one: "1 item", "3 items".
inline QString counted(qint64 count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}
