#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The single place that turns amounts and moments into display text and reads batch expiry texts.
// The expiry rules read the current time from Clock, so tests can pin it.
namespace Formatters {

QString currency(double amount);
// An amount as a tax invoice writes it, in Indian numbering (thousand, lakh, crore):
// "Rupees One Lakh Twenty Five Thousand and Fifty Paise Only"; no paise: "Rupees Ten Only".
QString rupeesInWords(double amount);
// Stock as whole packs, with an opened pack's tablets after them: "5", or "5 + 3 tabs".
QString stock(qint64 packs, qint64 looseTablets);
QString date(const QDateTime& moment);
QString time(const QDateTime& moment);
QString dateTime(const std::optional<QDateTime>& moment);

// 23:59:59 local time of the last saleable day, or none when the text is no accepted expiry form.
// Reading is lenient, as a calendar constructor is ("13/2027" carries over into 2028), so stored
// texts keep reading as they always have.
std::optional<QDateTime> parseExpiryDate(const QString& text);
// True when the text is an accepted expiry form naming a real month (and day, when it has one):
// what may enter the store, typed, read from a photo or restored.
bool isRealExpiry(const QString& text);
// Whole calendar days from today to the expiry day; 999 when the text cannot be read.
int daysUntilExpiry(const QString& text);
bool isExpired(const QString& text);
// Both figures above for one text against a moment given as its local date and time of day,
// reading the text once: for callers that judge many batches in one pass with one "now".
struct ExpiryStatus {
    int daysLeft = 999;
    bool expired = false;
};
ExpiryStatus expiryStatus(QStringView text, const QDate& today, const QTime& timeOfDay);
// "MM/yy", or the trimmed text itself when it cannot be read.
QString formatExpiry(const QString& text);

} // namespace Formatters
