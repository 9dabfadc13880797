#pragma once

#include <QWidget>

class AccountList;
class DaybookModel;
class LedgerProvider;
class MetricCard;
class QBoxLayout;
class QLabel;

// "Daybook (Cashflow)": today's money in, out and net, with the counter's sales by payment mode, the
// khata receipts, supplier payments and expenses behind them, and every ledger entry, newest first.
class DaybookTab : public QWidget {
    Q_OBJECT

public:
    // The tiles sit side by side from this width on, stacked below it.
    static constexpr int kSideBySideWidth = 650;

    explicit DaybookTab(LedgerProvider& ledger, QWidget* parent = nullptr);

    MetricCard* cashIn() const { return _cashIn; }
    MetricCard* cashOut() const { return _cashOut; }
    MetricCard* net() const { return _net; }
    QLabel* breakdown() const { return _breakdown; }
    AccountList* list() const { return _list; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LedgerProvider& _ledger;
    MetricCard* _cashIn;
    MetricCard* _cashOut;
    MetricCard* _net;
    QBoxLayout* _tiles;
    QLabel* _breakdown;
    DaybookModel* _model;
    AccountList* _list;
};
