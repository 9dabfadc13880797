// The pricing of a bill: prices include GST, the bill discount is shared over the lines, tax is taken
// out of each line after both discounts, the payable is rounded to the rupee. Every figure below was
// worked by hand.
#include "providers/BillPricing.h"

#include <QTest>

namespace {

using Lines = QList<BillPricing::Line>;
// Per line "value/taxable/tax" in paise.
using Figures = QStringList;

QString figuresOf(const BillPricing::PricedLine& line) {
    return QStringLiteral("%1/%2/%3").arg(line.valuePaise).arg(line.taxablePaise).arg(line.taxPaise);
}

} // namespace

class TestBillPricing : public QObject {
    Q_OBJECT

private slots:
    void bills_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<double>("billDiscount");
        QTest::addColumn<bool>("noTax");
        QTest::addColumn<Figures>("figures");
        QTest::addColumn<qint64>("billDiscountPaise");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("grandTotal");

        // ₹105 at 5 %: ₹100 taxable, ₹5 tax.
        QTest::newRow("5 %, MRP inclusive")
            << Lines{{105.00, 1, 0, 5}} << 0.0 << false << Figures{"10500/10000/500"} << qint64(0)
            << qint64(500) << qint64(10500);
        // 2 × ₹118 at 18 %: 236 × 100 / 118 = 200.
        QTest::newRow("18 %, two packs")
            << Lines{{118.00, 2, 0, 18}} << 0.0 << false << Figures{"23600/20000/3600"} << qint64(0)
            << qint64(3600) << qint64(23600);
        // Exempt: ₹57.30 all taxable, rounds down to ₹57.
        QTest::newRow("exempt, rounds down")
            << Lines{{57.30, 1, 0, 0}} << 0.0 << false << Figures{"5730/5730/0"} << qint64(0) << qint64(0)
            << qint64(5700);
        // A stored 12 % line with 10 % off: 112 − 11.20 = 100.80; 100.80 × 100 / 112 = 90.00; pays 101.
        QTest::newRow("stored 12 %, line discount")
            << Lines{{112.00, 1, 10, 12}} << 0.0 << false << Figures{"10080/9000/1080"} << qint64(0)
            << qint64(1080) << qint64(10100);
        // 7 loose tablets of a ₹100 strip of 15: 7 × 6.6667 = 46.67; 46.67 × 100 / 105 = 44.4476.
        QTest::newRow("loose tablets")
            << Lines{{100.0 / 15, 7, 0, 5}} << 0.0 << false << Figures{"4667/4445/222"} << qint64(0)
            << qint64(222) << qint64(4700);
        // 10 % off 105 + 59 = 164: 16.40 shared as 10.50 and 5.90; 94.50 → 90 + 4.50, 53.10 → 45 + 8.10.
        QTest::newRow("bill discount shared")
            << Lines{{105.00, 1, 0, 5}, {59.00, 1, 0, 18}} << 10.0 << false
            << Figures{"9450/9000/450", "5310/4500/810"} << qint64(1640) << qint64(1260) << qint64(14800);
        // 3.33 % off 3 × ₹10 is ₹1.00: 0.33 each leaves a paisa, which the first of the largest takes.
        QTest::newRow("shares add up to the discount")
            << Lines{{10.00, 1, 0, 0}, {10.00, 1, 0, 0}, {10.00, 1, 0, 0}} << 3.33 << false
            << Figures{"966/966/0", "967/967/0", "967/967/0"} << qint64(100) << qint64(0) << qint64(2900);
        // A bill of supply: the price is the value, no tax inside it.
        QTest::newRow("composition: no tax")
            << Lines{{105.00, 1, 0, 5}} << 0.0 << true << Figures{"10500/10500/0"} << qint64(0) << qint64(0)
            << qint64(10500);
        // Half a rupee goes up: 12.5 % off ₹100 at 5 % is 87.50 → pays 88; 87.50 × 100 / 105 = 83.33.
        QTest::newRow("half a rupee up")
            << Lines{{100.00, 1, 0, 5}} << 12.5 << false << Figures{"8750/8333/417"} << qint64(1250)
            << qint64(417) << qint64(8800);
        // All off: nothing to pay and no tax.
        QTest::newRow("100 % off") << Lines{{100.00, 1, 0, 12}} << 150.0 << false << Figures{"0/0/0"}
                                   << qint64(10000) << qint64(0) << qint64(0);
    }

    void bills() {
        QFETCH(Lines, lines);
        QFETCH(double, billDiscount);
        QFETCH(bool, noTax);
        QFETCH(Figures, figures);
        const BillPricing::Bill bill = BillPricing::price(lines, billDiscount, noTax);
        Figures got;
        for (const BillPricing::PricedLine& line : bill.lines)
            got << figuresOf(line);
        QCOMPARE(got, figures);
        QTEST(bill.billDiscountPaise, "billDiscountPaise");
        QTEST(bill.taxPaise, "tax");
        QTEST(bill.grandTotalPaise, "grandTotal");

        // The bill is the sum of its lines, to the paisa.
        qint64 gross = 0, lineDiscounts = 0, shares = 0, values = 0, taxes = 0;
        for (const BillPricing::PricedLine& line : bill.lines) {
            QCOMPARE(line.grossPaise - line.lineDiscountPaise - line.billDiscountPaise, line.valuePaise);
            QCOMPARE(line.taxablePaise + line.taxPaise, line.valuePaise);
            gross += line.grossPaise;
            lineDiscounts += line.lineDiscountPaise;
            shares += line.billDiscountPaise;
            values += line.valuePaise;
            taxes += line.taxPaise;
        }
        QCOMPARE(bill.subtotalPaise, gross);
        QCOMPARE(bill.itemDiscountPaise, lineDiscounts);
        QCOMPARE(bill.billDiscountPaise, shares);
        QCOMPARE(bill.valuePaise, values);
        QCOMPARE(bill.taxPaise, taxes);
        QCOMPARE(bill.valuePaise + bill.roundOffPaise(), bill.grandTotalPaise);
        QVERIFY(bill.roundOffPaise() >= -50 && bill.roundOffPaise() <= 50);
    }
};

QTEST_APPLESS_MAIN(TestBillPricing)
#include "tst_bill_pricing.moc"
