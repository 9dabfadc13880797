// Accounts on a large shop's file: a payment recorded and committed (balance, ledger entry and its
// queue rows), a party's ledger read, the day book's state and today's figures, and the
// "Ledgers & Khata" page offscreen: opening it and switching to each tab until drawn.

#include "support/LargeShop.h"
#include "support/ProgramServices.h"
#include "support/TargetReporter.h"

#include "app/AppContext.h"
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/CustomerProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/ledger/LedgerDashboardScreen.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kRepetitions = 5;

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

std::int64_t lastRowid(const char* table) {
    return store()
        .database()
        .execAndGet(std::string("SELECT COALESCE(MAX(rowid), 0) FROM ") + table)
        .getInt64();
}

void removeRowsAfter(const char* table, std::int64_t rowid) {
    SQLite::Statement remove(store().database(), std::string("DELETE FROM ") + table + " WHERE rowid > ?");
    remove.bind(1, rowid);
    remove.exec();
}

// The customer with the most ledger entries: the account a khata screen is slowest to show.
CustomerModel busiestCustomer() {
    SQLite::Statement query(store().database(),
                            "SELECT c.* FROM customers c JOIN ledger_entries l ON l.party_id = c.id "
                            "WHERE l.party_type = 'customer' GROUP BY c.id ORDER BY COUNT(*) DESC LIMIT 1");
    if (!query.executeStep())
        throw std::runtime_error("the large shop has no customer with ledger entries");
    return CustomerModel::fromMap(SqlRow::read(query));
}

// One customer payment per iteration, committed to disk, as the collect-payment dialog records it.
// Entry ids come from the millisecond clock, so each iteration is pinned one millisecond later
// (in a year no generated entry uses). Everything written is removed afterwards so the cached file
// keeps its counts and balances.
void BM_RecordPartyPayment(benchmark::State& state) {
    const CustomerModel customer = busiestCustomer();
    const std::int64_t ledgerBefore = lastRowid("ledger_entries");
    const std::int64_t queueBefore = lastRowid("sync_queue");
    qint64 millis = QDateTime(QDate(2031, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    for (auto _ : state) {
        Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(++millis));
        store().recordPartyPayment(customer.id, customer.name, QStringLiteral("customer"), 1,
                                   QStringLiteral("Cash"), QString());
    }
    // After the loop: not timed.
    Clock::setNowForTesting(std::nullopt);
    removeRowsAfter("ledger_entries", ledgerBefore);
    removeRowsAfter("sync_queue", queueBefore);
    SQLite::Statement restore(store().database(),
                              "UPDATE customers SET outstanding_balance = ? WHERE id = ?");
    restore.bind(1, customer.outstandingBalance);
    restore.bind(2, customer.id.toStdString());
    restore.exec();
}
BENCHMARK(BM_RecordPartyPayment)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// The ledger dialog of one customer: that account's entries, newest first.
void BM_GetCustomerLedger(benchmark::State& state) {
    const CustomerModel customer = busiestCustomer();
    CustomerProvider customers;
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<LedgerEntryModel> entries = customers.getCustomerLedger(customer.id);
        rows = entries.size();
        benchmark::DoNotOptimize(entries.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetCustomerLedger)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// For information: the customer list as the khata screen loads it.
void BM_LoadCustomers(benchmark::State& state) {
    CustomerProvider customers;
    for (auto _ : state) {
        customers.loadCustomers();
        benchmark::DoNotOptimize(customers.customers().constData());
    }
    state.counters["rows"] = static_cast<double>(customers.customers().size());
}
BENCHMARK(BM_LoadCustomers)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// The day book's state as a payment or an expense leaves it: the newest page of entries, today's
// entries and each day's totals from the store, and the expenses; then today's figures.
void BM_LoadLedgerDataAndDayFigures(benchmark::State& state) {
    LedgerProvider ledger;
    double net = 0;
    for (auto _ : state) {
        ledger.loadLedgerData();
        net = ledger.netDayCashflow();
        benchmark::DoNotOptimize(net);
    }
    state.counters["entries held"] = static_cast<double>(ledger.ledgerEntries().size());
}
BENCHMARK(BM_LoadLedgerDataAndDayFigures)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// The services and context a running program hands the accounts page.
using Accounts = ProgramServices;

Accounts& accounts() {
    static Accounts instance;
    return instance;
}

// "Ledgers & Khata" opened: the page made, shown, its first load (day book, 5,000 customers, the
// suppliers) and its first frame drawn.
void BM_OpenLedgerScreen(benchmark::State& state) {
    Accounts& a = accounts();
    for (auto _ : state) {
        auto screen = std::make_unique<LedgerDashboardScreen>(a.ctx);
        screen->resize(1280, 720);
        screen->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(screen->grab());
        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLedgerScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// Switching to one tab (argument: its index) until it is drawn.
void BM_SwitchLedgerTab(benchmark::State& state) {
    Accounts& a = accounts();
    LedgerDashboardScreen screen(a.ctx);
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
    const int tab = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        screen.tabs()->setCurrentIndex(tab == 0 ? 1 : 0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        screen.tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(screen.grab());
    }
}
BENCHMARK(BM_SwitchLedgerTab)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    // Widgets without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop", [] { LargeShop::open(); },
        {
            // One durable commit (WAL, synchronous=FULL) is most of a payment's time: a bare one-row commit
            // measured about 4 ms on the shared benchmark machine. Ten leaves room for that and still shows a
            // payment that starts scanning a large table.
            {"recordPartyPayment (balance, entry, two queue rows, committed)", "BM_RecordPartyPayment", 10},
            {"getCustomerLedger of the busiest customer", "BM_GetCustomerLedger", 15},
            {"ledger state and today's figures (500,000 entries)", "BM_LoadLedgerDataAndDayFigures", 20},
            {"opening Ledgers & Khata to its first frame", "BM_OpenLedgerScreen", 50},
            {"switching to Customer Khata (Dues)", "BM_SwitchLedgerTab/0", 50},
            {"switching to Supplier Payables", "BM_SwitchLedgerTab/1", 50},
            {"switching to Daybook (Cashflow)", "BM_SwitchLedgerTab/2", 50},
            {"switching to Shop Expenses", "BM_SwitchLedgerTab/3", 50},
        });
}
