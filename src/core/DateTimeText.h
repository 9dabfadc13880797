#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

// The single writer and reader of stored date-time texts.
namespace DateTimeText {

// Local time without a zone suffix: YYYY-MM-DDTHH:MM:SS.mmm. These texts sort in time order.
QString write(const QDateTime& moment);

// Reads ISO-8601: a date (YYYY-MM-DD or eight digits), optionally followed by "T" or a space and a
// time with optional seconds and fraction (any number of digits; milliseconds are kept), and an
// optional zone ("Z" or +hh:mm), converted to local time. Out-of-range parts carry over the way a
// calendar constructor does (2025-02-29 is 1 March). Anything else gives std::nullopt.
std::optional<QDateTime> read(const QString& text);
// The same for UTF-8 text, as a store row holds it; the stored form is read without a conversion.
std::optional<QDateTime> readUtf8(std::string_view text);

// Builds a local date from year, month and day, carrying out-of-range months and days over
// (month 13 is January of the next year, day 0 the last day of the month before).
std::optional<QDate> carriedDate(int year, int month, int day);

} // namespace DateTimeText
