#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class MetricCard;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SalesHistoryModel;

// The stored sales invoices, newest first (the 200 newest that pass the filters), with their
// totals, a search, a payment-mode filter and a one-day date filter; any invoice reopens in the
// invoice preview for reprinting. A shell page (with a way to the billing page) or a separate page
// opened from the counter (without one). Only reads.
class SalesHistoryScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int loadLimit = 200;
    // How long typing must pause before the search runs.
    static constexpr int kSearchPauseMs = 250;

    // `openPosTerminal`, when given, shows the billing page ("Open POS Terminal (F1)").
    explicit SalesHistoryScreen(AppContext& ctx, std::function<void()> openPosTerminal = {},
                                QWidget* parent = nullptr);

    // The separate full page "Sales History" (without the way to the billing page) over `anchor`'s
    // window, with a back button; it is deleted when closed.
    static QWidget* openAsPage(AppContext& ctx, QWidget* anchor);

    bool isLoading() const { return _loading; }
    // True while typed text waits for its pause before the search runs.
    bool isSearchPending() const;
    std::optional<QDate> dateFilter() const { return _dateFilter; }
    SalesHistoryModel* model() const { return _model; }
    QTableView* table() const { return _table; }

    void setDateFilter(std::optional<QDate> day);
    void openDatePicker();
    void openPreview(int row);
    // Asks the store again with the current filters.
    void reload();

protected:
    // Coming back to the page counts as opening it again: the list is read anew, so sales made at
    // the counter meanwhile are there.
    void showEvent(QShowEvent* event) override;

private:
    void _buildHeader(QVBoxLayout* layout);
    void _buildTotals(QVBoxLayout* layout);
    void _buildFilters(QVBoxLayout* layout);
    void _buildList(QVBoxLayout* layout);
    void _redraw();

    AppContext& _ctx;
    std::function<void()> _openPosTerminal;
    bool _loading = true;
    std::optional<QDate> _dateFilter;
    SalesHistoryModel* _model;

    QLineEdit* _search;
    QTimer* _searchPause;
    QComboBox* _mode;
    QPushButton* _dateButton;
    QToolButton* _clearDate;
    MetricCard* _countCard;
    MetricCard* _revenueCard;
    MetricCard* _receivedCard;
    MetricCard* _dueCard;
    QStackedWidget* _states;
    QTableView* _table;
};
