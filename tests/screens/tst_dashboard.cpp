/*
 * Writes invoices, purchases and customers straight into the store, opens the dashboard on it and
 * compares what the widgets show with figures worked out by hand. Rows mostly go in before open(),
 * because the page reads the store as it opens; card() and visibleText() then read the widgets
 * back by object name. Requests for another page reach _pages through the callback given to the
 * screen. The clock is pinned before the page is built, since the chart's months depend on it.
 */
#include "components/common/BottomNotice.h"
#include "components/common/MetricCard.h"
#include "components/dashboard/SalesSplineChart.h"
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "screens/dashboard/DashboardScreen.h"
#include "screens/dashboard/RecentSalesCard.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

// The first page after sign-in over a real store: its figures, curve and latest sales, empty,
// filled, changed from elsewhere, and unreadable.

namespace {

// The paid and due parts follow from the payment mode: a 450 sale on "Credit (Khata)" gets 0 paid
// and 450 due, while another mode gets the full total paid and 0 due. The recent sales list is
// expected to show these as Unpaid and Paid.
void storeSale(const QString& number, const char* at, double total, const QString& mode,
               const QString& customer = QStringLiteral("Walk-in Customer")) {
    InvoiceModel invoice;
    invoice.invoiceNumber = number;
    invoice.customerName = customer;
    invoice.paymentMode = mode;
    invoice.subtotal = total;
    invoice.totalAmount = total;
    invoice.paidAmount = mode == QLatin1String("Credit (Khata)") ? 0 : total;
    invoice.dueAmount = total - invoice.paidAmount;
    // The parameter hides the helper function of the same name, so the leading :: is needed to
    // reach it.
    invoice.createdAt = invoice.updatedAt = ::at(at);
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
}

void storePurchase(const QString& id) {
    PurchaseModel purchase;
    purchase.id = id;
    purchase.supplierId = QStringLiteral("s-1");
    purchase.supplierName = QStringLiteral("Apex Pharma");
    purchase.invoiceNumber = id;
    purchase.subtotal = purchase.totalAmount = 100;
    store().insertRow(QStringLiteral("purchases"), purchase.toMap());
}

// The dues card adds up these balances and not the invoices' due amounts: 450 and 50.25 give
// ₹500.25, although the stored invoices leave just 450 unpaid.
void storeCustomer(const QString& id, double due) {
    CustomerModel customer;
    customer.id = id;
    customer.name = id;
    customer.phone = QStringLiteral("98") + id;
    customer.outstandingBalance = due;
    store().insertRow(QStringLiteral("customers"), customer.toMap());
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every run gets
// its own fixture and an empty _pages.
class TestDashboard : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _fixture = std::make_unique<ScreenContext>();
        Clock::setNowForTesting(pinnedNow()); // 14 March 2025
        _pages.clear();
    }
    void cleanup() {
        // Invoice previews are windows of their own, so destroying the page is not relied on to
        // close them.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<InvoicePreviewScreen*>(window))
                window->close();
        // The page goes before the fixture whose context it was built with. Objects waiting in
        // deleteLater() are destroyed next, explicitly, so that they too are gone before the
        // fixture is.
        _screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _fixture.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    void emptyStoreShowsEveryEmptyText() {
        open();
        QCOMPARE(card("dashboardRevenueCard"), QStringLiteral("₹0.00"));
        QCOMPARE(card("dashboardSalesCard"), QStringLiteral("+0"));
        QCOMPARE(card("dashboardPurchasesCard"), QStringLiteral("+0"));
        QCOMPARE(card("dashboardDuesCard"), QStringLiteral("₹0.00"));
        QVERIFY(visibleText("recentSalesEmptyTitle", QStringLiteral("No sales recorded yet")));
        QVERIFY(visibleText("recentSalesEmptyText",
                            QStringLiteral("Click \"+ New Sale\" to generate your first invoice")));
        QVERIFY(!_screen->chart()->hasCurve());
        QVERIFY(visibleText("chartEmptyTitle", QStringLiteral("No sales recorded in the past 6 months")));
        QVERIFY(visibleText(
            "chartEmptyText",
            QStringLiteral("Sales revenue curve will appear automatically as you bill customers")));
        QCOMPARE(_screen->chart()->labels(), (QStringList{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
    }

    // Seven sales over three months, one of them older than the six months shown.
    void sevenSalesOverThreeMonths() {
        storeSale("INV-2024-0001", "2024-09-30T23:59:59.000", 5000, "Cash"); // before the six months
        storeSale("INV-2025-0002", "2025-01-05T10:00:00.000", 1200, "Cash");
        // The last millisecond of January and the first moment of February must land in different
        // months: January gets 1200 + 800.5 = 2000.5 and February 300.
        storeSale("INV-2025-0003", "2025-01-31T23:59:59.999", 800.5, "UPI / QR");
        storeSale("INV-2025-0004", "2025-02-01T00:00:00.000", 300, "Card / POS");
        storeSale("INV-2025-0005", "2025-03-01T09:00:00.000", 450, "Credit (Khata)", "Meera Iyer");
        storeSale("INV-2025-0006", "2025-03-10T09:00:00.000", 99.5, "Cash");
        storeSale("INV-2025-0007", "2025-03-14T09:30:00.000", 20000, "UPI / QR", "Ravi");
        storePurchase("p-1");
        storePurchase("p-2");
        storeCustomer("c-1", 450);
        storeCustomer("c-2", 50.25);
        open();

        // The cards cover the whole store, the September sale and the unpaid credit sale included:
        // 5000 + 1200 + 800.5 + 300 + 450 + 99.5 + 20000 = 27850.
        QCOMPARE(card("dashboardRevenueCard"), QStringLiteral("₹27,850.00"));
        QCOMPARE(card("dashboardSalesCard"), QStringLiteral("+7"));
        QCOMPARE(card("dashboardPurchasesCard"), QStringLiteral("+2"));
        QCOMPARE(card("dashboardDuesCard"), QStringLiteral("₹500.25"));

        // Oct, Nov, Dec, Jan, Feb, Mar: each month's own sales, worked out by hand.
        QCOMPARE(_screen->chart()->values(), (QList<double>{0, 0, 0, 2000.5, 300, 20549.5}));
        QCOMPARE(_screen->chart()->labels(), (QStringList{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
        QVERIFY(_screen->chart()->hasCurve());
        // March's 20549.5 is above the 14000 floor, so it becomes the top of the grid, with its
        // label rounded to 20550.
        QCOMPARE(SalesSplineChart::gridLabels(_screen->chart()->values()).last(), QStringLiteral("₹ 20550"));

        // The list holds the five newest sales, newest first. The accessible name joins customer,
        // number, state and amount, so one comparison covers both content and order.
        const QList<QPushButton*> rows = _screen->recentSales()->rows();
        QStringList shown;
        for (QPushButton* row : rows)
            shown << row->accessibleName();
        QCOMPARE(shown, (QStringList{"Ravi, INV-2025-0007, Paid, ₹20,000.00",
                                     "Walk-in Customer, INV-2025-0006, Paid, ₹99.50",
                                     "Meera Iyer, INV-2025-0005, Unpaid, ₹450.00",
                                     "Walk-in Customer, INV-2025-0004, Paid, ₹300.00",
                                     "Walk-in Customer, INV-2025-0003, Paid, ₹800.50"}));

        // A sale made meanwhile shows when the page is shown again.
        _screen->hide();
        // No refresh is clicked here: the page itself must have picked up the new row by the time
        // show() returns.
        storeSale("INV-2025-0008", "2025-03-14T09:45:00.000", 50, "Cash");
        _screen->show();
        QCOMPARE(card("dashboardSalesCard"), QStringLiteral("+8"));
        QCOMPARE(_screen->recentSales()->rows().first()->accessibleName(),
                 QStringLiteral("Walk-in Customer, INV-2025-0008, Paid, ₹50.00"));
        QCOMPARE(_screen->recentSales()->rows().size(), 5);

        // A row opens that sale's invoice preview.
        QTest::mouseClick(_screen->recentSales()->rows().at(2), Qt::LeftButton);
        InvoicePreviewScreen* preview = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<InvoicePreviewScreen*>(window);
                candidate && candidate->isVisible())
                preview = candidate;
        QVERIFY(preview);
        bool titled = preview->windowTitle().contains(QStringLiteral("INV-2025-0006"));
        for (QLabel* label : preview->findChildren<QLabel*>())
            titled = titled || label->text().contains(QStringLiteral("INV-2025-0006"));
        QVERIFY(titled);
    }

    void tilesAndButtonsNavigate_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::newRow("Total Revenue") << "dashboardRevenueCard" << 1;
        QTest::newRow("Total Sales") << "dashboardSalesCard" << 1;
        QTest::newRow("Total Purchases") << "dashboardPurchasesCard" << 4;
        QTest::newRow("Dues Amount") << "dashboardDuesCard" << 5;
        QTest::newRow("New Sale") << "newSaleButton" << 1;
        QTest::newRow("New Purchase") << "newPurchaseButton" << 4;
        QTest::newRow("View All") << "viewAllSalesButton" << 9;
    }
    void tilesAndButtonsNavigate() {
        QFETCH(QString, control);
        QFETCH(int, page);
        open();
        QWidget* widget = _screen->findChild<QWidget*>(control);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        // Comparing the whole list also catches a click that navigates twice.
        QCOMPARE(_pages, QList<int>{page});
    }

    // A store that cannot be read shows that, not figures of zero.
    void failedReadIsShownAsFailure() {
        storeSale("INV-2025-0001", "2025-03-01T09:00:00.000", 100, "Cash");
        open();
        QCOMPARE(card("dashboardSalesCard"), QStringLiteral("+1"));
        // The sales table can still be read, yet all four cards must say Unavailable: one failed
        // read voids the whole summary. The page is opened first, so the failure comes from the
        // refresh.
        store().database().exec("DROP TABLE purchases");
        QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("dashboardRefresh")),
                          Qt::LeftButton);
        for (const char* name :
             {"dashboardRevenueCard", "dashboardSalesCard", "dashboardPurchasesCard", "dashboardDuesCard"})
            QCOMPARE(card(name), QStringLiteral("Unavailable"));
        QVERIFY(!_screen->summary());
        BottomNotice* notice = BottomNotice::current(_screen.get());
        QVERIFY(notice);
        QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
        QVERIFY2(notice->text().startsWith(QStringLiteral("Dashboard error: ")), qPrintable(notice->text()));
        // An empty expected text accepts whatever message is shown, as long as there is one.
        QVERIFY(visibleText("recentSalesFailure", {}));
        QVERIFY(visibleText("chartFailure", {}));
        QVERIFY(!_screen->chart()->isVisible());
    }

    // The curve's geometry: a 14000 floor, a raised top, and one value as one point.
    void chartGeometry() {
        // The margins are 64 and 24 at the sides, 16 above and 30 below. Three values therefore
        // stand at x 64, 364 and 664, and 7000, half of the 14000 top, lies at 316 - 150 = 166.
        const QSizeF size(688, 346); // plot 600 x 300
        QCOMPARE(SalesSplineChart::gridLabels({0, 1000, 3000}),
                 (QStringList{"₹ 0.00", "₹ 3500", "₹ 7000", "₹ 10500", "₹ 14000"}));
        QCOMPARE(SalesSplineChart::gridLabels({20000}).last(), QStringLiteral("₹ 20000"));
        const QList<QPointF> points = SalesSplineChart::points({0, 7000, 14000}, size);
        QCOMPARE(points, (QList<QPointF>{{64, 316}, {364, 166}, {664, 16}}));
        // A lone value sits in the middle of the plot, 500 / 14000 * 300, about 10.7, above the
        // base line at 316.
        QCOMPARE(SalesSplineChart::points({500}, size), (QList<QPointF>{{364, 316 - 500.0 / 14000 * 300}}));
        // A width of 88 is used up by the side margins, 64 + 24.
        QVERIFY(SalesSplineChart::points({1, 2}, QSizeF(88, 100)).isEmpty()); // no room
        SalesSplineChart chart;
        chart.resize(size.toSize());
        chart.setData({500}, {"Mar"});
        chart.show();
        QVERIFY(chart.hasCurve());
        chart.grab(); // paints one value without dividing by zero
    }

private:
    void open() {
        _screen =
            std::make_unique<DashboardScreen>(_fixture->context(), [this](int page) { _pages << page; });
        _screen->resize(1280, 720);
        _screen->show();
    }
    // A missing card gives a text that no expected figure equals, so the comparison fails readably
    // instead of following a null pointer.
    QString card(const char* name) const {
        auto* found = _screen->findChild<MetricCard*>(QString::fromLatin1(name));
        return found ? found->value() : QStringLiteral("<no card>");
    }
    // isVisible() is also false when a parent is hidden, so a label inside a hidden panel does not
    // count as shown.
    bool visibleText(const char* name, const QString& text) const {
        auto* label = _screen->findChild<QLabel*>(QString::fromLatin1(name));
        if (!label || !label->isVisible())
            return false;
        return text.isEmpty() ? !label->text().isEmpty() : label->text() == text;
    }

    // Members are destroyed in reverse order, so the page still goes before the fixture if
    // cleanup() has not run.
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<DashboardScreen> _screen;
    QList<int> _pages;
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
