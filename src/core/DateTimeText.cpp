/*
 * Converts between date-times and their stored local-time text. Both readers first try
 * readStored(), a plain scan of the fixed-width form, and fall back to the regular expression in
 * read() for looser ISO-8601 forms. Dates on that second path go through carriedDate(), so an
 * out-of-range month or day rolls over instead of failing. A text with a zone is worked out in UTC
 * and turned into local time last.
 */
#include "DateTimeText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <type_traits>

namespace DateTimeText {

QString write(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDate> carriedDate(int year, int month, int day) {
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    // Steps from 1 January so that adding months never lands on a missing day: for 2025, 2, 29 it
    // goes to 1 February, then 28 days on to 1 March.
    const QDate result = first.addMonths(month - 1).addDays(static_cast<qint64>(day) - 1);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

namespace {

// The stored form, YYYY-MM-DDTHH:MM:SS.mmm with three optional microsecond digits, read without the
// regular expression: every row of every list carries such texts. Gives none for anything else
// (other forms, out-of-range parts), which the general reader then handles as before.
template <typename Text> std::optional<QDateTime> readStored(Text text) {
    // The full shape has 26 characters; a 23-character text is compared with its first 23 only,
    // which end after the milliseconds.
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.dddddd";
    const auto size = static_cast<std::size_t>(text.size());
    if (size != 23 && size != 26)
        return std::nullopt;
    const auto unit = [&](std::size_t i) -> char32_t {
        if constexpr (std::is_same_v<Text, QStringView>)
            return text[static_cast<qsizetype>(i)].unicode();
        else
            return static_cast<unsigned char>(text[i]);
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t c = unit(i);
        if (shape[i] == 'd' ? (c < U'0' || c > U'9') : c != static_cast<char32_t>(shape[i]))
            return std::nullopt;
    }
    const auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + static_cast<int>(unit(i) - U'0');
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Only the first three fraction digits are read, so ".123456" gives 123 ms.
    const QDateTime result(QDate(year, month, day), QTime(hour, minute, second, number(20, 3)),
                           Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QDateTime> readUtf8(std::string_view text) {
    if (auto stored = readStored(text))
        return stored;
    return read(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<QDateTime> read(const QString& text) {
    if (auto stored = readStored(QStringView(text)))
        return stored;
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign,
    // 10 and 11 its hours and minutes. An absent group captures as empty, which number() turns
    // into 0.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[Tt ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "( ?[Zz]| ?([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const auto date = carriedDate(number(1), number(2), number(3));
    if (!date)
        return std::nullopt;

    qint64 msecs = (static_cast<qint64>(number(4)) * 3600 + number(5) * 60 + number(6)) * 1000;
    // Pads, then cuts to three digits: ".5" becomes 500 ms and ".1239" becomes 123 ms.
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        msecs += (fraction + QStringLiteral("00")).left(3).toInt();

    if (match.captured(8).isEmpty()) {
        // In range, build the wall-clock time directly; otherwise carry over from midnight.
        const QTime wall(number(4), number(5), number(6), static_cast<int>(msecs % 1000));
        // addMSecs() counts elapsed time, so on a day when the clocks change it could miss the
        // written hour; it serves only times such as 24:30, which becomes 00:30 the next day.
        const QDateTime result = (number(4) < 24 && number(5) < 60 && number(6) < 60 && wall.isValid())
                                     ? QDateTime(*date, wall, Qt::LocalTime)
                                     : QDateTime(*date, QTime(0, 0), Qt::LocalTime).addMSecs(msecs);
        if (!result.isValid())
            return std::nullopt;
        return result;
    }

    int offsetSeconds = 0;
    if (!match.captured(9).isEmpty()) {
        offsetSeconds = (number(10) * 60 + number(11)) * 60;
        if (match.captured(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    // Local time is UTC plus the offset, so the offset is taken away: 10:00+05:30 less 19800
    // seconds is 04:30 UTC. "Z" leaves the offset at 0.
    const QDateTime utc = QDateTime(*date, QTime(0, 0), Qt::UTC).addMSecs(msecs - offsetSeconds * 1000LL);
    if (!utc.isValid())
        return std::nullopt;
    return utc.toLocalTime();
}

} // namespace DateTimeText
