#pragma once

#include "providers/DashboardSummary.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class MetricCard;
class QBoxLayout;
class QGridLayout;
class QLabel;
class RecentSalesCard;
class SalesSplineChart;

// The first page after sign-in (page 0 of the shell): the revenue, sales, purchases and dues, the
// sales of the last six months as a curve, and the five latest sales, with ways to start a sale or
// a purchase. Everything comes from small queries of its own, read each time the page is shown and
// on "Refresh" (F5). A failed read is shown as one: the figures say "Unavailable", never ₹0.00.
class DashboardScreen : public QWidget {
    Q_OBJECT

public:
    DashboardScreen(AppContext& ctx, std::function<void(int)> navigate, QWidget* parent = nullptr);

    // Reads the figures again and redraws.
    void reload();
    // What the page shows now; none when the last read failed.
    const std::optional<DashboardSummary>& summary() const { return _summary; }
    SalesSplineChart* chart() const { return _chart; }
    RecentSalesCard* recentSales() const { return _recent; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildOverview();
    void redraw(const std::optional<QString>& failure);
    void arrange();

    AppContext& _ctx;
    std::function<void(int)> _navigate;
    std::optional<DashboardSummary> _summary;
    MetricCard* _revenueCard = nullptr;
    MetricCard* _salesCard = nullptr;
    MetricCard* _purchasesCard = nullptr;
    MetricCard* _duesCard = nullptr;
    QGridLayout* _tiles = nullptr;
    QBoxLayout* _cards = nullptr;
    SalesSplineChart* _chart = nullptr;
    QLabel* _chartFailure = nullptr;
    RecentSalesCard* _recent = nullptr;
    bool _wide = true;
};
