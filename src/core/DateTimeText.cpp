#include "DateTimeText.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace DateTimeText {

QString write(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDate> carriedDate(int year, int month, int day) {
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    const QDate result = first.addMonths(month - 1).addDays(static_cast<qint64>(day) - 1);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> read(const QString& text) {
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
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        msecs += (fraction + QStringLiteral("00")).left(3).toInt();

    if (match.captured(8).isEmpty()) {
        // In range, build the wall-clock time directly; otherwise carry over from midnight.
        const QTime wall(number(4), number(5), number(6), static_cast<int>(msecs % 1000));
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
    const QDateTime utc = QDateTime(*date, QTime(0, 0), Qt::UTC).addMSecs(msecs - offsetSeconds * 1000LL);
    if (!utc.isValid())
        return std::nullopt;
    return utc.toLocalTime();
}

} // namespace DateTimeText
