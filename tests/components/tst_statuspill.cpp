/*
 * Checks the rules that turn stock, expiry and schedule values into a pill's text, colour and
 * icon, and then the small widgets that show such things. The rule tests are tables: a data
 * function lists inputs with the expected look, and its partner calls one static look function per
 * row and compares the fields. The remaining tests build real widgets and check what a user would
 * meet, such as drawn colour, size, taps and position. The expected colours are written out once
 * here and shared by the tables and the drawing test.
 */
#include "components/common/BottomNotice.h"
#include "components/common/MetricCard.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"
#include "core/Responsive.h"

#include <QtTest>

// Qt Test pairs the slots by name: a slot ending in _data fills the table, and the slot without
// that ending runs once for each row.
class TestStatusPill : public QObject {
    Q_OBJECT

private slots:
    void stock_data();
    void stock();
    void expiry_data();
    void expiry();
    void schedule_data();
    void schedule();
    void widthRule();
    void pillWidgetShowsItsLook();
    void metricCardShrinksValueAndTaps();
    void noticeReplacesThePreviousOne();
};

namespace {
const QColor red(0xEF, 0x44, 0x44);
const QColor amber(0xF5, 0x9E, 0x0B);
const QColor green(0x10, 0xB9, 0x81);
const QColor blue(0x3B, 0x82, 0xF6);
const QColor grey(0x6B, 0x72, 0x80);

// The values must be streamed in the order in which stock_data() adds its columns, with loose
// third, although it comes last here so that most rows can omit it. The icon travels as an int,
// which needs no metatype for the enum.
void addStock(const char* name, int minimum, int stock, const char* text, QColor color, Icons::Kind icon,
              int loose = 0) {
    QTest::newRow(name) << minimum << stock << loose << QString::fromUtf8(text) << color << int(icon);
}
} // namespace

void TestStatusPill::stock_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("loose");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("icon");
    addStock("none", 10, 0, "Out of Stock", red, Icons::Kind::Cancel);
    addStock("negative", 10, -4, "Out of Stock", red, Icons::Kind::Cancel);
    // The minimum itself still counts as low: 10 of 10 is amber, and 11 is the first green value.
    addStock("at minimum", 10, 10, "Low: 10", amber, Icons::Kind::Warning);
    addStock("one", 10, 1, "Low: 1", amber, Icons::Kind::Warning);
    addStock("above minimum", 10, 11, "11 In Stock", green, Icons::Kind::Check);
    // With a minimum of zero, a single pack is already above it and no warning appears.
    addStock("minimum zero", 0, 1, "1 In Stock", green, Icons::Kind::Check);
    // An opened pack shows its tablets after the whole packs, and alone it is still stock.
    addStock("opened pack", 2, 5, "5 + 3 tabs In Stock", green, Icons::Kind::Check, 3);
    // Zero whole packs would normally read "Out of Stock", but 7 loose tablets turn it into a low
    // stock.
    addStock("only an opened pack", 10, 0, "Low: 0 + 7 tabs", amber, Icons::Kind::Warning, 7);
}

void TestStatusPill::stock() {
    QFETCH(int, minimum);
    QFETCH(int, stock);
    QFETCH(int, loose);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(int, icon);
    const auto look = StatusPill::stockLook(minimum, stock, loose);
    QCOMPARE(look.text, text);
    QCOMPARE(look.foreground, color);
    // rgb() leaves out the transparency, so this checks that the background is the same colour as
    // the text. The next line checks that it is only a faint tint, with an alpha below 64 of 255.
    QCOMPARE(look.background.rgb(), color.rgb());
    QVERIFY(look.background.alpha() < 64);
    QCOMPARE(int(look.icon), icon);
}

// Zero days can mean two things, and the expired flag decides: flagged it reads "EXPIRED" without
// a count, unflagged it reads "0d Left".
void TestStatusPill::expiry_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("icon");
    QTest::newRow("urgent") << 5 << false << true << "5d Left" << red << int(Icons::Kind::Timer);
    QTest::newRow("not urgent") << 45 << false << false << "45d Left" << amber << int(Icons::Kind::Clock);
    QTest::newRow("past") << -3 << true << false << "EXPIRED (3d ago)" << red << int(Icons::Kind::Danger);
    QTest::newRow("unreadable") << 999 << false << false << "999d Left" << amber << int(Icons::Kind::Clock);
    QTest::newRow("expired today") << 0 << true << false << "EXPIRED" << red << int(Icons::Kind::Danger);
    // A negative number of days is enough to count as expired even when the flag is not set. The
    // count is shown without its sign, so -1 reads "1d ago".
    QTest::newRow("negative not flagged")
        << -1 << false << false << "EXPIRED (1d ago)" << red << int(Icons::Kind::Danger);
    QTest::newRow("last day") << 0 << false << true << "0d Left" << red << int(Icons::Kind::Timer);
}

void TestStatusPill::expiry() {
    QFETCH(int, days);
    QFETCH(bool, expired);
    QFETCH(bool, urgent);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(int, icon);
    const auto look = StatusPill::expiryLook(days, expired, urgent);
    QCOMPARE(look.text, text);
    QCOMPARE(look.foreground, color);
    QCOMPARE(int(look.icon), icon);
}

void TestStatusPill::schedule_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("icon");
    QTest::newRow("narcotic") << "Narcotic / NRX"
                              << "NRX" << red << int(Icons::Kind::ShieldFilled);
    QTest::newRow("h1") << "Schedule H1"
                        << "SCH H1" << amber << int(Icons::Kind::ShieldOutlined);
    QTest::newRow("h") << "Schedule H"
                       << "SCH H" << blue << int(Icons::Kind::Dot);
    QTest::newRow("normal") << "Normal"
                            << "General" << grey << int(Icons::Kind::Dot);
    // The match is on exact case: "schedule h" is not "Schedule H" and falls back to the grey
    // "General" look.
    QTest::newRow("unknown") << "schedule h"
                             << "General" << grey << int(Icons::Kind::Dot);
}

void TestStatusPill::schedule() {
    QFETCH(QString, schedule);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(int, icon);
    const auto look = StatusPill::scheduleLook(schedule);
    QCOMPARE(look.text, text);
    QCOMPARE(look.foreground, color);
    QCOMPARE(int(look.icon), icon);
}

// The limit of 1100 is inclusive: 1100 is already a desktop width and 1099 is not.
void TestStatusPill::widthRule() {
    QVERIFY(Responsive::isDesktop(1100));
    QVERIFY(!Responsive::isDesktop(1099));
    QVERIFY(Responsive::isDesktop(1920));
    QVERIFY(!Responsive::isDesktop(0));
}

void TestStatusPill::pillWidgetShowsItsLook() {
    // The pill is created without a parent, so the test owns it and must delete it.
    std::unique_ptr<StatusPill> pill(StatusPill::stock(10, 0));
    QCOMPARE(pill->text(), QStringLiteral("Out of Stock"));
    QCOMPARE(pill->accessibleName(), QStringLiteral("Out of Stock"));
    const int narrow = pill->sizeHint().width();
    // "EXPIRED (300d ago)" is longer than "Out of Stock", so the size hint must grow with the new
    // look and not keep the old width.
    pill->setLook(StatusPill::expiryLook(-300, true, false));
    QVERIFY(pill->sizeHint().width() > narrow);
    pill->resize(pill->sizeHint());
    // The text colour reaches the screen: some pixel of the drawn pill is the red of the rule.
    const QImage image = pill->grab().toImage();
    // The match is exact, so it takes a pixel fully covered by the text or icon; blended edge
    // pixels do not count. Both loops stop at the first hit.
    bool sawRed = false;
    for (int y = 0; y < image.height() && !sawRed; ++y)
        for (int x = 0; x < image.width() && !sawRed; ++x)
            sawRed = image.pixelColor(x, y).rgb() == red.rgb();
    QVERIFY(sawRed);
}

void TestStatusPill::metricCardShrinksValueAndTaps() {
    int taps = 0;
    // The callback holds a reference to taps, so the counter is declared before the card and
    // outlives it.
    MetricCard card(QStringLiteral("Today's Sales"), QStringLiteral("₹1,23,45,678.00"),
                    QStringLiteral("12 bills"), Icons::Kind::Cart, Qt::blue, [&taps] { ++taps; });
    card.resize(400, 120);
    card.show();
    const double wide = card.valuePointSize();
    // Only the width changes, from 400 to 130, so the smaller font must come from the long amount
    // no longer fitting.
    card.resize(130, 120);
    QVERIFY(card.valuePointSize() < wide);
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(taps, 1);
    card.setFocus();
    QTest::keyClick(&card, Qt::Key_Return);
    QCOMPARE(taps, 2);

    // No callback is given here, and that alone makes the card not tappable.
    MetricCard still(QStringLiteral("Stock"), QStringLiteral("12"), QString(), Icons::Kind::Products,
                     Qt::blue);
    QVERIFY(!still.isTappable());
}

void TestStatusPill::noticeReplacesThePreviousOne() {
    QWidget window;
    window.resize(800, 600);
    auto* child = new QWidget(&window);
    window.show();
    // The notice is requested through a child widget but is looked up on the window below, so it
    // must attach to the window and not to the widget that asked.
    BottomNotice::showSuccess(child, QStringLiteral("Saved"));
    auto* notice = BottomNotice::showError(child, QStringLiteral("Failed"));
    QCOMPARE(BottomNotice::current(&window), notice);
    // The test runs no event loop in between, so the first notice must already have left the
    // window's children when showError() returns.
    QCOMPARE(window.findChildren<BottomNotice*>().size(), 1);
    QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
    QCOMPARE(notice->text(), QStringLiteral("Failed"));
    // Bottom centre of the window.
    QVERIFY(notice->geometry().bottom() > 500);
    // The window is 800 wide, so its centre is at 400; two pixels are allowed for rounding.
    QVERIFY(qAbs(notice->geometry().center().x() - 400) <= 2);
}

QTEST_MAIN(TestStatusPill)
#include "tst_statuspill.moc"
