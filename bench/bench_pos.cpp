// The counter on a large shop's file: a ten-line credit sale checked out and committed, the state
// objects following it, its invoice number, and the bill arithmetic a redraw reads.

#include "support/LargeShop.h"
#include "support/TargetReporter.h"

#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"

#include <QElapsedTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
constexpr int kLines = 10;

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

struct Product {
    MedicineModel medicine;
    BatchModel batch;
};

// Ten in-stock batches of different medicines, one of them a scheduled drug when the shop has one,
// so the sale writes every kind of row.
std::vector<Product> pickProducts() {
    std::vector<Product> products;
    SQLite::Statement scheduled(
        store().database(), "SELECT b.id AS batch_id, m.id AS medicine_id FROM batches b JOIN medicines m "
                            "ON m.id = b.medicine_id WHERE b.stock_quantity > 0 AND m.schedule_type = "
                            "'Schedule H1' LIMIT 1");
    SQLite::Statement plain(
        store().database(),
        "SELECT b.id AS batch_id, m.id AS medicine_id FROM batches b JOIN medicines m "
        "ON m.id = b.medicine_id WHERE b.stock_quantity > 0 AND m.schedule_type = 'Normal' "
        "GROUP BY m.id LIMIT ?");
    plain.bind(1, kLines);
    for (SQLite::Statement* query : {&scheduled, &plain}) {
        while (query->executeStep() && products.size() < static_cast<size_t>(kLines)) {
            const Json ids = SqlRow::read(*query);
            const QString batchId = QString::fromStdString(ids["batch_id"].get<std::string>());
            const QString medicineId = QString::fromStdString(ids["medicine_id"].get<std::string>());
            products.push_back(
                {MedicineModel::fromMap(store().rowById(QStringLiteral("medicines"), medicineId)),
                 BatchModel::fromMap(store().rowById(QStringLiteral("batches"), batchId))});
        }
    }
    return products;
}

CustomerModel pickCustomer() {
    SQLite::Statement query(store().database(), "SELECT * FROM customers LIMIT 1");
    if (!query.executeStep())
        throw std::runtime_error("the large shop has no customers");
    return CustomerModel::fromMap(SqlRow::read(query));
}

// Half the lines as strips, half as loose tablets (quantities 1..5, 3..15).
void fillCart(PosProvider& pos, const std::vector<Product>& products, const CustomerModel& customer) {
    for (size_t i = 0; i < products.size(); ++i) {
        const bool loose = i % 2 == 1;
        pos.addItem(products[i].medicine, products[i].batch,
                    loose ? QStringLiteral("Tablet") : QStringLiteral("Strip"));
        pos.updateQuantity(static_cast<int>(i), 1 + static_cast<int>(i % 5) * (loose ? 3 : 1));
    }
    pos.selectCustomer(customer);
    pos.setOverallDiscount(5);
    pos.setPaymentMode(QStringLiteral("Credit (Khata)"));
}

std::int64_t lastRowid(const char* table) {
    return store()
        .database()
        .execAndGet(std::string("SELECT COALESCE(MAX(rowid), 0) FROM ") + table)
        .getInt64();
}

// Takes the benchmark's sales back out so the cached file keeps its counts, stock and balances.
class SaleUndo {
public:
    SaleUndo(const std::vector<Product>& products, const CustomerModel& customer) : _customer(customer) {
        for (const char* table : kTables)
            _rowids.push_back(lastRowid(table));
        for (const Product& p : products) {
            const Json row = store().rowById(QStringLiteral("batches"), p.batch.id);
            _stock.emplace_back(p.batch.id, Json{{"id", p.batch.id.toStdString()},
                                                 {"stock_quantity", row["stock_quantity"]},
                                                 {"loose_tablets", row["loose_tablets"]}});
        }
        _balance = store().rowById(QStringLiteral("customers"), customer.id)["outstanding_balance"];
    }

    void undo() {
        SQLite::Transaction tx(store().database());
        for (size_t i = 0; i < std::size(kTables); ++i) {
            SQLite::Statement remove(store().database(),
                                     std::string("DELETE FROM ") + kTables[i] + " WHERE rowid > ?");
            remove.bind(1, _rowids[i]);
            remove.exec();
        }
        for (const auto& [id, stock] : _stock)
            store().updateRow(QStringLiteral("batches"), stock);
        store().updateRow(QStringLiteral("customers"),
                          Json{{"id", _customer.id.toStdString()}, {"outstanding_balance", _balance}});
        tx.commit();
    }

private:
    static constexpr const char* kTables[] = {"invoices", "invoice_items", "nrx_register", "ledger_entries",
                                              "sync_queue"};
    CustomerModel _customer;
    std::vector<std::int64_t> _rowids;
    std::vector<std::pair<QString, Json>> _stock;
    Json _balance;
};

// The payment dialog's confirm: number the sale, write it all in one transaction, commit to disk.
void BM_Checkout10Lines(benchmark::State& state) {
    const std::vector<Product> products = pickProducts();
    const CustomerModel customer = pickCustomer();
    SaleUndo undo(products, customer);
    PosProvider pos;
    for (auto _ : state) {
        state.PauseTiming();
        fillCart(pos, products, customer);
        state.ResumeTiming();
        const InvoiceModel invoice = pos.checkout();
        benchmark::DoNotOptimize(invoice.id.constData());
    }
    state.counters["lines"] = static_cast<double>(products.size());
    undo.undo(); // not timed
}
BENCHMARK(BM_Checkout10Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// For information: the same sale without waiting for the disk at the commit (synchronous=NORMAL
// under WAL), which splits the figure above into the work and the flush. Restores FULL after.
void BM_Checkout10LinesNoFlush(benchmark::State& state) {
    store().database().exec("PRAGMA synchronous = NORMAL");
    BM_Checkout10Lines(state);
    store().database().exec("PRAGMA synchronous = FULL");
}
BENCHMARK(BM_Checkout10LinesNoFlush)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// After a sale, the time the state objects take to show its stock and balance: from the store's
// change notice to the last listener, with the catalogue and the customers loaded as at the counter.
void BM_SaleReachesTheLists(benchmark::State& state) {
    const std::vector<Product> products = pickProducts();
    const CustomerModel customer = pickCustomer();
    SaleUndo undo(products, customer);
    QElapsedTimer clock;
    qint64 startedNs = 0;
    qint64 endedNs = 0;
    // Connected first and last, these two bracket every listener of the notice.
    QObject::connect(&store().notifier(), &StoreNotifier::committed,
                     [&] { startedNs = clock.nsecsElapsed(); });
    InventoryProvider inventory;
    CustomerProvider customers;
    inventory.loadInventory();
    customers.loadCustomers();
    PosProvider pos;
    const QMetaObject::Connection last = QObject::connect(&store().notifier(), &StoreNotifier::committed,
                                                          [&] { endedNs = clock.nsecsElapsed(); });
    clock.start();
    for (auto _ : state) {
        fillCart(pos, products, customer);
        pos.checkout();
        state.SetIterationTime(static_cast<double>(endedNs - startedNs) / 1e9);
    }
    QObject::disconnect(last);
    QObject::disconnect(&store().notifier(), nullptr, nullptr, nullptr);
    undo.undo(); // not timed
}
BENCHMARK(BM_SaleReachesTheLists)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// For information: the invoice number alone, read from the counter the invoices keep.
void BM_NextInvoiceNumber(benchmark::State& state) {
    for (auto _ : state) {
        const QString number = store().getNextInvoiceNumber();
        benchmark::DoNotOptimize(number.constData());
    }
}
BENCHMARK(BM_NextInvoiceNumber)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// For information: every amount a redraw of the counter reads, on a ten-line bill.
void BM_BillAmounts10Lines(benchmark::State& state) {
    const std::vector<Product> products = pickProducts();
    PosProvider pos;
    fillCart(pos, products, pickCustomer());
    for (auto _ : state) {
        double sum = pos.subtotal() + pos.totalDiscount() + pos.taxAmount() + pos.rawTotal() +
                     pos.roundOff() + pos.grandTotal() + pos.changeAmount();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BillAmounts10Lines)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop", [] { LargeShop::open(); },
        {
            {"checkout of a 10-line sale, committed", "BM_Checkout10Lines", 10},
            {"stock and balance on every list after that sale", "BM_SaleReachesTheLists", 5},
        });
}
