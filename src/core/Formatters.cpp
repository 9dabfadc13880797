#include "Formatters.h"

#include "Clock.h"
#include "DateTimeText.h"

#include <QLocale>
#include <QStringList>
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

QString stock(qint64 packs, qint64 looseTablets) {
    if (looseTablets <= 0)
        return QString::number(packs);
    return QStringLiteral("%1 + %2 tabs").arg(packs).arg(looseTablets);
}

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

namespace {

const QTime kLastSecond(23, 59, 59);

// Up to three runs of ASCII digits, each joined to the next by one '-', '/' or '.'.
struct DigitRuns {
    int count = 0;
    int value[3] = {0, 0, 0};
    int length[3] = {0, 0, 0};
};

// False when the text has any other shape. A run longer than four digits fits no expiry form
// (the date-time reading takes over), so it ends the scan early.
bool splitDigitRuns(QStringView text, DigitRuns& runs) {
    int value = 0;
    int length = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            if (length == 4)
                return false;
            value = value * 10 + (u - u'0');
            ++length;
        } else if (u == u'-' || u == u'/' || u == u'.') {
            if (length == 0 || runs.count == 2)
                return false;
            runs.value[runs.count] = value;
            runs.length[runs.count] = length;
            ++runs.count;
            value = 0;
            length = 0;
        } else {
            return false;
        }
    }
    if (length == 0)
        return false;
    runs.value[runs.count] = value;
    runs.length[runs.count] = length;
    ++runs.count;
    return true;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Julian day of a proleptic Gregorian date from year 1 on, by integer arithmetic (days from civil),
// which is much cheaper than building a QDate for every batch of a stock list.
qint64 julianDay(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 kUnixEpochJulianDay = 2440588; // 1970-01-01
    return static_cast<qint64>(era) * 146097 + dayOfEra - 719468 + kUnixEpochJulianDay;
}

std::optional<qint64> carried(int year, int month, int day) {
    const auto date = DateTimeText::carriedDate(year, month, day);
    return date ? std::optional<qint64>(date->toJulianDay()) : std::nullopt;
}

// How an expiry text is read: as stored texts always have been (a date that is none is carried over
// like a calendar constructor does), or only as a real month and day, for what may enter the store.
enum class Reading { Lenient, RealOnly };

// The calendar date straight away when it is one; otherwise carried over, or none when only a real
// date will do.
std::optional<qint64> dayOf(int year, int month, int day, Reading reading) {
    if (year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month))
        return julianDay(year, month, day);
    return reading == Reading::Lenient ? carried(year, month, day) : std::nullopt;
}

// The last day of month M is day 0 of month M + 1.
std::optional<qint64> lastDayOf(int year, int month, Reading reading) {
    if (year >= 1 && month >= 1 && month <= 12)
        return julianDay(year, month, daysInMonth(year, month));
    return reading == Reading::Lenient ? carried(year, month + 1, 0) : std::nullopt;
}

// The Julian day of the last saleable day of an expiry text. Hand-scanned rather than matched
// with regular expressions: stock lists read every batch's expiry on every redraw.
std::optional<qint64> expiryDay(QStringView text, Reading reading = Reading::Lenient) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    DigitRuns runs;
    if (splitDigitRuns(trimmed, runs)) {
        const int* v = runs.value;
        const int* n = runs.length;
        if (runs.count == 3 && n[0] == 4 && n[1] <= 2 && n[2] <= 2) // year, month, day
            return dayOf(v[0], v[1], v[2], reading);
        if (runs.count == 3 && n[0] <= 2 && n[1] <= 2 && n[2] == 4) // day, month, year
            return dayOf(v[2], v[1], v[0], reading);
        if (runs.count == 2 && n[0] == 4 && n[1] <= 2) // year, month
            return lastDayOf(v[0], v[1], reading);
        if (runs.count == 2 && n[0] <= 2 && n[1] >= 2) { // month, year of 2 to 4 digits
            // A real year is written with 2 digits or 4, and year 0000 is none.
            if (reading == Reading::RealOnly && n[1] != 2 && !(n[1] == 4 && v[1] >= 1))
                return std::nullopt;
            return lastDayOf(v[1] <= 99 ? v[1] + 2000 : v[1], v[0], reading);
        }
        // Digits of no expiry shape: only the lenient reading tries them as a date-time.
        if (reading == Reading::RealOnly)
            return std::nullopt;
    }
    if (const auto moment = DateTimeText::read(trimmed.toString()))
        return moment->date().toJulianDay();
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseExpiryDate(const QString& text) {
    const auto day = expiryDay(text);
    if (!day)
        return std::nullopt;
    const QDateTime expiry = endOfDay(QDate::fromJulianDay(*day));
    if (!expiry.isValid())
        return std::nullopt;
    return expiry;
}

bool isRealExpiry(const QString& text) {
    return expiryDay(text, Reading::RealOnly).has_value();
}

ExpiryStatus expiryStatus(QStringView text, const QDate& today, const QTime& timeOfDay) {
    const auto day = expiryDay(text);
    if (!day)
        return ExpiryStatus{};
    const qint64 todayNumber = today.toJulianDay();
    // Calendar days between the two local midnights; expired once 23:59:59 of the day has passed,
    // judged on the local wall clock so that no moment has to be built per batch.
    return ExpiryStatus{
        .daysLeft = static_cast<int>(*day - todayNumber),
        .expired = *day < todayNumber || (*day == todayNumber && timeOfDay > kLastSecond),
    };
}

namespace {

ExpiryStatus expiryStatusNow(const QString& text) {
    const QDateTime now = Clock::now().toLocalTime();
    return expiryStatus(text, now.date(), now.time());
}

} // namespace

int daysUntilExpiry(const QString& text) {
    return expiryStatusNow(text).daysLeft;
}

bool isExpired(const QString& text) {
    return expiryStatusNow(text).expired;
}

QString formatExpiry(const QString& text) {
    const auto expiry = parseExpiryDate(text);
    if (!expiry)
        return text.trimmed();
    return english().toString(*expiry, QStringLiteral("MM/yy"));
}

namespace {

// 0 to 99 in words; "" for 0.
QString belowHundred(int n) {
    static const char* const ones[] = {"",        "One",     "Two",       "Three",    "Four",
                                       "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                       "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                       "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char* const tens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                       "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    if (n < 20)
        return QString::fromLatin1(ones[n]);
    QString words = QString::fromLatin1(tens[n / 10]);
    if (n % 10 != 0)
        words += QLatin1Char(' ') + QString::fromLatin1(ones[n % 10]);
    return words;
}

// A whole number in Indian numbering; "" for 0. Crores above 99 are themselves spelled out.
QString indianWords(qint64 n) {
    QStringList parts;
    if (n >= 10'000'000) {
        parts << indianWords(n / 10'000'000) + QStringLiteral(" Crore");
        n %= 10'000'000;
    }
    const auto group = [&](qint64 size, const char* name) {
        if (n >= size) {
            parts << belowHundred(static_cast<int>(n / size)) + QLatin1Char(' ') + QLatin1String(name);
            n %= size;
        }
    };
    group(100'000, "Lakh");
    group(1'000, "Thousand");
    group(100, "Hundred");
    if (n > 0)
        parts << belowHundred(static_cast<int>(n));
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString rupeesInWords(double amount) {
    if (!std::isfinite(amount))
        amount = 0.0;
    const auto paise = static_cast<qint64>(std::llround(std::fabs(amount) * 100.0));
    const qint64 rupees = paise / 100;
    const int cents = static_cast<int>(paise % 100);
    QString words = QStringLiteral("Rupees ") + (rupees > 0 ? indianWords(rupees) : QStringLiteral("Zero"));
    if (amount < 0 && paise > 0)
        words = QStringLiteral("Minus ") + words;
    if (cents > 0)
        words += QStringLiteral(" and ") + belowHundred(cents) + QStringLiteral(" Paise");
    return words + QStringLiteral(" Only");
}

} // namespace Formatters
