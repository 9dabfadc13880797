/*
 * Turns amounts, names and optional texts into the strings that documents print or are saved
 * under.
 */
#include "DocumentText.h"

#include <cmath>

namespace DocumentText {

QString figure(double amount, int decimals) {
    if (!std::isfinite(amount))
        amount = 0;
    // Half of the last printed place: 0.005 for two decimals, so -0.004 becomes 0 and prints
    // "0.00".
    const double unit = std::pow(10.0, -decimals) / 2;
    if (std::fabs(amount) < unit)
        amount = 0; // never "-0.00"
    return QString::number(amount, 'f', decimals);
}

QString rupees(double amount, int decimals) {
    return QStringLiteral("₹") + figure(amount, decimals);
}

// The limit matches figure at its default two decimals; change them together.
bool printsAsNonZero(double amount) {
    return std::isfinite(amount) && std::fabs(amount) >= 0.005;
}

// "INV/25:7" becomes "INV_25_7" and ".." becomes "__"; an empty name stays empty.
QString fileName(const QString& name) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(c.category() == QChar::Other_Control || reserved.contains(c) ? QLatin1Char('_') : c);
    // A name of dots alone would name a folder.
    if (safe.count(QLatin1Char('.')) == safe.size())
        safe.fill(QLatin1Char('_'));
    return safe;
}

QString present(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace DocumentText
