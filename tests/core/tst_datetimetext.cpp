#include "core/DateTimeText.h"

#include <QtTest>

class TestDateTimeText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void write_data();
    void write();
    void read_data();
    void read();
    void roundTrip_data();
    void roundTrip();
    void textsSortInTimeOrder();
};

static QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

void TestDateTimeText::initTestCase() {
    // The zone conversions below are written for the shop's zone, which CTest pins.
    QCOMPARE(QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime).offsetFromUtc(), 5 * 3600 + 1800);
}

void TestDateTimeText::write_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");

    QTest::newRow("with milliseconds") << local(2025, 3, 14, 9, 5, 7, 250) << "2025-03-14T09:05:07.250";
    QTest::newRow("midnight") << local(2025, 1, 1) << "2025-01-01T00:00:00.000";
    QTest::newRow("afternoon, 24-hour") << local(2025, 12, 31, 23, 59, 59, 999) << "2025-12-31T23:59:59.999";
    QTest::newRow("utc moment written as local time")
        << QDateTime(QDate(2025, 3, 14), QTime(4, 30), Qt::UTC) << "2025-03-14T10:00:00.000";
    QTest::newRow("offset moment written as local time")
        << QDateTime(QDate(2025, 3, 13), QTime(23, 0), Qt::OffsetFromUTC, -3600) << "2025-03-14T05:30:00.000";
}

void TestDateTimeText::write() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(DateTimeText::write(moment), text);
}

void TestDateTimeText::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment"); // invalid: the text is not a date-time

    QTest::newRow("our own form") << "2025-03-14T09:05:07.250" << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("with microseconds") << "2025-03-14T09:05:07.250431" << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("one fraction digit") << "2025-03-14T09:05:07.5" << local(2025, 3, 14, 9, 5, 7, 500);
    QTest::newRow("without fraction") << "2025-03-14T09:05:07" << local(2025, 3, 14, 9, 5, 7);
    QTest::newRow("without seconds") << "2025-03-14T09:05" << local(2025, 3, 14, 9, 5);
    QTest::newRow("space for T") << "2025-03-14 09:05:07.250" << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("date only") << "2025-03-14" << local(2025, 3, 14);
    QTest::newRow("eight digits") << "20250314" << local(2025, 3, 14);
    QTest::newRow("eight digits with a compact time") << "20250314T090507" << local(2025, 3, 14, 9, 5, 7);
    QTest::newRow("surrounding spaces") << "  2025-03-14T09:05:07.250 " << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("Z to local") << "2025-03-14T04:30:00Z" << local(2025, 3, 14, 10, 0);
    QTest::newRow("shop's own offset") << "2025-03-14T09:05:07.250+05:30" << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("negative offset across midnight")
        << "2025-03-13T22:00:00-02:00" << local(2025, 3, 14, 5, 30);
    QTest::newRow("compact offset") << "2025-03-14T10:00:00+0000" << local(2025, 3, 14, 15, 30);
    QTest::newRow("day carried over") << "2025-02-29T10:00:00" << local(2025, 3, 1, 10, 0);
    QTest::newRow("hour 24 carried over") << "2025-03-14T24:00:00" << local(2025, 3, 15);

    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("words") << "yesterday" << QDateTime();
    QTest::newRow("one-digit month") << "2025-3-14" << QDateTime();
    QTest::newRow("day first") << "14-03-2025" << QDateTime();
    QTest::newRow("slashes") << "2025/03/14" << QDateTime();
    QTest::newRow("T without a time") << "2025-03-14T" << QDateTime();
    QTest::newRow("rubbish after the zone") << "2025-03-14T10:00:00Zjunk" << QDateTime();
    QTest::newRow("lone short number") << "0325" << QDateTime();
    QTest::newRow("seven digits") << "2025031" << QDateTime();
    QTest::newRow("stored form with a non-ASCII digit")
        << QString::fromUtf8("2025-03-14T09:05:07.2\u0665\u0660") << QDateTime();
    QTest::newRow("stored form, month 13") << "2025-13-14T09:05:07.250" << local(2026, 1, 14, 9, 5, 7, 250);
}

void TestDateTimeText::read() {
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);

    const auto result = DateTimeText::read(text);
    // Store rows are read from their UTF-8 bytes; that reading must agree on every text.
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(
        DateTimeText::readUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
        result);
    if (!moment.isValid()) {
        QVERIFY2(!result.has_value(), qPrintable(result ? result->toString(Qt::ISODateWithMs) : QString()));
        return;
    }
    QVERIFY(result.has_value());
    // Local wall-clock time, not merely the same instant in another zone.
    QCOMPARE(result->timeSpec(), Qt::LocalTime);
    QCOMPARE(result->date(), moment.date());
    QCOMPARE(result->time(), moment.time());
}

void TestDateTimeText::roundTrip_data() {
    QTest::addColumn<QDateTime>("moment");

    QTest::newRow("counter sale") << local(2025, 3, 14, 9, 5, 7, 250);
    QTest::newRow("last millisecond of a year") << local(2024, 12, 31, 23, 59, 59, 999);
    QTest::newRow("leap day") << local(2024, 2, 29, 12, 0, 0, 1);
    QTest::newRow("from utc") << QDateTime(QDate(2025, 6, 1), QTime(20, 45, 3, 17), Qt::UTC);
}

void TestDateTimeText::roundTrip() {
    QFETCH(QDateTime, moment);

    const QString text = DateTimeText::write(moment);
    const auto back = DateTimeText::read(text);
    QVERIFY(back.has_value());
    QCOMPARE(back->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
    QCOMPARE(back->timeSpec(), Qt::LocalTime);
    QCOMPARE(DateTimeText::write(*back), text);
}

void TestDateTimeText::textsSortInTimeOrder() {
    // Range filters compare the stored texts, so text order must be time order.
    const QList<QDateTime> moments = {local(2024, 12, 31, 23, 59, 59, 999),
                                      local(2025, 1, 1),
                                      local(2025, 1, 1, 9, 0),
                                      local(2025, 1, 1, 10, 0),
                                      local(2025, 1, 1, 10, 0, 0, 1),
                                      local(2025, 10, 2)};
    for (qsizetype i = 1; i < moments.size(); ++i)
        QVERIFY2(DateTimeText::write(moments[i - 1]) < DateTimeText::write(moments[i]),
                 qPrintable(DateTimeText::write(moments[i])));
}

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
