// The counter's cart: lines, units, parked carts, customers, every bill amount, and which operations
// announce a change.
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Gst.h"
#include "data/database/DatabaseHelper.h"
#include "providers/PosProvider.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// The text must be one that DateTimeText::read accepts, because the optional result is
// dereferenced without a check.
QDateTime at(const char* text) {
    return *DateTimeText::read(QString::fromLatin1(text));
}

// The id doubles as the name. The pack size is what a strip's rate is divided by to price one
// loose tablet, so tests choose it to get round unit prices.
MedicineModel medicine(const QString& id, int packSize, const QString& unit = QStringLiteral("Strip"),
                       const QString& schedule = QStringLiteral("Normal")) {
    MedicineModel m;
    m.id = id;
    m.name = id;
    m.scheduleType = schedule;
    m.packSize = packSize;
    m.unit = unit;
    return m;
}

// The MRP is set 20 % above the sale rate, so lines built here stay under the price ceiling unless
// a test overwrites it. The stock of 50 matters to tests with large quantities, which either raise
// it or show that it does not limit them.
BatchModel batch(const QString& id, const QString& medicineId, double saleRate, double gstPercent) {
    BatchModel b;
    b.id = id;
    b.medicineId = medicineId;
    b.batchNumber = id.toUpper();
    b.expiryDate = QStringLiteral("12/2027");
    b.mrp = saleRate * 1.2;
    b.saleRate = saleRate;
    b.gstPercent = gstPercent;
    b.stockQuantity = 50;
    return b;
}

// The phone is derived from the first five letters of the name, so Meera gets "98000Meera" and a
// check can tell whose number is on the bill. Doctor and address stay empty unless given, which is
// the case where an account has nothing to fill in.
CustomerModel customer(const QString& name, const QString& doctor = {}, const QString& address = {}) {
    CustomerModel c;
    c.id = name.toLower();
    c.name = name;
    c.phone = QStringLiteral("98000") + name.left(5);
    c.address = address;
    c.doctorName = doctor;
    return c;
}

// The worked bill: 2 strips at 100.00 with a stored 12 % GST and 5 loose tablets of a 15-tablet strip
// at 45.00 with 5 % GST, 10 % off the bill. Prices include the GST.
void fillWorkedExample(PosProvider& pos) {
    const MedicineModel strip = medicine(QStringLiteral("amoxy"), 10);
    const BatchModel stripBatch = batch(QStringLiteral("b-amoxy"), strip.id, 100.00, 12);
    pos.addItem(strip, stripBatch);
    pos.addItem(strip, stripBatch);
    const MedicineModel loose = medicine(QStringLiteral("metfo"), 15, QStringLiteral("Tablet"));
    pos.addItem(loose, batch(QStringLiteral("b-metfo"), loose.id, 45.00, 5), QStringLiteral("Tablet"));
    // The index is the line's position in the cart. Five tablets at 45.00 / 15 = 3.00 each make
    // 15.00.
    pos.updateQuantity(1, 5);
    pos.setOverallDiscount(10);
}

// Gives one line as short text, so a failed comparison shows batch, unit, quantity and price
// together. The two-string arg call fills the first two places in one pass, and the later calls
// fill the lowest place left. A double is written in its shortest form, so 40.00 reads as "40".
QString describe(const CartItem& line) {
    return QStringLiteral("%1 %2 x%3 @%4")
        .arg(line.batch.id, line.unit)
        .arg(line.quantity)
        .arg(line.unitPrice);
}

QStringList describe(const QList<CartItem>& lines) {
    QStringList out;
    for (const CartItem& line : lines)
        out << describe(line);
    return out;
}

} // namespace

class TestPosCart : public QObject {
    Q_OBJECT

private slots:
    // A fixed clock makes bill dates and parking times exact values to compare. It has to be set
    // before a test builds its provider, and cleanup releases it so that no test depends on the
    // time left by another.
    void init() { Clock::setNowForTesting(at("2025-06-15T10:30:00.000")); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Follows one bill through each amount in the order they build on each other: lines, subtotal,
    // discount, tax, raw total, rounding and amount to pay.
    void workedExample() {
        PosProvider pos;
        fillWorkedExample(pos);
        QCOMPARE(pos.items().size(), 2);
        QCOMPARE(pos.items()[0].totalAmount(), 200.00);
        QCOMPARE(pos.items()[1].unitPrice, 3.00);
        QCOMPARE(pos.items()[1].totalAmount(), 15.00);
        // Counts units sold across strips and tablets, 2 + 5, and not the two lines.
        QCOMPARE(pos.totalItemCount(), 7);
        QCOMPARE(pos.subtotal(), 215.00);
        QCOMPARE(pos.itemDiscounts(), 0.0);
        QCOMPARE(pos.overallDiscountAmount(), 21.50);
        // The total discount is the sum of line discounts and the bill discount; with none on the
        // lines it equals 21.50.
        QCOMPARE(pos.totalDiscount(), 21.50);
        // 21.50 shared as 20.00 and 1.50: 180.00 holds 180 − 160.71 = 19.29, 13.50 holds 13.50 − 12.86 =
        // 0.64.
        QCOMPARE(pos.taxAmount(), 19.93);
        QCOMPARE(pos.rawTotal(), 193.50);
        // The round-off is the amount to pay less the raw total: 194.00 − 193.50 = 0.50. A half
        // rupee goes up.
        QCOMPARE(pos.roundOff(), 0.50);
        QCOMPARE(pos.grandTotal(), 194.00);

        pos.setTenderedAmount(500);
        QCOMPARE(pos.changeAmount(), 306.00);
        pos.setTenderedAmount(194);
        QCOMPARE(pos.changeAmount(), 0.0);
        // 180 is 14 short of the bill, yet the change stays at zero and does not turn negative;
        // the shortfall is reported separately by cashRemaining.
        pos.setTenderedAmount(180);
        QCOMPARE(pos.changeAmount(), 0.0);
    }

    // Each row is a single strip, so the raw total is the sale rate less the discount, and the
    // last two columns show the rounding to whole rupees. The GST rate differs between rows but
    // adds nothing to what is paid.
    void rounding_data() {
        QTest::addColumn<double>("saleRate");
        QTest::addColumn<double>("gstPercent");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("rawTotal");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<double>("grandTotal");
        QTest::newRow("10.00 at 5 %: the GST is inside") << 10.00 << 5.0 << 0.0 << 10.00 << 0.0 << 10.00;
        QTest::newRow("99.50 rounds up") << 99.50 << 0.0 << 0.0 << 99.50 << 0.50 << 100.00;
        QTest::newRow("99.49 rounds down") << 99.49 << 0.0 << 0.0 << 99.49 << -0.49 << 99.00;
        // A discount above 100 is held at 100, so the bill comes to zero and not to −50.00.
        QTest::newRow("discount 150 is 100: nothing to pay") << 100.00 << 12.0 << 150.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("12.5 % off 100.00: 87.50 rounds up")
            << 100.00 << 5.0 << 12.5 << 87.50 << 0.50 << 88.00;
        QTest::newRow("discount -5 is 0") << 100.00 << 12.0 << -5.0 << 100.00 << 0.0 << 100.00;
    }

    void rounding() {
        QFETCH(double, saleRate);
        QFETCH(double, gstPercent);
        QFETCH(double, discount);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b"), m.id, saleRate, gstPercent));
        pos.setOverallDiscount(discount);
        // QTEST looks up the expected value in the data column of the given name, so these strings
        // must match the names used in rounding_data.
        QTEST(pos.rawTotal(), "rawTotal");
        QTEST(pos.roundOff(), "roundOff");
        QTEST(pos.grandTotal(), "grandTotal");
        // Rounding to the nearest rupee can never move the bill by more than half a rupee. This
        // holds for every row, whatever its expected values say.
        QVERIFY(pos.roundOff() >= -0.5 && pos.roundOff() <= 0.5);
    }

    void discountIsClamped_data() {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        QTest::newRow("150") << 150.0 << 100.0;
        QTest::newRow("-5") << -5.0 << 0.0;
        QTest::newRow("37.5") << 37.5 << 37.5;
        // Comparisons with NaN are false, so a plain clamp to 0..100 would let it through, and
        // each amount computed from the discount would then be NaN as well. It is stored as 0
        // instead.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }

    void discountIsClamped() {
        QFETCH(double, given);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 80.00, 0));
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.setOverallDiscount(given);
        QTEST(pos.overallDiscountPercent(), "stored");
        // One signal is expected in each row, also where the given value had to be clamped or
        // replaced.
        QCOMPARE(changed.count(), 1);
        QFETCH(double, stored);
        // The amount must follow the stored percentage and not the one given: 37.5 gives 80.00 ×
        // 37.5 / 100 = 30.00, while 150 gives 80.00 and not 120.00.
        QCOMPARE(pos.overallDiscountAmount(), 80.00 * stored / 100);
    }

    // Each add is "<batch>/<unit>", "-" for no unit; lines read "<batch> <unit> x<quantity> @<price>".
    void addItem_data() {
        QTest::addColumn<QString>("medicineUnit");
        QTest::addColumn<int>("packSize");
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QStringList>("lines");
        // Batch and unit together decide whether an add joins an existing line. With no unit
        // named, the medicine's default selling unit is used, so both adds land on the same line.
        QTest::newRow("same batch twice merges")
            << "Strip" << 10 << QStringList{"b1/-", "b1/-"} << QStringList{"b1 Strip x2 @40"};
        // The same batch in another unit gets its own line, as the price per unit differs: 40 for
        // the strip and 40 / 10 = 4 for a tablet. The second tablet joins the tablet line.
        QTest::newRow("strip and tablet stay apart")
            << "Strip" << 10 << QStringList{"b1/Strip", "b1/Tablet", "b1/Tablet"}
            << QStringList{"b1 Strip x1 @40", "b1 Tablet x2 @4"};
        // The third add finds the first line again even though another batch was added in between,
        // and the lines keep the order in which they were opened.
        QTest::newRow("two batches stay apart") << "Strip" << 10 << QStringList{"b1/-", "b2/-", "b1/-"}
                                                << QStringList{"b1 Strip x2 @40", "b2 Strip x1 @40"};
        // A medicine whose own unit is Tablet is still sold by the strip when no unit is named;
        // loose tablets have to be asked for.
        QTest::newRow("tablet medicine sells by the strip")
            << "Tablet" << 10 << QStringList{"b1/-"} << QStringList{"b1 Strip x1 @40"};
        // With a pack of 1 the division leaves the rate as it is, so a tablet costs the full 40.
        QTest::newRow("tablet of a pack of 1 at the full rate")
            << "Tablet" << 1 << QStringList{"b1/Tablet"} << QStringList{"b1 Tablet x1 @40"};
        QTest::newRow("own unit kept")
            << "Bottle" << 1 << QStringList{"b1/-", "b1/-"} << QStringList{"b1 Bottle x2 @40"};
    }

    void addItem() {
        QFETCH(QString, medicineUnit);
        QFETCH(int, packSize);
        QFETCH(QStringList, adds);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), packSize, medicineUnit);
        QSignalSpy changed(&pos, &PosProvider::changed);
        for (const QString& add : adds) {
            const QStringList parts = add.split(QLatin1Char('/'));
            // The dash becomes an empty optional, which lets the cart choose the unit. An empty
            // string would be a named unit and would not test the same case.
            const std::optional<QString> unit =
                parts[1] == QLatin1String("-") ? std::nullopt : std::optional<QString>(parts[1]);
            pos.addItem(m, batch(parts[0], m.id, 40.00, 12), unit);
        }
        QTEST(describe(pos.items()), "lines");
        // An add that merges into a line is announced just like one that opens a line, so the
        // signal count equals the number of adds and not the number of lines.
        QCOMPARE(changed.count(), adds.size());
    }

    // The second add carries the same batch id at 55.00, but the line found keeps its price of 40
    // and only the quantity grows. A rate changed in the middle of a bill therefore does not
    // reprice units already on it.
    void mergeKeepsTheFirstPrice() {
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 40.00, 12));
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 55.00, 12));
        QCOMPARE(describe(pos.items()), QStringList{"b Strip x2 @40"});
    }

    // MRP is the most a bill may charge, GST included: a price at the MRP is sold, a paisa above never
    // reaches the cart (the MRP is offered instead); a loose tablet is held to its share of the MRP;
    // an MRP never recorded holds nothing.
    void neverAboveMrp_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("saleRate");
        QTest::addColumn<double>("mrp");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("unitPrice"); // of the line on the bill, after the MRP was taken if offered
        QTest::newRow("at the MRP exactly") << "Strip" << 100.00 << 100.00 << false << 100.00;
        // The limit is inclusive, as the row above shows, so a single paisa is the smallest excess
        // that must be refused.
        QTest::newRow("a paisa above") << "Strip" << 100.01 << 100.00 << true << 100.00;
        QTest::newRow("MRP plus 12 % GST, as bills used to be")
            << "Strip" << 112.00 << 100.00 << true << 100.00;
        // 150.01 / 15 and 150.00 / 15 both come to 10.00 once rounded to paise, so comparing
        // rounded tablet prices would let this through. The excess still has to be noticed.
        QTest::newRow("a loose tablet a paisa above") << "Tablet" << 150.01 << 150.00 << true << 10.00;
        QTest::newRow("a loose tablet at its share") << "Tablet" << 150.00 << 150.00 << false << 10.00;
        // An MRP of 0 means that none was recorded. Read as a price ceiling, it would refuse every
        // sale of the batch.
        QTest::newRow("no MRP recorded") << "Strip" << 120.00 << 0.0 << false << 120.00;
    }
    void neverAboveMrp() {
        QFETCH(QString, unit);
        QFETCH(double, saleRate);
        QFETCH(double, mrp);
        QFETCH(bool, refused);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 15);
        BatchModel b = batch(QStringLiteral("b"), m.id, saleRate, 5);
        // Replaces the ceiling that batch() derives from the sale rate, so each row can place the
        // price exactly at, above or without an MRP.
        b.mrp = mrp;
        QSignalSpy changed(&pos, &PosProvider::changed);
        std::optional<double> offered;
        try {
            pos.addItem(m, b, unit);
        } catch (const AboveMrpError& error) {
            // The exception carries the price that may be offered instead, and the test accepts it
            // further down as a seller would. In rows that are not refused, the line is already in
            // the cart at this point.
            offered = error.mrp;
            QVERIFY2(error.message().contains(QStringLiteral("above its MRP")), qPrintable(error.message()));
        }
        QCOMPARE(offered.has_value(), refused);
        if (refused) {
            // A refused add must leave no trace: no line and no signal, because the price is
            // checked before the cart changes.
            QVERIFY(pos.isEmpty());
            QCOMPARE(changed.count(), 0);
            // The offer is the MRP of the whole pack even when a tablet was asked for: 150.00 is
            // offered, and the line then sells at 150.00 / 15 = 10.00.
            QCOMPARE(*offered, mrp);
            pos.addItem(m, b, unit, *offered);
            // The line keeps the agreed price when it is added again or changes unit.
            pos.addItem(m, b, unit, *offered);
            QCOMPARE(pos.items().size(), 1);
            QCOMPARE(pos.items()[0].quantity, 2);
        }
        QTEST(pos.items()[0].unitPrice, "unitPrice");
        // A unit change works out a new unit price, so the ceiling is checked again in the other
        // unit. A strip at 100.00 becomes tablets of 100.00 / 15, which may be at most 6.67 each.
        pos.toggleItemUnit(0);
        const CartItem line = pos.items()[0];
        const double perUnit = line.unit == QLatin1String("Tablet") ? (mrp > 0 ? mrp : saleRate) / 15
                                                                    : (mrp > 0 ? mrp : saleRate);
        // Both prices are compared as whole paise, since the division by 15 leaves fractions that
        // would make a direct comparison of doubles depend on tiny errors.
        QVERIFY2(Gst::toPaise(line.unitPrice) <= Gst::toPaise(perUnit), qPrintable(describe(line)));
    }

    // What a checkout must settle first, on a bill of 100.00: a credit sale needs an account and
    // asks past the credit limit (reaching it exactly is fine); a cash sale asks when the cash
    // tendered falls short.
    void checkoutChecks_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<double>("dues");
        QTest::addColumn<double>("tendered");
        QTest::addColumn<bool>("missingAccount");
        QTest::addColumn<bool>("overLimit");
        QTest::addColumn<double>("balanceAfter"); // -1: no customer
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("cashShort");
        // The payment mode is plain text and decides which checks apply, so this string has to
        // match the one the provider compares with.
        const QString credit = QStringLiteral("Credit (Khata)");
        QTest::newRow("credit without an account")
            << credit << false << 0.0 << 0.0 << true << false << -1.0 << 100.0 << false;
        QTest::newRow("credit within the limit")
            << credit << true << 4800.0 << 0.0 << false << false << 4900.0 << 100.0 << false;
        // 4900 + 100 = 5000 equals the limit of 5000 and passes; the next row starts one rupee
        // higher, reaches 5001 and asks.
        QTest::newRow("credit to the limit exactly")
            << credit << true << 4900.0 << 0.0 << false << false << 5000.0 << 100.0 << false;
        QTest::newRow("credit a rupee past the limit")
            << credit << true << 4901.0 << 0.0 << false << true << 5001.0 << 100.0 << false;
        // The balance after the sale is still worked out as 4950 + 100 = 5050, but the limit is
        // only asked about in a credit sale, so a cash bill goes through.
        QTest::newRow("cash past the limit asks nothing of it")
            << "Cash" << true << 4950.0 << 100.0 << false << false << 5050.0 << 0.0 << false;
        QTest::newRow("cash a rupee short")
            << "Cash" << false << 0.0 << 99.0 << false << false << -1.0 << 1.0 << true;
        QTest::newRow("cash exact") << "Cash" << false << 0.0 << 100.0 << false << false << -1.0 << 0.0
                                    << false;
        // The remaining amount stops at zero when too much is handed over; 500 against 100 does
        // not give −400.
        QTest::newRow("cash with change")
            << "Cash" << false << 0.0 << 500.0 << false << false << -1.0 << 0.0 << false;
        // The full 100 remains untendered, yet the cash is not reported short, because that
        // question only arises when the mode is cash.
        QTest::newRow("UPI tenders no cash")
            << "UPI / QR" << false << 0.0 << 0.0 << false << false << -1.0 << 100.0 << false;
    }
    void checkoutChecks() {
        QFETCH(QString, mode);
        QFETCH(bool, withAccount);
        QFETCH(double, dues);
        QFETCH(double, tendered);
        QFETCH(double, balanceAfter);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 1, QStringLiteral("Bottle"));
        // A pack of 1 and no GST keep the bill at exactly 100.00, so the amounts in the rows need
        // no allowance for rounding or unit prices.
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 100.00, 0));
        if (withAccount) {
            CustomerModel c = customer(QStringLiteral("Meera"));
            c.outstandingBalance = dues;
            // The limit is the same in every row with an account, so only the dues decide on which
            // side of it the sale ends.
            c.creditLimit = 5000;
            pos.selectCustomer(c);
        }
        pos.setPaymentMode(mode);
        pos.setTenderedAmount(tendered);
        QTEST(pos.missingCreditAccount().has_value(), "missingAccount");
        QTEST(pos.exceedsCreditLimit(), "overLimit");
        // With no customer there is no balance to report, and the optional is empty; −1 stands for
        // that in the table, as no row expects a negative balance.
        QCOMPARE(pos.balanceAfterSale().value_or(-1.0), balanceAfter);
        QTEST(pos.cashRemaining(), "remaining");
        QTEST(pos.isCashShort(), "cashShort");
    }

    // Start: a line in `unit` of `quantity`; one toggle; the line afterwards (or unchanged, silently).
    void toggleItemUnit_data() {
        QTest::addColumn<QString>("medicineUnit");
        QTest::addColumn<int>("packSize");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("announced");
        // Going from strips to tablets multiplies by the pack size and divides the price: 3 × 10 =
        // 30 tablets at 30 / 10 = 3. The value of the line stays at 90.
        QTest::newRow("3 strips give 30 tablets") << "Strip" << 10 << "Strip" << 3 << "b Tablet x30 @3" << 1;
        // Going back rounds up to whole strips: 25 / 10 gives 3, so the customer never gets less
        // than was on the bill. For the same reason 5 tablets become 1 strip and not 0.
        QTest::newRow("25 tablets give 3 strips") << "Strip" << 10 << "Tablet" << 25 << "b Strip x3 @30" << 1;
        QTest::newRow("5 tablets give 1 strip") << "Strip" << 10 << "Tablet" << 5 << "b Strip x1 @30" << 1;
        // 1000 × 15 = 15000 tablets is over the limit for a unit change, so the quantity is held
        // at 9999.
        QTest::newRow("1000 strips of 15 give 9999 tablets")
            << "Strip" << 15 << "Strip" << 1000 << "b Tablet x9999 @2" << 1;
        // Multiplied as int, this quantity times 10 would overflow, which is undefined behaviour
        // in C++. The product has to be formed in a wider type, or limited beforehand, to arrive
        // at 9999.
        QTest::newRow("no overflow past the int range")
            << "Strip" << 10 << "Strip" << std::numeric_limits<int>::max() << "b Tablet x9999 @3" << 1;
        // A unit other than Strip is treated as the loose one: 9 / 4 is rounded up to 3 strips,
        // each at the full rate of 30.
        QTest::newRow("a bottle with a pack becomes a strip")
            << "Bottle" << 4 << "Bottle" << 9 << "b Strip x3 @30" << 1;
        // With one piece to a pack, strip and tablet are the same amount, so the line stays as it
        // is and nothing is announced.
        QTest::newRow("pack size 1 is left alone") << "Strip" << 1 << "Tablet" << 7 << "b Tablet x7 @30" << 0;
    }

    void toggleItemUnit() {
        QFETCH(QString, medicineUnit);
        QFETCH(int, packSize);
        QFETCH(QString, unit);
        QFETCH(int, quantity);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), packSize, medicineUnit);
        BatchModel plenty = batch(QStringLiteral("b"), m.id, 30.00, 12);
        plenty.stockQuantity = 100'000'000; // only the 9999 cap limits the tablets here
        pos.addItem(m, plenty, unit);
        // The starting quantity is set before the spy exists, so only the toggle is counted.
        // updateQuantity does not apply the 9999 limit, which is how the larger starting values
        // reach the toggle.
        pos.updateQuantity(0, quantity);
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.toggleItemUnit(0);
        // value(0) gives a default line when the cart is empty, so a lost line shows up as a
        // failed comparison and not as an access out of range.
        QTEST(describe(pos.items().value(0)), "line");
        // QTEST needs the same type as the data column, so the spy's count is converted to int.
        QTEST(int(changed.count()), "announced");
    }

    void updateQuantity_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("announced");
        // Neither the 9999 limit of a unit change nor the batch's stock of 50 holds back a
        // quantity that is set directly.
        QTest::newRow("12000 is kept")
            << 1 << 12000 << QStringList{"b1 Strip x1 @40", "b2 Strip x12000 @40"} << 1;
        // Zero takes the line out, and the second line moves up to index 0. Callers that hold an
        // index must not use it again after such a change.
        QTest::newRow("0 removes") << 0 << 0 << QStringList{"b2 Strip x1 @40"} << 1;
        QTest::newRow("negative removes") << 1 << -3 << QStringList{"b1 Strip x1 @40"} << 1;
        // With two lines, index 2 is the first one out of range. It is ignored without a signal,
        // as is a negative index.
        QTest::newRow("index past the end")
            << 2 << 5 << QStringList{"b1 Strip x1 @40", "b2 Strip x1 @40"} << 0;
        QTest::newRow("negative index") << -1 << 5 << QStringList{"b1 Strip x1 @40", "b2 Strip x1 @40"} << 0;
    }

    void updateQuantity() {
        QFETCH(int, index);
        QFETCH(int, quantity);
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b1"), m.id, 40.00, 12));
        pos.addItem(m, batch(QStringLiteral("b2"), m.id, 40.00, 12));
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.updateQuantity(index, quantity);
        QTEST(describe(pos.items()), "lines");
        QTEST(int(changed.count()), "announced");
    }

    void removeItem() {
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b1"), m.id, 40.00, 12));
        pos.addItem(m, batch(QStringLiteral("b2"), m.id, 40.00, 12));
        QSignalSpy changed(&pos, &PosProvider::changed);
        // Both bad indexes are tried before the real removal, so the signal count shows that they
        // changed nothing.
        pos.removeItem(2);
        pos.removeItem(-1);
        QCOMPARE(changed.count(), 0);
        pos.removeItem(0);
        QCOMPARE(describe(pos.items()), QStringList{"b2 Strip x1 @40"});
        QCOMPARE(changed.count(), 1);
    }

    void selectCustomer_data() {
        QTest::addColumn<bool>("hasAccount");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("doctorAfter");
        QTest::addColumn<QString>("addressAfter");
        // Empty fields of an account do not overwrite what is on the bill, while name and phone
        // always come from the account.
        QTest::newRow("account without doctor or address keeps the typed ones") << true << ""
                                                                                << ""
                                                                                << "Meera"
                                                                                << "98000Meera"
                                                                                << "Dr. Typed"
                                                                                << "Typed Street";
        // Details the account does have replace the typed ones, so choosing a customer after
        // typing can change both doctor and address.
        QTest::newRow("account with doctor and address fills them") << true << "Dr. Rao"
                                                                    << "4 MG Road"
                                                                    << "Meera"
                                                                    << "98000Meera"
                                                                    << "Dr. Rao"
                                                                    << "4 MG Road";
        QTest::newRow("no account: walk-in, details untouched") << false << ""
                                                                << ""
                                                                << "Walk-in Customer"
                                                                << ""
                                                                << "Dr. Typed"
                                                                << "Typed Street";
    }

    void selectCustomer() {
        QFETCH(bool, hasAccount);
        QFETCH(QString, doctor);
        QFETCH(QString, address);
        PosProvider pos;
        // Starting from a chosen account makes the walk-in row a real change, in which a name and
        // a phone have to be cleared.
        pos.selectCustomer(customer(QStringLiteral("Someone")));
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Typed"),
                                    .doctorRegNo = QStringLiteral("REG-1"),
                                    .doctorAddress = QStringLiteral("Clinic Lane"),
                                    .patientName = QStringLiteral("Someone"),
                                    .patientAddress = QStringLiteral("Typed Street"),
                                    .patientAge = 44,
                                    .patientGender = QStringLiteral("F"),
                                    .rxNumber = QStringLiteral("RX-9")});
        QSignalSpy changed(&pos, &PosProvider::changed);
        // One branch has to be a std::optional, since a customer and std::nullopt have no common
        // type for the conditional operator.
        pos.selectCustomer(hasAccount ? std::optional(customer(QStringLiteral("Meera"), doctor, address))
                                      : std::nullopt);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pos.selectedCustomer().has_value(), hasAccount);
        QTEST(pos.customerName(), "name");
        QTEST(pos.customerPhone(), "phone");
        QTEST(pos.doctorName(), "doctorAfter");
        QTEST(pos.patientAddress(), "addressAfter");
        // An account carries no registration number, clinic address, age, gender or prescription
        // number, so these typed values must survive any change of customer.
        QCOMPARE(pos.doctorRegNo(), QStringLiteral("REG-1"));
        QCOMPARE(pos.doctorAddress(), QStringLiteral("Clinic Lane"));
        // The account holder becomes the patient; leaving the account names no patient.
        QCOMPARE(pos.patientName(), hasAccount ? QStringLiteral("Meera") : QString());
        QCOMPARE(pos.patientAge(), std::optional<int>(44));
        QCOMPARE(pos.patientGender(), QStringLiteral("F"));
        QCOMPARE(pos.rxNumber(), QStringLiteral("RX-9"));
    }

    // Gives each part of the bill a value other than its default before clearing, so a field left
    // out of the reset is caught. One cart is parked first, because clearing the current bill must
    // not touch the parked ones.
    void clearCartRestoresEveryDefaultButHeldCarts() {
        PosProvider pos;
        // Schedule H1 makes hasNRXItems true, which lets the test see the flag fall back once the
        // lines are gone.
        const MedicineModel m =
            medicine(QStringLiteral("m"), 10, QStringLiteral("Strip"), QStringLiteral("Schedule H1"));
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 40.00, 12));
        pos.holdCurrentCart(QString());
        pos.addItem(m, batch(QStringLiteral("b"), m.id, 40.00, 12));
        pos.selectCustomer(
            customer(QStringLiteral("Meera"), QStringLiteral("Dr. Rao"), QStringLiteral("Road")));
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. X"),
                                    .doctorRegNo = QStringLiteral("R"),
                                    .doctorAddress = QStringLiteral("D"),
                                    .patientName = QStringLiteral("P"),
                                    .patientAddress = QStringLiteral("A"),
                                    .patientAge = 60,
                                    .patientGender = QStringLiteral("O"),
                                    .rxNumber = QStringLiteral("RX")});
        pos.setOverallDiscount(12);
        pos.setPaymentMode(QStringLiteral("UPI / QR"));
        pos.setTenderedAmount(1000);
        pos.setBillDate(at("2025-03-03T09:15:00.000"));
        QVERIFY(pos.hasNRXItems());

        // The clock moves on before the clear, so the new bill date can be told apart both from
        // the date set by hand and from the 10:30 at which the provider was built.
        Clock::setNowForTesting(at("2025-06-15T11:00:00.000"));
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.clearCart();
        // Clearing touches many fields but is announced once, so listeners see the finished state
        // and no half-cleared bill.
        QCOMPARE(changed.count(), 1);
        QVERIFY(pos.isEmpty());
        QVERIFY(!pos.hasNRXItems());
        QCOMPARE(pos.totalItemCount(), 0);
        QCOMPARE(pos.grandTotal(), 0.0);
        QVERIFY(!pos.selectedCustomer());
        QCOMPARE(pos.customerName(), QStringLiteral("Walk-in Customer"));
        QCOMPARE(pos.customerPhone(), QString());
        QCOMPARE(pos.doctorName(), QString());
        QCOMPARE(pos.doctorRegNo(), QString());
        QCOMPARE(pos.patientAddress(), QString());
        QCOMPARE(pos.doctorAddress(), QString());
        QCOMPARE(pos.patientName(), QString());
        QCOMPARE(pos.patientAge(), std::nullopt); // no age is assumed
        QCOMPARE(pos.patientGender(), QStringLiteral("M"));
        QCOMPARE(pos.rxNumber(), QString());
        QCOMPARE(pos.overallDiscountPercent(), 0.0);
        QCOMPARE(pos.paymentMode(), QStringLiteral("Cash"));
        QCOMPARE(pos.tenderedAmount(), 0.0);
        QCOMPARE(pos.billDate(), at("2025-06-15T11:00:00.000"));
        QCOMPARE(pos.heldCarts().size(), 1);
    }

    // Setters store what they are given without checking it: a negative amount, an unknown payment
    // mode and an empty gender all come back unchanged. Four calls give four signals.
    void settersAnnounceOnce() {
        PosProvider pos;
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.setBillDate(at("2025-03-03T09:15:00.000"));
        pos.setPaymentMode(QStringLiteral("anything at all"));
        pos.setTenderedAmount(-20);
        // The members not named take their default values, so this call replaces the whole set of
        // details. The empty gender is kept as given and is not turned into the "M" of a cleared
        // bill.
        pos.setPrescriptionDetails({.patientGender = QString()});
        QCOMPARE(changed.count(), 4);
        QCOMPARE(pos.billDate(), at("2025-03-03T09:15:00.000"));
        QCOMPARE(pos.paymentMode(), QStringLiteral("anything at all"));
        QCOMPARE(pos.tenderedAmount(), -20.0);
        QCOMPARE(pos.patientGender(), QString());
    }

    // The bill has a discount but no lines. Parking needs at least one line, and without it the
    // call must neither reset the discount nor signal.
    void holdingAnEmptyCartDoesNothing() {
        PosProvider pos;
        pos.setOverallDiscount(5);
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.holdCurrentCart(QStringLiteral("Hold #1"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(pos.heldCarts().isEmpty());
        QCOMPARE(pos.overallDiscountPercent(), 5.0);
    }

    void holdParksLinesAndCustomerOnly() {
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        // Parks two carts first, so the unnamed one below is the third and its generated name can
        // show the numbering.
        for (const char* id : {"b1", "b2"}) {
            pos.addItem(m, batch(QString::fromLatin1(id), m.id, 40.00, 12));
            pos.holdCurrentCart(QString());
        }
        pos.addItem(m, batch(QStringLiteral("b3"), m.id, 40.00, 12));
        pos.addItem(m, batch(QStringLiteral("b3"), m.id, 40.00, 12));
        pos.selectCustomer(customer(QStringLiteral("Meera"), QStringLiteral("Dr. Rao")));
        pos.setOverallDiscount(10);
        pos.setPaymentMode(QStringLiteral("Card / POS"));

        // The time moves from 10:30 to 12:00 between filling the cart and parking it, so heldAt is
        // shown to be the moment of parking.
        Clock::setNowForTesting(at("2025-06-15T12:00:00.000"));
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.holdCurrentCart(QString());
        QCOMPARE(changed.count(), 1);
        const QList<HeldCart> held = pos.heldCarts();
        QCOMPARE(held.size(), 3);
        // An empty name is replaced by "Cart #" and a number, which runs from 1 in the order of
        // parking. A name that is given is used as it is, as the last check shows.
        QCOMPARE(held[0].name, QStringLiteral("Cart #1"));
        QCOMPARE(held[2].name, QStringLiteral("Cart #3"));
        QCOMPARE(held[2].heldAt, at("2025-06-15T12:00:00.000"));
        QCOMPARE(describe(held[2].items), QStringList{"b3 Strip x2 @40"});
        QCOMPARE(held[2].customer->name, QStringLiteral("Meera"));
        // The rest of the bill starts afresh.
        QVERIFY(pos.isEmpty());
        QCOMPARE(pos.customerName(), QStringLiteral("Walk-in Customer"));
        QCOMPARE(pos.doctorName(), QString());
        QCOMPARE(pos.overallDiscountPercent(), 0.0);
        QCOMPARE(pos.paymentMode(), QStringLiteral("Cash"));

        pos.addItem(m, batch(QStringLiteral("b4"), m.id, 40.00, 12));
        pos.holdCurrentCart(QStringLiteral("Hold #4"));
        QCOMPARE(pos.heldCarts().last().name, QStringLiteral("Hold #4"));
    }

    // Parks one cart with an account and one without, then resumes both in turn over a bill that
    // is already filled. The lines and the customer come from the parked cart; discount, payment
    // mode, tendered amount and bill date stay with the current bill.
    void resumeReplacesTheCurrentCart() {
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("parked"), m.id, 40.00, 12));
        pos.selectCustomer(customer(QStringLiteral("Meera")));
        pos.holdCurrentCart(QString());
        pos.addItem(m, batch(QStringLiteral("walkin"), m.id, 40.00, 12));
        pos.holdCurrentCart(QString());

        pos.addItem(m, batch(QStringLiteral("current"), m.id, 40.00, 12));
        pos.selectCustomer(
            customer(QStringLiteral("Ravi"), QStringLiteral("Dr. Rao"), QStringLiteral("Road")));
        pos.setOverallDiscount(7);
        pos.setPaymentMode(QStringLiteral("UPI / QR"));
        pos.setTenderedAmount(300);
        pos.setBillDate(at("2025-03-03T09:15:00.000"));

        QSignalSpy changed(&pos, &PosProvider::changed);
        // Resuming takes the cart out of the parked list, so the second one moves to index 0 and
        // is what the later call picks up.
        pos.resumeCart(pos.heldCarts()[0]);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(describe(pos.items()), QStringList{"parked Strip x1 @40"});
        QCOMPARE(pos.heldCarts().size(), 1); // the replaced lines were not parked
        QCOMPARE(pos.heldCarts()[0].name, QStringLiteral("Cart #2"));
        QCOMPARE(pos.customerName(), QStringLiteral("Meera"));
        QCOMPARE(pos.customerPhone(), QStringLiteral("98000Meera"));
        QCOMPARE(pos.doctorName(), QStringLiteral("Dr. Rao"));
        QCOMPARE(pos.patientAddress(), QStringLiteral("Road"));
        QCOMPARE(pos.overallDiscountPercent(), 7.0);
        QCOMPARE(pos.paymentMode(), QStringLiteral("UPI / QR"));
        QCOMPARE(pos.tenderedAmount(), 300.0);
        QCOMPARE(pos.billDate(), at("2025-03-03T09:15:00.000"));

        pos.resumeCart(pos.heldCarts()[0]);
        // The second cart was parked without an account, so resuming it must remove Meera as well;
        // otherwise the walk-in sale would stay in her name.
        QVERIFY(!pos.selectedCustomer());
        QCOMPARE(pos.customerName(), QStringLiteral("Walk-in Customer"));
        QCOMPARE(pos.customerPhone(), QString());
        QVERIFY(pos.heldCarts().isEmpty());
    }

    // Both carts have the same name and, with the clock fixed, the same parking time, so neither
    // can be used to tell them apart. A comparison by name would delete the first one.
    void deleteHeldCartMatchesByIdentity() {
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        for (const char* id : {"first", "second"}) {
            pos.addItem(m, batch(QString::fromLatin1(id), m.id, 40.00, 12));
            pos.holdCurrentCart(QStringLiteral("Same name"));
        }
        // This is a copy, so it can still be passed in after the parked cart itself is gone, as a
        // view holding an old list might do.
        const HeldCart second = pos.heldCarts()[1];
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.deleteHeldCart(second);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pos.heldCarts().size(), 1);
        QCOMPARE(describe(pos.heldCarts()[0].items), QStringList{"first Strip x1 @40"});
        QVERIFY(pos.isEmpty());

        // A copy of a cart that is no longer parked neither comes back nor deletes another.
        pos.deleteHeldCart(second);
        pos.resumeCart(second);
        // Still one signal after two more calls: a cart that is not found changes nothing and
        // announces nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pos.heldCarts().size(), 1);
        QVERIFY(pos.isEmpty());
    }

    // Parked carts live in the provider and not in the user's store, so they must be dropped when
    // another user signs in, or one user's customers and lines would show up for the next.
    void userSwitchDiscardsHeldCarts() {
        // Declared before the provider, so it outlives it: locals are destroyed in reverse order,
        // and the provider goes while the store is still there.
        TempStore temp;
        DatabaseHelper::instance().switchUser(QStringLiteral("first-user"));
        PosProvider pos;
        const MedicineModel m = medicine(QStringLiteral("m"), 10);
        pos.addItem(m, batch(QStringLiteral("b1"), m.id, 40.00, 12));
        pos.holdCurrentCart(QString());
        pos.addItem(m, batch(QStringLiteral("b2"), m.id, 40.00, 12));
        pos.selectCustomer(customer(QStringLiteral("Meera")));

        QSignalSpy changed(&pos, &PosProvider::changed);
        DatabaseHelper::instance().switchUser(QStringLiteral("second-user"));
        // The current bill and the parked carts are dropped together under a single signal.
        QCOMPARE(changed.count(), 1);
        QVERIFY(pos.heldCarts().isEmpty());
        QVERIFY(pos.isEmpty());
        QCOMPARE(pos.customerName(), QStringLiteral("Walk-in Customer"));

        // The same user again is no switch.
        pos.addItem(m, batch(QStringLiteral("b3"), m.id, 40.00, 12));
        pos.holdCurrentCart(QString());
        // Switching to the user who is already active leaves the parked cart alone, so repeating
        // the call is harmless to work in progress.
        DatabaseHelper::instance().switchUser(QStringLiteral("second-user"));
        QCOMPARE(pos.heldCarts().size(), 1);
    }

    // What an account put on the bill leaves with it; what was typed for the bill stays.
    void changingCustomerTakesAwayWhatTheLastOneBrought_data() {
        QTest::addColumn<QString>("typedDoctor"); // "" when nothing was typed after choosing Meera
        QTest::addColumn<bool>("toAnother");      // false: walk-in
        QTest::addColumn<QString>("doctorAfter");
        QTest::addColumn<QString>("addressAfter");
        QTest::newRow("walk-in") << "" << false << ""
                                 << "";
        // Meera's doctor is removed even though Ravi has none to put in its place, while the
        // address changes directly from hers to his.
        QTest::newRow("another customer without a doctor") << "" << true << ""
                                                           << "Lake View";
        // Each field is judged by itself: the doctor was typed over and stays, but the address is
        // still the one Meera brought and leaves with her.
        QTest::newRow("doctor typed for this bill stays") << "Dr. Typed" << false << "Dr. Typed"
                                                          << "";
    }

    void changingCustomerTakesAwayWhatTheLastOneBrought() {
        QFETCH(QString, typedDoctor);
        QFETCH(bool, toAnother);
        QFETCH(QString, doctorAfter);
        QFETCH(QString, addressAfter);
        CustomerModel meera;
        meera.name = QStringLiteral("Meera");
        meera.phone = QStringLiteral("98000");
        meera.doctorName = QStringLiteral("Dr. Rao");
        meera.address = QStringLiteral("Road");
        CustomerModel ravi;
        ravi.name = QStringLiteral("Ravi");
        ravi.phone = QStringLiteral("97000");
        ravi.address = QStringLiteral("Lake View");
        PosProvider pos;
        pos.selectCustomer(meera);
        QCOMPARE(pos.doctorName(), QStringLiteral("Dr. Rao"));
        if (!typedDoctor.isEmpty()) {
            // Starts from the details now on the bill, as a form would, so the address goes back
            // unchanged. Returning it through the setter must not make it count as typed.
            PrescriptionDetails typed = pos.prescription();
            typed.doctorName = typedDoctor;
            typed.doctorRegNo = QStringLiteral("MCI-9");
            typed.patientAge = 40;
            typed.patientGender = QStringLiteral("F");
            pos.setPrescriptionDetails(typed);
        }
        pos.selectCustomer(toAnother ? std::optional<CustomerModel>(ravi) : std::nullopt);
        QCOMPARE(pos.doctorName(), doctorAfter);
        QCOMPARE(pos.patientAddress(), addressAfter);
        // Back to Meera a second time brings her doctor back.
        pos.selectCustomer(meera);
        // Her doctor also replaces one typed earlier for the bill: in the last row "Dr. Typed"
        // gives way to "Dr. Rao", since an account with a doctor fills the field when it is
        // chosen.
        QCOMPARE(pos.doctorName(), QStringLiteral("Dr. Rao"));
        QCOMPARE(pos.patientAddress(), QStringLiteral("Road"));
    }
};

// Runs with a core application and no display, as the cart is tested without its page. The include
// below must follow the class, since the generated code for a Q_OBJECT class in a source file
// needs its full definition.
QTEST_GUILESS_MAIN(TestPosCart)
#include "tst_pos_cart.moc"
