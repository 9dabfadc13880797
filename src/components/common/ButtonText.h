#pragma once

#include <QString>

namespace ButtonText {

// Buttons and tabs read "&" as the mark of a shortcut letter; a text from the data ("Cough & Cold")
// must show its "&" as it is.
inline QString literal(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace ButtonText
