// GST facts the bills rest on: the GSTIN check, state codes, HSN codes, the slabs offered, taking
// tax out of a price that includes it, and a total in words.
#include "core/Formatters.h"
#include "core/Gst.h"

#include <QTest>

class TestGst : public QObject {
    Q_OBJECT

private slots:
    // Valid numbers were checked by hand with the published check-character algorithm (27AAPFU0939F1ZV
    // is the example GSTIN of the portal's own documents).
    void gstin_data() {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("problem"); // a word of the message, "" when valid
        QTest::newRow("Maharashtra, valid") << "27AAPFU0939F1ZV"
                                            << "";
        QTest::newRow("Gujarat, valid") << "24AAACC1206D1ZM"
                                        << "";
        QTest::newRow("Uttar Pradesh, check Z") << "09AAACH7409R1ZZ"
                                                << "";
        QTest::newRow("lower case and spaces are read as typed up") << "  27aapfu0939f1zv "
                                                                    << "";
        QTest::newRow("14 characters") << "27AAPFU0939F1Z"
                                       << "15 characters";
        QTest::newRow("16 characters") << "27AAPFU0939F1ZVX"
                                       << "15 characters";
        QTest::newRow("empty") << ""
                               << "15 characters";
        QTest::newRow("a sign inside") << "27AAPFU0939F-ZV"
                                       << "letters and digits";
        QTest::newRow("state 00") << "00AAPFU0939F1ZV"
                                  << "state code 00";
        QTest::newRow("state 99") << "99AAPFU0939F1ZV"
                                  << "state code 99";
        QTest::newRow("state 39") << "39AAPFU0939F1ZV"
                                  << "state code 39";
        QTest::newRow("wrong check character") << "27AAPFU0939F1ZW"
                                               << "last character";
        QTest::newRow("two characters swapped") << "27AAPFU9039F1ZV"
                                                << "last character";
    }
    void gstin() {
        QFETCH(QString, gstin);
        QFETCH(QString, problem);
        const QString message = Gst::gstinError(gstin);
        if (problem.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.contains(problem), qPrintable(message));
    }

    void states() {
        QCOMPARE(Gst::stateCodeOf(QStringLiteral("27AAPFU0939F1ZV")), QStringLiteral("27"));
        QCOMPARE(Gst::stateName(QStringLiteral("27")), QStringLiteral("Maharashtra"));
        QCOMPARE(Gst::stateName(QStringLiteral("29")), QStringLiteral("Karnataka"));
        QCOMPARE(Gst::stateName(QStringLiteral("01")), QStringLiteral("Jammu and Kashmir"));
        QCOMPARE(Gst::stateName(QStringLiteral("38")), QStringLiteral("Ladakh"));
        QCOMPARE(Gst::stateName(QStringLiteral("39")), QString());
        QCOMPARE(Gst::stateCodeOf(QString()), QString());
        QCOMPARE(Gst::stateCodeOf(QStringLiteral("AB")), QString());
    }

    void hsn_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("4 digits") << "3004" << true;
        QTest::newRow("8 digits") << "30049099" << true;
        QTest::newRow("6 digits with spaces around") << " 300490 " << true;
        QTest::newRow("3 digits") << "300" << false;
        QTest::newRow("9 digits") << "300490991" << false;
        QTest::newRow("a letter") << "30O4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void hsn() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(Gst::hsnError(code).isEmpty(), valid);
    }

    // Slabs in force since 22 September 2025; a stored old rate is shown as it is, not offered.
    void slabs() {
        QCOMPARE(Gst::slabs(), (QList<double>{0, 5, 18, 40}));
        QCOMPARE(Gst::kDefaultRate, 5.0);
        QCOMPARE(Gst::slabsShowing(12), (QList<double>{0, 5, 12, 18, 40}));
        QCOMPARE(Gst::slabsShowing(28), (QList<double>{0, 5, 18, 28, 40}));
        QCOMPARE(Gst::slabsShowing(18), Gst::slabs());
        QCOMPARE(Gst::rateText(5), QStringLiteral("5%"));
        QCOMPARE(Gst::rateText(2.5), QStringLiteral("2.5%"));
    }

    // taxable = value × 100 / (100 + rate) to the paisa, tax the rest.
    void splitInclusive_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("taxable");
        QTest::newRow("105.00 at 5 %") << qint64(10500) << 5.0 << qint64(10000);
        QTest::newRow("236.00 at 18 %") << qint64(23600) << 18.0 << qint64(20000);
        QTest::newRow("100.80 at a stored 12 %") << qint64(10080) << 12.0 << qint64(9000);
        QTest::newRow("46.67 at 5 %: 44.4476 rounds to 44.45") << qint64(4667) << 5.0 << qint64(4445);
        QTest::newRow("140.00 at 40 %") << qint64(14000) << 40.0 << qint64(10000);
        QTest::newRow("exempt") << qint64(5730) << 0.0 << qint64(5730);
        QTest::newRow("0.01 at 5 %") << qint64(1) << 5.0 << qint64(1);
    }
    void splitInclusive() {
        QFETCH(qint64, value);
        QFETCH(double, rate);
        QFETCH(qint64, taxable);
        const Gst::Split split = Gst::splitInclusive(value, rate);
        QCOMPARE(split.taxablePaise, taxable);
        QCOMPARE(split.taxablePaise + split.taxPaise, value);
    }

    void toPaise() {
        QCOMPARE(Gst::toPaise(1.005), qint64(101)); // held a hair below the half
        QCOMPARE(Gst::toPaise(46.666666), qint64(4667));
        QCOMPARE(Gst::toPaise(-0.255), qint64(-26));
        QCOMPARE(Gst::toPaise(218.0), qint64(21800));
    }

    void words_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << "Rupees Zero Only";
        QTest::newRow("paise only") << 0.5 << "Rupees Zero and Fifty Paise Only";
        QTest::newRow("ten") << 10.0 << "Rupees Ten Only";
        QTest::newRow("teens") << 19.0 << "Rupees Nineteen Only";
        QTest::newRow("hundreds") << 218.0 << "Rupees Two Hundred Eighteen Only";
        QTest::newRow("thousand and paise")
            << 1250.75 << "Rupees One Thousand Two Hundred Fifty and Seventy Five Paise Only";
        QTest::newRow("lakh") << 125000.5 << "Rupees One Lakh Twenty Five Thousand and Fifty Paise Only";
        QTest::newRow("crore")
            << 123456789.0
            << "Rupees Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine Only";
        QTest::newRow("hundreds of crores") << 1500000000.0 << "Rupees One Hundred Fifty Crore Only";
        QTest::newRow("round thousand") << 100000.0 << "Rupees One Lakh Only";
    }
    void words() {
        QFETCH(double, amount);
        QTEST(Formatters::rupeesInWords(amount), "words");
    }
};

QTEST_APPLESS_MAIN(TestGst)
#include "tst_gst.moc"
