// Stock on a large shop's file: the catalogue load into the inventory state, a search keystroke,
// the three expiry lists of the expiry radar, and recording a ten-line supplier invoice.

#include "support/LargeShop.h"
#include "support/TargetReporter.h"

#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/PurchaseProvider.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <vector>

namespace {

constexpr int kRepetitions = 5;

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// One inventory state for the whole run, loaded once (the screens share one the same way).
InventoryProvider& inventory() {
    static InventoryProvider provider(store());
    static const bool loaded = [] {
        provider.loadInventory();
        return true;
    }();
    Q_UNUSED(loaded);
    return provider;
}

// From the store into the held lists, with the search index of the names.
void BM_LoadInventory(benchmark::State& state) {
    InventoryProvider provider(store());
    for (auto _ : state)
        provider.loadInventory();
    state.counters["medicines"] = static_cast<double>(provider.medicines().size());
    state.counters["batches"] = static_cast<double>(provider.batches().size());
}
BENCHMARK(BM_LoadInventory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// One keystroke on the billing or inventory screen: store the text, then read the filtered list.
void searchKeystroke(benchmark::State& state, const QString& query) {
    InventoryProvider& provider = inventory();
    qsizetype rows = 0;
    for (auto _ : state) {
        provider.setSearchQuery(query);
        const QList<MedicineModel> found = provider.filteredMedicines();
        rows = found.size();
        benchmark::DoNotOptimize(found.constData());
    }
    provider.setSearchQuery(QString());
    state.counters["rows"] = static_cast<double>(rows);
}

// The first letter typed matches a large share of the catalogue.
void BM_SearchKeystrokeFirstLetter(benchmark::State& state) {
    searchKeystroke(state, QStringLiteral("p"));
}
BENCHMARK(BM_SearchKeystrokeFirstLetter)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// By brand name or generic name.
void BM_SearchKeystrokePara(benchmark::State& state) {
    searchKeystroke(state, QStringLiteral("para"));
}
BENCHMARK(BM_SearchKeystrokePara)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// A barcode being scanned in: only the barcode test can match.
void BM_SearchKeystrokeBarcode(benchmark::State& state) {
    searchKeystroke(state, QStringLiteral("8904"));
}
BENCHMARK(BM_SearchKeystrokeBarcode)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// What the expiry radar reads on each redraw: all three lists.
void BM_ExpiryLists(benchmark::State& state) {
    InventoryProvider& provider = inventory();
    qsizetype expired = 0, urgent = 0, near = 0;
    for (auto _ : state) {
        const QList<BatchModel> a = provider.expiredBatches();
        const QList<BatchModel> b = provider.urgentExpiringBatches();
        const QList<BatchModel> c = provider.nearExpiringBatches();
        expired = a.size();
        urgent = b.size();
        near = c.size();
        benchmark::DoNotOptimize(a.constData());
        benchmark::DoNotOptimize(b.constData());
        benchmark::DoNotOptimize(c.constData());
    }
    state.counters["batches"] = static_cast<double>(provider.batches().size());
    state.counters["expired"] = static_cast<double>(expired);
    state.counters["urgent"] = static_cast<double>(urgent);
    state.counters["near"] = static_cast<double>(near);
}
BENCHMARK(BM_ExpiryLists)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly();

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

// A ten-line unpaid supplier invoice: five lines top up existing batches, five make new ones. The
// rows written are removed and the batches and supplier put back afterwards, so the cached file
// keeps its counts.
void BM_RecordTenLinePurchase(benchmark::State& state) {
    const QList<MedicineModel> medicines = inventory().medicines();
    const QList<BatchModel> batches = inventory().batches();
    const QList<SupplierModel> suppliers = store().getSuppliers();
    const SupplierModel& supplier = suppliers.at(0);

    const char* tables[] = {"purchases", "purchase_items", "batches", "ledger_entries", "sync_queue"};
    std::int64_t before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = lastRowid(tables[i]);
    std::vector<Json> toppedUp;
    for (int i = 0; i < 5; ++i)
        toppedUp.push_back(store().rowById(QStringLiteral("batches"), batches.at(i * 97).id));

    // Lines 0-4 top up existing batches of their medicines; lines 5-9 bring new batches.
    QList<MedicineModel> lineMedicines;
    for (int i = 0; i < 10; ++i) {
        const QString wanted = i < 5 ? batches.at(i * 97).medicineId : medicines.at(i * 1000).id;
        for (const MedicineModel& m : medicines) {
            if (m.id == wanted) {
                lineMedicines.append(m);
                break;
            }
        }
    }

    PurchaseProvider purchases(store());
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        purchases.setSupplier(supplier);
        purchases.setInvoiceInfo(QStringLiteral("BENCH-%1").arg(++n), Clock::now(), QStringLiteral("Unpaid"),
                                 QString());
        for (int i = 0; i < 10; ++i) {
            const bool topUp = i < 5;
            purchases.addDraftItem(PurchaseDraftItem{
                .medicine = lineMedicines.at(i),
                .batchNumber =
                    topUp ? batches.at(i * 97).batchNumber : QStringLiteral("BN%1-%2").arg(n).arg(i),
                .expiryDate = QStringLiteral("11/27"),
                .purchaseRate = 52.5,
                .mrp = 90,
                .saleRate = 85,
                .gstPercent = 12,
                .quantity = 10,
                .freeQuantity = 1,
            });
        }
        state.ResumeTiming();
        const PurchaseModel purchase = purchases.submitPurchase();
        benchmark::DoNotOptimize(purchase.id.constData());
    }
    // After the loop: not timed.
    for (int i = 0; i < 5; ++i)
        removeRowsAfter(tables[i], before[i]);
    for (const Json& row : toppedUp)
        store().updateRow(QStringLiteral("batches"), row);
    store().updateRow(QStringLiteral("suppliers"), supplier.toMap());
}
BENCHMARK(BM_RecordTenLinePurchase)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop", [] { LargeShop::open(); },
        {
            {"loadInventory (store to provider)", "BM_LoadInventory", 200},
            {"search keystroke \"p\" over the catalogue", "BM_SearchKeystrokeFirstLetter", 5},
            {"search keystroke \"para\" over the catalogue", "BM_SearchKeystrokePara", 5},
            {"search keystroke \"8904\" (barcode) over the catalogue", "BM_SearchKeystrokeBarcode", 5},
            {"expired + urgent + near expiry lists", "BM_ExpiryLists", 20},
        });
}
