#pragma once

#include <QList>
#include <QString>

// Goods and Services Tax as a pharmacy in India charges it: the rate slabs in force, HSN codes,
// GSTINs and their states, and taking the tax out of a price that includes it.
namespace Gst {

// The rate a new medicine or batch starts with: medicines have been taxed at 5 % since
// 22 September 2025.
inline constexpr double kDefaultRate = 5;
// What a stored row without a rate reads as: the store's column default, which was the rate of
// medicines when those columns were made. Never offered for a new line.
inline constexpr double kUnrecordedRate = 12;
// The HSN heading of packaged medicines, for a medicine nobody has classified.
inline const QString kDefaultHsn = QStringLiteral("3004");

// The slabs offered for a new line: 0, 5, 18 and 40 (12 and 28 were abolished).
const QList<double>& slabs();
// The slabs a selector shows for a stored rate: the slabs, plus that rate in order when it is an
// old one (a stored 12 % stays readable, never offered anew).
QList<double> slabsShowing(double stored);
// "12%", "5%", "2.5%".
QString rateText(double rate);

// "" when the text is an HSN code (4 to 8 digits), else the message shown under the field.
QString hsnError(const QString& text);

// A value that includes tax at `rate` %, in paise, split so taxable + tax is the value exactly:
// taxable = value × 100 / (100 + rate), rounded to the paisa (halves up), tax the rest.
struct Split {
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0;
};
Split splitInclusive(qint64 valuePaise, double rate);

// Rupees to whole paise, halves away from zero (a figure already in paise plus float noise stays put).
qint64 toPaise(double rupees);
inline double fromPaise(qint64 paise) {
    return static_cast<double>(paise) / 100.0;
}

// GSTINs: 15 characters, a state code 01–38, the PAN, an entity digit, "Z" and a check character.
// "" when valid, else the message shown under the field.
QString gstinError(const QString& text);
// The check character the published algorithm gives for the first 14 characters.
QChar gstinCheckCharacter(const QString& first14);
// The two-digit state code of a GSTIN ("" when it has none).
QString stateCodeOf(const QString& gstin);
// The state's name for a two-digit code ("" when unknown).
QString stateName(const QString& code);

} // namespace Gst
