#include "Formatters.h"

#include "Clock.h"
#include "DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace Formatters {

namespace {

const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Written from the double itself, so amounts beyond 64-bit integers group correctly too.
QString grouped(double whole) {
    QString digits = QString::number(whole, 'f', 0);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QDateTime endOfDay(const QDate& day) {
    return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime);
}

} // namespace

QString currency(double amount) {
    if (!std::isfinite(amount))
        amount = 0.0;
    const bool negative = amount < 0;
    const double absolute = std::fabs(amount);
    double whole = std::floor(absolute);
    // Rounded on the stored value: 2.675 is held slightly below and gives 2.67.
    auto cents = static_cast<qint64>(std::round((absolute - whole) * 100.0));
    if (cents >= 100) {
        whole += 1;
        cents -= 100;
    }
    QString text = QStringLiteral("₹") + grouped(whole) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString date(const QDateTime& moment) {
    return english().toString(moment, QStringLiteral("dd MMM yyyy"));
}

QString time(const QDateTime& moment) {
    return english().toString(moment, QStringLiteral("hh:mm AP"));
}

QString dateTime(const std::optional<QDateTime>& moment) {
    if (!moment || !moment->isValid())
        return QStringLiteral("-");
    return english().toString(*moment, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

std::optional<QDateTime> parseExpiryDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    static const QRegularExpression yearMonthDay(
        QStringLiteral("^([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})$"));
    static const QRegularExpression dayMonthYear(
        QStringLiteral("^([0-9]{1,2})[-/.]([0-9]{1,2})[-/.]([0-9]{4})$"));
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})[-/.]([0-9]{1,2})$"));
    static const QRegularExpression monthYear(QStringLiteral("^([0-9]{1,2})[-/.]([0-9]{2,4})$"));

    const auto day = [](const QRegularExpressionMatch& m, int y, int mo, int d) {
        return DateTimeText::carriedDate(m.captured(y).toInt(), m.captured(mo).toInt(),
                                         m.captured(d).toInt());
    };
    // The last day of month M is day 0 of month M + 1.
    const auto lastDay = [](int year, int month) { return DateTimeText::carriedDate(year, month + 1, 0); };

    std::optional<QDate> result;
    if (auto m = yearMonthDay.match(trimmed); m.hasMatch()) {
        result = day(m, 1, 2, 3);
    } else if (m = dayMonthYear.match(trimmed); m.hasMatch()) {
        result = day(m, 3, 2, 1);
    } else if (m = yearMonth.match(trimmed); m.hasMatch()) {
        result = lastDay(m.captured(1).toInt(), m.captured(2).toInt());
    } else if (m = monthYear.match(trimmed); m.hasMatch()) {
        int year = m.captured(2).toInt();
        if (year <= 99)
            year += 2000;
        result = lastDay(year, m.captured(1).toInt());
    } else if (const auto moment = DateTimeText::read(trimmed)) {
        result = moment->date();
    }
    if (!result)
        return std::nullopt;
    const QDateTime expiry = endOfDay(*result);
    if (!expiry.isValid())
        return std::nullopt;
    return expiry;
}

int daysUntilExpiry(const QString& text) {
    const auto expiry = parseExpiryDate(text);
    if (!expiry)
        return 999;
    // Calendar days between the two local midnights.
    return static_cast<int>(Clock::now().date().daysTo(expiry->date()));
}

bool isExpired(const QString& text) {
    const auto expiry = parseExpiryDate(text);
    return expiry && *expiry < Clock::now();
}

QString formatExpiry(const QString& text) {
    const auto expiry = parseExpiryDate(text);
    if (!expiry)
        return text.trimmed();
    return english().toString(*expiry, QStringLiteral("MM/yy"));
}

} // namespace Formatters
