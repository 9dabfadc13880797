#include "core/Clock.h"
#include "core/Counted.h"
#include "core/Formatters.h"

#include <QLocale>
#include <QtTest>

// Today for every expiry rule below, unless a test pins another moment.
static const QDateTime kToday(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime);

class TestFormatters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void expiryRules_data();
    void expiryRules();
    void realExpiries_data();
    void realExpiries();
    void expiryDayBoundary_data();
    void expiryDayBoundary();

    void currency_data();
    void currency();
    void moments_data();
    void moments();
    void absentDateTimeIsDash();
    void countedTexts_data();
    void countedTexts();
};

void TestFormatters::initTestCase() {
    // A machine set to another language must still get English months, AM/PM and ₹1,234.50.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFormatters::init() {
    Clock::setNowForTesting(kToday);
}

void TestFormatters::cleanupTestCase() {
    Clock::setNowForTesting(std::nullopt);
    QLocale::setDefault(QLocale::c());
}

// A readable expiry: `day` is the last saleable day (23:59:59 local).
static void addExpiry(const char* input, QDate day, int days, bool expired, const char* shown) {
    QTest::newRow(input) << QString::fromUtf8(input) << day << days << expired << QString::fromUtf8(shown);
}

// An expiry that cannot be read: never expired, 999 days, shown as typed (trimmed).
static void addUnreadable(const char* label, const char* input, const char* shown) {
    QTest::newRow(label) << QString::fromUtf8(input) << QDate() << 999 << false << QString::fromUtf8(shown);
}

void TestFormatters::expiryRules_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QDate>("day"); // invalid: the text is no expiry
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QString>("shown");

    // The worked examples, today 14 March 2025 10:00.
    addExpiry("03/25", QDate(2025, 3, 31), 17, false, "03/25");
    addExpiry("3/2025", QDate(2025, 3, 31), 17, false, "03/25");
    addExpiry("2025-03", QDate(2025, 3, 31), 17, false, "03/25");
    addExpiry("2025/3/14", QDate(2025, 3, 14), 0, false, "03/25");
    addExpiry("14-03-2025", QDate(2025, 3, 14), 0, false, "03/25");
    addExpiry("02/25", QDate(2025, 2, 28), -14, true, "02/25");
    addExpiry("04/25", QDate(2025, 4, 30), 47, false, "04/25");
    addExpiry("06/25", QDate(2025, 6, 30), 108, false, "06/25");
    addExpiry("12/99", QDate(2099, 12, 31), 27320, false, "12/99");
    addExpiry("13/25", QDate(2026, 1, 31), 323, false, "01/26");
    addExpiry("00/25", QDate(2024, 12, 31), -73, true, "12/24");
    addExpiry("2025-02-29", QDate(2025, 3, 1), -13, true, "03/25");
    addExpiry("20250314", QDate(2025, 3, 14), 0, false, "03/25");
    addUnreadable("letters", "Mar 2026", "Mar 2026");
    addUnreadable("lone number", "0325", "0325");

    // Further shapes of the same rules.
    addExpiry("2026/3/5", QDate(2026, 3, 5), 356, false, "03/26");
    addExpiry("5/3/2026", QDate(2026, 3, 5), 356, false, "03/26");
    addExpiry("31/04/2026", QDate(2026, 5, 1), 413, false, "05/26");
    addExpiry("2026.03", QDate(2026, 3, 31), 382, false, "03/26");
    addExpiry("03.2026", QDate(2026, 3, 31), 382, false, "03/26");
    addExpiry("2026-03/15", QDate(2026, 3, 15), 366, false, "03/26");
    addExpiry("15.03-2026", QDate(2026, 3, 15), 366, false, "03/26");
    addExpiry("3.26", QDate(2026, 3, 31), 382, false, "03/26");
    addExpiry("  03/26  ", QDate(2026, 3, 31), 382, false, "03/26");
    addExpiry("2026-03-15T10:00:00", QDate(2026, 3, 15), 366, false, "03/26");
    addExpiry("2025-03-13T10:00:00.000", QDate(2025, 3, 13), -1, true, "03/25");
    addUnreadable("two-digit year with a day", "15/03/26", "15/03/26");
    addUnreadable("empty", "", "");
    addUnreadable("spaces only", "   ", "");
    addUnreadable("unreadable text is trimmed", "  soon  ", "soon");
    addUnreadable("spaces inside", "03 / 26", "03 / 26");
    addUnreadable("trailing text", "03/26 exp", "03/26 exp");
    addUnreadable("three parts, short year first", "26/03/15", "26/03/15");
    addUnreadable("five-digit year", "03/20260", "03/20260");
    addUnreadable("date-time with rubbish after it", "2026-03-15T10:00:00x", "2026-03-15T10:00:00x");
}

void TestFormatters::expiryRules() {
    QFETCH(QString, input);
    QFETCH(QDate, day);
    QFETCH(int, days);
    QFETCH(bool, expired);
    QFETCH(QString, shown);

    const auto parsed = Formatters::parseExpiryDate(input);
    if (day.isValid()) {
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->date(), day);
        QCOMPARE(parsed->time(), QTime(23, 59, 59));
    } else {
        QVERIFY(!parsed.has_value());
    }
    QCOMPARE(Formatters::daysUntilExpiry(input), days);
    QCOMPARE(Formatters::isExpired(input), expired);
    QCOMPARE(Formatters::formatExpiry(input), shown);
}

// What may enter the store: an accepted form naming a real month (and day); the lenient reading
// carries "13/2027" into 2028, which must never be stored.
void TestFormatters::realExpiries_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("real");
    const auto row = [](const char* input, bool real) {
        QTest::newRow(input) << QString::fromUtf8(input) << real;
    };
    row("12/27", true);
    row("1/27", true);
    row(" 12/2027 ", true);
    row("2027-06", true);
    row("2028-02-29", true);
    row("29-02-2028", true);
    row("13/2027", false);
    row("00/27", false);
    row("12/027", false);
    row("2027-13", false);
    row("2027-02-29", false);
    row("31-04-2027", false);
    row("2027-04-00", false);
    row("soon", false);
    row("", false);
}

void TestFormatters::realExpiries() {
    QFETCH(QString, input);
    QFETCH(bool, real);
    QCOMPARE(Formatters::isRealExpiry(input), real);
}

void TestFormatters::expiryDayBoundary_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("expired");

    const auto at = [](int y, int m, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::LocalTime);
    };
    // Saleable for the whole expiry day, and the whole month for month-only expiries.
    QTest::newRow("day, first second") << at(2025, 3, 14, 0, 0, 0) << "14-03-2025" << 0 << false;
    QTest::newRow("day, last second") << at(2025, 3, 14, 23, 59, 59) << "14-03-2025" << 0 << false;
    QTest::newRow("day, next midnight") << at(2025, 3, 15, 0, 0, 0) << "14-03-2025" << -1 << true;
    QTest::newRow("month, last second") << at(2025, 3, 31, 23, 59, 59) << "03/25" << 0 << false;
    QTest::newRow("month, next midnight") << at(2025, 4, 1, 0, 0, 0) << "03/25" << -1 << true;
    QTest::newRow("late evening before") << at(2025, 3, 13, 23, 30, 0) << "14-03-2025" << 1 << false;
}

void TestFormatters::expiryDayBoundary() {
    QFETCH(QDateTime, now);
    QFETCH(QString, input);
    QFETCH(int, days);
    QFETCH(bool, expired);

    Clock::setNowForTesting(now);
    QCOMPARE(Formatters::daysUntilExpiry(input), days);
    QCOMPARE(Formatters::isExpired(input), expired);
}

void TestFormatters::currency_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "₹0.00";
    QTest::newRow("negative zero") << -0.0 << "₹0.00";
    QTest::newRow("negative") << -50.0 << "-₹50.00";
    QTest::newRow("one decimal") << 1234.5 << "₹1,234.50";
    QTest::newRow("millions, cut to two decimals") << 1234567.891 << "₹1,234,567.89";
    QTest::newRow("three digits, no comma") << 999.0 << "₹999.00";
    QTest::newRow("groups of three, not lakhs") << 100000.0 << "₹100,000.00";
    QTest::newRow("half a paisa held below") << 2.675 << "₹2.67";
    QTest::newRow("half a paisa rounds up") << 0.125 << "₹0.13";
    QTest::newRow("carry into the whole part") << 0.995 << "₹1.00";
    QTest::newRow("carry into a new group") << 999.999 << "₹1,000.00";
    QTest::newRow("negative carry") << -0.999 << "-₹1.00";
    QTest::newRow("small negative") << -0.25 << "-₹0.25";
    QTest::newRow("beyond 64-bit integers") << 1e20 << "₹100,000,000,000,000,000,000.00";
}

void TestFormatters::currency() {
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(Formatters::currency(amount), text);
}

void TestFormatters::moments_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateTime");

    const auto at = [](QDate day, int h, int m) { return QDateTime(day, QTime(h, m), Qt::LocalTime); };
    QTest::newRow("morning") << at(QDate(2025, 3, 14), 9, 5) << "14 Mar 2025"
                             << "09:05 AM"
                             << "14 Mar 2025, 09:05 AM";
    QTest::newRow("just after midnight") << at(QDate(2025, 1, 1), 0, 15) << "01 Jan 2025"
                                         << "12:15 AM"
                                         << "01 Jan 2025, 12:15 AM";
    QTest::newRow("just after noon") << at(QDate(2025, 12, 31), 12, 30) << "31 Dec 2025"
                                     << "12:30 PM"
                                     << "31 Dec 2025, 12:30 PM";
    QTest::newRow("evening") << at(QDate(2024, 9, 5), 23, 59) << "05 Sep 2024"
                             << "11:59 PM"
                             << "05 Sep 2024, 11:59 PM";
}

void TestFormatters::moments() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);

    QCOMPARE(Formatters::date(moment), date);
    QCOMPARE(Formatters::time(moment), time);
    QCOMPARE(Formatters::dateTime(moment), dateTime);
}

void TestFormatters::absentDateTimeIsDash() {
    QCOMPARE(Formatters::dateTime(std::nullopt), QStringLiteral("-"));
}

void TestFormatters::countedTexts_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << QStringLiteral("0 items");
    QTest::newRow("one") << qint64(1) << QStringLiteral("1 item");
    QTest::newRow("two") << qint64(2) << QStringLiteral("2 items");
    QTest::newRow("eleven") << qint64(11) << QStringLiteral("11 items");
}

void TestFormatters::countedTexts() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(counted(count, QStringLiteral("item"), QStringLiteral("items")), text);
}

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
