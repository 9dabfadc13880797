/*
 * Shows the day's cash figures above the paged ledger list, all read from one LedgerProvider. The
 * provider's change signal drives refresh(), which rewrites the three tiles and the breakdown line
 * and then has DaybookModel catch up with the entries. Reading a further page starts in the model,
 * when the view scrolls, and a failure comes back through the callback given here and appears as a
 * notice. Resizing only changes the direction of the tile row.
 */
#include "DaybookTab.h"

#include "AccountList.h"
#include "DaybookModel.h"
#include "components/common/BottomNotice.h"
#include "components/common/MetricCard.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "providers/LedgerProvider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

DaybookTab::DaybookTab(LedgerProvider& ledger, QWidget* parent)
    : QWidget(parent), _ledger(ledger),
      _cashIn(new MetricCard(QStringLiteral("Cash Inflow (Sales & Receipts)"), {}, QStringLiteral("Today"),
                             Icons::Kind::Cart, AppTheme::status(AppTheme::Status::Green))),
      _cashOut(new MetricCard(QStringLiteral("Cash Outflow (Supplier & Expenses)"), {},
                              QStringLiteral("Today"), Icons::Kind::Suppliers,
                              AppTheme::status(AppTheme::Status::Red))),
      _net(new MetricCard(QStringLiteral("Net Day Cash Balance"), {}, QStringLiteral("Today"),
                          Icons::Kind::Ledger, AppTheme::lightTheme().primary)),
      _tiles(new QBoxLayout(QBoxLayout::LeftToRight)), _breakdown(new QLabel),
      _model(new DaybookModel(
          ledger,
          [this](const QString& message) {
              // Runs when fetchMore() fails. The model is a child of this tab, so the captured
              // pointer outlives it.
              BottomNotice::showError(this, QStringLiteral("Ledger error: ") + message);
          },
          this)) {
    setObjectName(QStringLiteral("daybookTab"));
    _cashIn->setObjectName(QStringLiteral("daybookCashIn"));
    _cashOut->setObjectName(QStringLiteral("daybookCashOut"));
    _net->setObjectName(QStringLiteral("daybookNet"));
    auto* layout = new QVBoxLayout(this);
    _tiles->addWidget(_cashIn);
    _tiles->addWidget(_cashOut);
    _tiles->addWidget(_net);
    layout->addLayout(_tiles);
    _breakdown->setObjectName(QStringLiteral("daybookBreakdown"));
    _breakdown->setWordWrap(true);
    _breakdown->setProperty("role", QStringLiteral("subtitle"));
    layout->addWidget(_breakdown);
    _list = new AccountList(QStringLiteral("daybookList"), QStringLiteral("Daybook (Cashflow)"), _model,
                            QStringLiteral("No transactions recorded in ledger."), this);
    layout->addWidget(_list, 1);
    connect(&_ledger, &LedgerProvider::changed, this, &DaybookTab::refresh);
    // The signal reports later changes only, so the first fill is done by hand, once the tiles,
    // label and list exist.
    refresh();
}

void DaybookTab::refresh() {
    _cashIn->setValue(Formatters::currency(_ledger.dayCashIn()));
    _cashOut->setValue(Formatters::currency(_ledger.dayCashOut()));
    _net->setValue(Formatters::currency(_ledger.netDayCashflow()));
    // Each payment mode becomes one "mode amount" piece, and the pieces are joined with bullets.
    // With no counter sales the line shows a formatted zero instead of a gap.
    QStringList sales;
    for (const auto& [mode, amount] : _ledger.dayCounterSales())
        sales << mode + QLatin1Char(' ') + Formatters::currency(amount);
    // The provider hands out the day's expenses as a list, so their sum is made here.
    double expenses = 0;
    for (const ExpenseModel& expense : _ledger.dayExpenses())
        expenses += expense.amount;
    // The four texts go into a single arg() call, which fills all places in one pass. Chained
    // calls would search text already inserted, and a payment mode containing "%2" would then be
    // replaced too.
    _breakdown->setText(
        QStringLiteral("Counter sales: %1  |  Khata receipts: %2  |  Supplier payments: %3  |  "
                       "Expenses: %4")
            .arg(sales.isEmpty() ? Formatters::currency(0) : sales.join(QStringLiteral(" • ")),
                 Formatters::currency(_ledger.dayReceipts()),
                 Formatters::currency(_ledger.daySupplierPayments()), Formatters::currency(expenses)));
    // The accessible name is a copy of the text, so it has to be set again after each change.
    _breakdown->setAccessibleName(_breakdown->text());
    // DaybookModel does not listen to the provider itself. Without this call its row count would
    // stay behind the list that its data() reads.
    _model->sync();
}

void DaybookTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 650 pixels the tiles are side by side, at 649 they are stacked. The same layout is
    // turned, so the tiles keep their order and are not created again.
    _tiles->setDirection(event->size().width() >= kSideBySideWidth ? QBoxLayout::LeftToRight
                                                                   : QBoxLayout::TopToBottom);
}
