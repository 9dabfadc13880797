/*
 * Builds khata statements from made-up customers and ledger entries, then reads the finished PDF
 * back as text and checks it. The helpers supply a fixed shop, customer, time and a list of any
 * length, so each expected string can be worked out by hand. One test checks the printed values,
 * another the one-page limit with none, a few and many entries, and the last one the file name
 * alone. Nothing is kept between tests; each builds its own document.
 */
#include "services/documents/KhataStatementDocument.h"
#include "support/PdfReader.h"

#include <QRegularExpression>
#include <QtTest>

// A customer's khata statement, read back with poppler.

namespace {

QByteArray statement(const CustomerModel& customer, const QList<LedgerEntryModel>& entries,
                     const QDateTime& at, const ShopDetails& shop) {
    return KhataStatementDocument(customer, entries, at, shop)
        .build(KhataStatementDocument::documentName(customer, at));
}

// Given in local time, because the statement is expected to print 04:40 PM whatever time zone the
// machine runs in.
const QDateTime kMadeAt(QDate(2025, 3, 14), QTime(16, 40), Qt::LocalTime);

ShopDetails shop() {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals");
    details.address = QStringLiteral("12, MG Road, Bengaluru 560001");
    details.phone = QStringLiteral("9876543210");
    return details;
}

// The half rupee in the balance shows that amounts are printed with two decimals: 1250.5 becomes
// 1250.50.
CustomerModel customer() {
    CustomerModel party;
    party.name = QStringLiteral("Meera Iyer");
    party.phone = QStringLiteral("9800011111");
    party.outstandingBalance = 1250.5;
    party.creditLimit = 5000;
    return party;
}

// `count` entries, newest first, one day apart: credit sales, every third one a payment.
QList<LedgerEntryModel> entries(int count) {
    QList<LedgerEntryModel> list;
    for (int i = 0; i < count; ++i) {
        LedgerEntryModel entry;
        // Entries 2, 5, 8 and so on are payments, so entry 0 is a sale in any list that is not
        // empty, and entries(3) holds two sales and one payment.
        const bool payment = i % 3 == 2;
        entry.partyType = QStringLiteral("customer");
        entry.partyName = QStringLiteral("Meera Iyer");
        entry.transactionType = payment ? QStringLiteral("credit") : QStringLiteral("debit");
        entry.referenceType = payment ? QStringLiteral("payment_in") : QStringLiteral("sale");
        entry.amount = 100 + i;
        // Sales carry a numbered note, such as Bill #0004 for i = 4. Payments carry none, so that
        // their row has to fall back to the reference type.
        entry.notes =
            payment ? std::nullopt
                    : std::optional<QString>(QStringLiteral("Bill #%1").arg(i, 4, 10, QLatin1Char('0')));
        // The balance falls by one per entry and is not the running sum of the amounts; it only
        // gives each row a value of its own to look for.
        entry.balanceAfter = 1250.5 - i;
        entry.createdAt = kMadeAt.addDays(-i);
        list.append(entry);
    }
    return list;
}

bool hasLine(const QString& text, const QString& pattern) {
    // The pattern may match anywhere in the text. With the multiline option ^ and $ stand for line
    // ends, but \s+ can still run over a line break.
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

} // namespace

class TestKhataStatement : public QObject {
    Q_OBJECT

private slots:
    void duesAndEntries();
    void onePageHoldsTheNewestEntries_data();
    void onePageHoldsTheNewestEntries();
    void documentName();
};

void TestKhataStatement::duesAndEntries() {
    const PdfReader pdf(statement(customer(), entries(3), kMadeAt, shop()));
    QCOMPARE(pdf.pageCount(), 1);
    // A5 in whole points: 148 x 210 mm is about 419.5 x 595.3 points.
    QCOMPARE(pdf.pageSize(1), QSizeF(420, 595));
    const QString text = pdf.text();
    for (const QString& expected :
         {QStringLiteral("Sri Sai Medicals"), QStringLiteral("KHATA STATEMENT"),
          QStringLiteral("Credit Limit: INR 5000.00"), QStringLiteral("Phone: 9800011111"),
          QStringLiteral("Recent Khata Entries")})
        QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY(hasLine(text, QStringLiteral("Customer: Meera Iyer\\s+Date: 14 Mar 2025, 04:40 PM")));
    QVERIFY(hasLine(text, QStringLiteral("Outstanding Dues: INR 1250.50")));
    QVERIFY(hasLine(text, QStringLiteral("Date\\s+Details\\s+Debit\\s+Credit\\s+Balance")));
    // A sale raises the dues (debit), a payment lowers them (credit); without notes, the kind of entry.
    QVERIFY2(hasLine(text, QStringLiteral("14 Mar 2025\\s+Bill #0000\\s+100.00\\s+1250.50")),
             qPrintable(text));
    // This is entry 2: two days before 14 March, amount 100 + 2, balance 1250.5 - 2, and
    // payment_in in place of the missing note.
    QVERIFY(hasLine(text, QStringLiteral("12 Mar 2025\\s+payment_in\\s+102.00\\s+1248.50")));
    QVERIFY(!text.contains(QStringLiteral("earlier entries")));
    QCOMPARE(pdf.layoutFaults(24), QStringList());
}

void TestKhataStatement::onePageHoldsTheNewestEntries_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("a few") << 5;
    // 200 entries are meant to be far more than one page can take, which forces the line that
    // counts the rest.
    QTest::newRow("many") << 200;
}

void TestKhataStatement::onePageHoldsTheNewestEntries() {
    QFETCH(int, count);
    const PdfReader pdf(statement(customer(), entries(count), kMadeAt, shop()));
    QCOMPARE(pdf.pageCount(), 1);
    QCOMPARE(pdf.layoutFaults(24), QStringList());
    const QString text = pdf.text();
    QVERIFY(text.contains(QStringLiteral("Kindly clear the outstanding dues at the earliest. Thank you!")));
    // Without entries there is no bill number to look for, so the row checks below are left out.
    if (count == 0) {
        QVERIFY(text.contains(QStringLiteral("No past credit transactions found.")));
        return;
    }
    // The newest entry is always there; what does not fit is counted, never cut off silently.
    QVERIFY(text.contains(QStringLiteral("Bill #0000")));
    // The group captures the number of entries left out, which the count of shown rows is checked
    // against below.
    const QRegularExpressionMatch more =
        QRegularExpression(QStringLiteral("\\.\\.\\. and (\\d+) earlier entries")).match(text);
    // Five entries must all fit: no line about earlier ones, and the oldest, Bill #0004, is
    // printed.
    if (count == 5) {
        QVERIFY(!more.hasMatch());
        QVERIFY(text.contains(QStringLiteral("Bill #0004")));
        return;
    }
    QVERIFY(more.hasMatch());
    const int omitted = more.captured(1).toInt();
    QVERIFY(omitted > 0 && omitted < count);
    const int shown = count - omitted;
    // Counting back from 14 March 2025, 200 daily entries cover 14 days of March, 28 of February,
    // 31 of January and 127 days of 2024. These four searches therefore find every possible row
    // date. A list of more than 439 entries would reach into 2023 and need another search.
    QCOMPARE(text.count(QStringLiteral(" Mar 2025")) + text.count(QStringLiteral(" Feb 2025")) +
                 text.count(QStringLiteral(" Jan 2025")) + text.count(QStringLiteral(" 2024")) - 1,
             shown); // every shown row has its date; the heading's date counts once
}

void TestKhataStatement::documentName() {
    // The slash cannot stay in a file name, so it is expected to turn into an underscore; the date
    // is that of the statement.
    CustomerModel party = customer();
    party.name = QStringLiteral("Meera/Iyer");
    QCOMPARE(KhataStatementDocument::documentName(party, kMadeAt),
             QStringLiteral("Khata_Statement_Meera_Iyer_2025-03-14.pdf"));
}

QTEST_MAIN(TestKhataStatement)
#include "tst_khatastatement.moc"
