/*
 * Builds the dashboard once and then only refills it. The constructor creates the tiles and cards
 * and shows placeholders without touching the database; the first read comes with the first show
 * event. reload() is the one place that reads: it sets or clears _summary and hands over to
 * redraw(), which chooses between figures, failure and placeholder from that state. Layout is
 * separate: arrange() moves the same widgets between the wide and the narrow grid and never reads
 * data.
 */
#include "DashboardScreen.h"

#include "RecentSalesCard.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/MetricCard.h"
#include "components/common/ResponsiveWindow.h"
#include "components/dashboard/SalesSplineChart.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/CustomerProvider.h"
#include "screens/pos/InvoicePreviewScreen.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>

namespace {

// Shared by the chart card and the recent sales card, so that they line up when side by side.
constexpr int kCardHeight = 380;

QPushButton* headerButton(const QString& objectName, const QString& text, Icons::Kind icon, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon, Qt::white, 16), text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("role", QStringLiteral("primary"));
    button->setAutoDefault(false);
    return button;
}

} // namespace

DashboardScreen::DashboardScreen(AppContext& ctx, std::function<void(int)> navigate, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _navigate(std::move(navigate)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    setProperty("role", QStringLiteral("page"));
    // Created without a parent; the scroll area takes ownership in setWidget() further down.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("dashboardBody"));
    auto* column = new QVBoxLayout(body);
    column->setSpacing(20);
    column->addWidget(buildHeader());

    // Creates a tile with an empty value, which redraw() fills, and leaves it out of the grid,
    // since its cell depends on the width and is set by arrange(). The click handler copies the
    // page number because it outlives this constructor.
    const auto tile = [&](const char* name, const QString& title, const QString& subtitle, Icons::Kind icon,
                          AppTheme::Status color, int page) {
        auto* card = new MetricCard(
            title, QString(), subtitle, icon, AppTheme::status(color), [this, page] { _navigate(page); },
            body);
        card->setObjectName(QString::fromLatin1(name));
        card->setMaximumSize(320, 136);
        return card;
    };
    _revenueCard = tile("dashboardRevenueCard", QStringLiteral("Total Revenue"),
                        QStringLiteral("Total from all completed sales."), Icons::Kind::Ledger,
                        AppTheme::Status::Indigo, 1);
    _salesCard = tile("dashboardSalesCard", QStringLiteral("Total Sales"),
                      QStringLiteral("Total number of completed sales."), Icons::Kind::Cart,
                      AppTheme::Status::Blue, 1);
    _purchasesCard = tile("dashboardPurchasesCard", QStringLiteral("Total Purchases"),
                          QStringLiteral("Total number of completed purchases."), Icons::Kind::Purchases,
                          AppTheme::Status::Green, 4);
    _duesCard = tile("dashboardDuesCard", QStringLiteral("Dues Amount"),
                     QStringLiteral("Total amount receivable from customers."), Icons::Kind::Warning,
                     AppTheme::Status::Red, 5);
    _tiles = new QGridLayout;
    _tiles->setSpacing(16);
    column->addLayout(_tiles);

    _recent = new RecentSalesCard(
        [this] { _navigate(9); },
        [this](const InvoiceModel& invoice) { InvoicePreviewScreen::open(_ctx, invoice, this); }, body);
    _recent->setFixedHeight(kCardHeight);
    _cards = new QBoxLayout(QBoxLayout::LeftToRight);
    _cards->setSpacing(20);
    // The stretch factors share the width 13 to 10: of 1150 px free for both cards, the chart gets
    // about 650 and the recent sales about 500.
    _cards->addWidget(buildOverview(), 13);
    _cards->addWidget(_recent, 10);
    column->addLayout(_cards);
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The dues follow the customers' balances.
    connect(&_ctx.get<CustomerProvider>(), &CustomerProvider::changed, this, [this] {
        // A hidden page skips the read, as showEvent() reloads anyway when it is shown again.
        if (isVisible())
            reload();
    });
    // Both calls need all the widgets above to exist. This one puts the tiles into the grid for
    // the first time.
    arrange();
    // With no summary and no failure yet, the tiles show an ellipsis until the first read.
    redraw(std::nullopt);
}

QWidget* DashboardScreen::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Dashboard"), header);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    title->setProperty("role", QStringLiteral("title"));
    row->addWidget(title, 1);
    auto* refresh =
        new QPushButton(Icons::icon(Icons::Kind::Refresh, AppTheme::status(AppTheme::Status::Blue), 16),
                        QStringLiteral("Refresh"), header);
    refresh->setObjectName(QStringLiteral("dashboardRefresh"));
    refresh->setAccessibleName(refresh->text());
    refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &DashboardScreen::reload);
    // The shortcut works only while the focus is on this page or one of its children, so F5 stays
    // free for other pages.
    auto* f5 =
        new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::reload);
    auto* sale =
        headerButton(QStringLiteral("newSaleButton"), QStringLiteral("New Sale"), Icons::Kind::Plus, header);
    connect(sale, &QPushButton::clicked, this, [this] { _navigate(1); });
    auto* purchase = headerButton(QStringLiteral("newPurchaseButton"), QStringLiteral("New Purchase"),
                                  Icons::Kind::Purchases, header);
    connect(purchase, &QPushButton::clicked, this, [this] { _navigate(4); });
    row->addWidget(refresh);
    row->addWidget(sale);
    row->addWidget(purchase);
    return header;
}

QWidget* DashboardScreen::buildOverview() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("salesOverviewCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setFixedHeight(kCardHeight);
    auto* layout = new QVBoxLayout(card);
    auto* title = new QLabel(QStringLiteral("Sales Overview"), card);
    title->setProperty("role", QStringLiteral("sectionTitle"));
    auto* subtitle = new QLabel(QStringLiteral("Sales trends over the past 6 months."), card);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    _chart = new SalesSplineChart(card);
    // The failure text and the chart share the same space with equal stretch; redraw() hides one
    // when it shows the other.
    _chartFailure = new QLabel(card);
    _chartFailure->setObjectName(QStringLiteral("chartFailure"));
    _chartFailure->setProperty("role", QStringLiteral("fieldError"));
    _chartFailure->setWordWrap(true);
    _chartFailure->setAlignment(Qt::AlignCenter);
    _chartFailure->hide();
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(_chart, 1);
    layout->addWidget(_chartFailure, 1);
    return card;
}

void DashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; only a show from within the program triggers a read.
    if (!event->spontaneous())
        reload();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Four tiles in a row and the two cards side by side on a wide window; two rows of two tiles and
// the cards one above the other on a narrow one.
void DashboardScreen::arrange() {
    const bool wide = Responsive::isDesktop(this);
    // Resize events come in quick succession, so nothing is done while the layout kind is
    // unchanged. The count matters for the first call: _wide starts as true, and without it a wide
    // window would never get its tiles.
    if (wide == _wide && _tiles->count() == 4)
        return;
    _wide = wide;
    MetricCard* const cards[] = {_revenueCard, _salesCard, _purchasesCard, _duesCard};
    // removeWidget() only takes a tile out of the layout and does not delete it. On the first call
    // the grid is still empty and this changes nothing.
    for (MetricCard* card : cards)
        _tiles->removeWidget(card);
    // The third tile (i = 2) goes to row 0, column 2 when wide and to row 1, column 0 when narrow.
    for (int i = 0; i < 4; ++i)
        _tiles->addWidget(cards[i], wide ? 0 : i / 2, wide ? i : i % 2);
    _cards->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Safe to call repeatedly, each time replacing the whole summary. Only KestoraError is turned into
// a message on the page; other exceptions pass through to the caller.
void DashboardScreen::reload() {
    try {
        _summary = DashboardSummary::read(DatabaseHelper::instance(), Clock::now().date());
        redraw(std::nullopt);
    } catch (const KestoraError& error) {
        // Old figures are dropped before redrawing, because redraw() would otherwise show them as
        // current and ignore the failure.
        _summary.reset();
        redraw(error.message());
        BottomNotice::showError(this, QStringLiteral("Dashboard error: ") + error.message());
    }
}

// A summary takes precedence over `failure`, which matters only when there is none. Without
// either, just the tiles change and the two cards are left as they are.
void DashboardScreen::redraw(const std::optional<QString>& failure) {
    if (!_summary) {
        // Never zeros that were not read: the tiles say the figures are missing.
        const QString unavailable = failure ? QStringLiteral("Unavailable") : QStringLiteral("\u2026");
        for (MetricCard* card : {_revenueCard, _salesCard, _purchasesCard, _duesCard})
            card->setValue(unavailable);
        if (failure) {
            _recent->setFailed(*failure);
            _chart->hide();
            _chartFailure->setText(QStringLiteral("Sales could not be read: ") + *failure);
            _chartFailure->show();
        }
        return;
    }
    // Undoes an earlier failure, so that a successful retry brings the chart back.
    _chartFailure->hide();
    _chart->show();
    // Refers into _summary, so the summary must not be replaced while the figures are in use here.
    const DatabaseHelper::DashboardFigures& figures = _summary->figures;
    _revenueCard->setValue(Formatters::currency(figures.salesTotal));
    // The plus sign is part of the text, not a change since the last read: 12 invoices show as
    // "+12", none as "+0".
    _salesCard->setValue(QStringLiteral("+") + QString::number(figures.invoiceCount));
    _purchasesCard->setValue(QStringLiteral("+") + QString::number(figures.purchaseCount));
    _duesCard->setValue(Formatters::currency(figures.customerDues));
    _recent->setSales(_summary->recentSales);
    _chart->setData(_summary->monthlySales, _summary->monthLabels);
}
