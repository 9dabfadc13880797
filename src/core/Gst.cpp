/*
 * Works out GST amounts and checks the codes that go with them. Money is split in whole paise,
 * which toPaise() makes from rupees, so that no fraction is lost between the taxable part and the
 * tax. The two field checks return an empty string for valid input and a message otherwise. State
 * lookups share stateNumber(), where 0 means no usable code.
 */
#include "Gst.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Gst {

namespace {

const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// GST state codes 01–38, in order.
const QStringList& stateNames() {
    // The position is the code less one, so "27" finds Maharashtra at index 26. Removing or
    // reordering an entry would shift the names of the codes after it.
    static const QStringList names{
        QStringLiteral("Jammu and Kashmir"),
        QStringLiteral("Himachal Pradesh"),
        QStringLiteral("Punjab"),
        QStringLiteral("Chandigarh"),
        QStringLiteral("Uttarakhand"),
        QStringLiteral("Haryana"),
        QStringLiteral("Delhi"),
        QStringLiteral("Rajasthan"),
        QStringLiteral("Uttar Pradesh"),
        QStringLiteral("Bihar"),
        QStringLiteral("Sikkim"),
        QStringLiteral("Arunachal Pradesh"),
        QStringLiteral("Nagaland"),
        QStringLiteral("Manipur"),
        QStringLiteral("Mizoram"),
        QStringLiteral("Tripura"),
        QStringLiteral("Meghalaya"),
        QStringLiteral("Assam"),
        QStringLiteral("West Bengal"),
        QStringLiteral("Jharkhand"),
        QStringLiteral("Odisha"),
        QStringLiteral("Chhattisgarh"),
        QStringLiteral("Madhya Pradesh"),
        QStringLiteral("Gujarat"),
        QStringLiteral("Daman and Diu"),
        QStringLiteral("Dadra and Nagar Haveli and Daman and Diu"),
        QStringLiteral("Maharashtra"),
        QStringLiteral("Andhra Pradesh (before 2014)"),
        QStringLiteral("Karnataka"),
        QStringLiteral("Goa"),
        QStringLiteral("Lakshadweep"),
        QStringLiteral("Kerala"),
        QStringLiteral("Tamil Nadu"),
        QStringLiteral("Puducherry"),
        QStringLiteral("Andaman and Nicobar Islands"),
        QStringLiteral("Telangana"),
        QStringLiteral("Andhra Pradesh"),
        QStringLiteral("Ladakh"),
    };
    return names;
}

// "00" gives 0 as well, the same answer as for malformed text.
int stateNumber(const QString& code) {
    if (code.size() != 2 || !code.at(0).isDigit() || !code.at(1).isDigit())
        return 0;
    return code.toInt();
}

} // namespace

const QList<double>& slabs() {
    static const QList<double> offered{0, 5, 18, 40};
    return offered;
}

QList<double> slabsShowing(double stored) {
    QList<double> shown = slabs();
    // A negative, infinite or NaN rate leaves the plain slabs. A stored 12 gives 0, 5, 12, 18, 40.
    if (!shown.contains(stored) && std::isfinite(stored) && stored >= 0) {
        shown.append(stored);
        std::sort(shown.begin(), shown.end());
    }
    return shown;
}

QString rateText(double rate) {
    return QString::number(rate, 'g', 6) + QLatin1Char('%');
}

QString hsnError(const QString& text) {
    const QString code = text.trimmed();
    const bool digits = std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
    // all_of is true for an empty text, so it is the length test that refuses a blank field.
    if (code.size() < 4 || code.size() > 8 || !digits)
        return QStringLiteral("Enter the HSN code: 4 to 8 digits");
    return {};
}

qint64 toPaise(double rupees) {
    // A figure already in whole paise can come out of binary arithmetic a hair below its half
    // (1.005 × 100 = 100.4999…); the nudge keeps halves going up.
    const double scaled = rupees * 100.0;
    return static_cast<qint64>(std::llround(scaled + (scaled >= 0 ? 1e-6 : -1e-6)));
}

Split splitInclusive(qint64 valuePaise, double rate) {
    // Written as a negation so that a NaN rate lands here too, along with zero and negative ones:
    // the whole value is then taxable.
    if (!(rate > 0))
        return Split{.taxablePaise = valuePaise, .taxPaise = 0};
    const double taxable = static_cast<double>(valuePaise) * 100.0 / (100.0 + rate);
    const auto taxablePaise = static_cast<qint64>(std::llround(taxable + (taxable >= 0 ? 1e-6 : -1e-6)));
    // The tax is the difference and is not rounded on its own, so the parts add up. At 5 %, 10000
    // paise gives 9523.81, rounded to 9524, and 476 of tax.
    return Split{.taxablePaise = taxablePaise, .taxPaise = valuePaise - taxablePaise};
}

QChar gstinCheckCharacter(const QString& first14) {
    int sum = 0;
    for (qsizetype i = 0; i < 14 && i < first14.size(); ++i) {
        const auto value = static_cast<int>(kAlphabet.indexOf(first14.at(i)));
        if (value < 0)
            return {};
        // Every second character counts double, and the two base-36 digits of each product are
        // added: "Z" (35) in a doubled place makes 70, which adds 1 + 34 = 35.
        const int product = value * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    // The outer remainder turns 36 into 0 when the sum is a multiple of 36, which keeps the index
    // inside the alphabet.
    return kAlphabet.at((36 - sum % 36) % 36);
}

QString gstinError(const QString& text) {
    const QString gstin = text.trimmed().toUpper();
    if (gstin.size() != 15)
        return QStringLiteral("A GSTIN has 15 characters");
    if (!std::all_of(gstin.cbegin(), gstin.cend(), [](QChar c) { return kAlphabet.contains(c); }))
        return QStringLiteral("A GSTIN has only letters and digits");
    const int state = stateNumber(gstin.left(2));
    if (state < 1 || state > 38)
        return QStringLiteral("The GSTIN's state code %1 is not a state (01 to 38)").arg(gstin.left(2));
    // The alphabet test above has to come first: gstinCheckCharacter() gives a null character when
    // it meets one it does not know.
    if (gstinCheckCharacter(gstin.left(14)) != gstin.at(14))
        return QStringLiteral("This GSTIN's last character does not match: check it for a typing mistake");
    return {};
}

QString stateCodeOf(const QString& gstin) {
    const QString code = gstin.trimmed().left(2);
    // Any two digits except "00" pass, even "99"; whether the code names a state is settled by
    // stateName().
    return stateNumber(code) > 0 ? code : QString();
}

QString stateName(const QString& code) {
    const int number = stateNumber(code);
    return number >= 1 && number <= stateNames().size() ? stateNames().at(number - 1) : QString();
}

} // namespace Gst
