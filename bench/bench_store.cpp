// The local store on a large shop's file: the reads the screens wait for, the sync engine's queue
// reads, a plain write with its queue row, and opening the file.

#include "support/LargeShop.h"
#include "support/TargetReporter.h"

#include "data/database/DatabaseHelper.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <exception>

namespace {

constexpr int kRepetitions = 5;

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

void BM_GetMedicines(benchmark::State& state) {
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<MedicineModel> medicines = store().getMedicines();
        rows = medicines.size();
        benchmark::DoNotOptimize(medicines.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetMedicines)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly();

void BM_GetAllBatches(benchmark::State& state) {
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<BatchModel> batches = store().getAllBatches();
        rows = batches.size();
        benchmark::DoNotOptimize(batches.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetAllBatches)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// What the inventory catalogue loads on every reload: both lists.
void BM_CatalogueLoad(benchmark::State& state) {
    for (auto _ : state) {
        const QList<MedicineModel> medicines = store().getMedicines();
        const QList<BatchModel> batches = store().getAllBatches();
        benchmark::DoNotOptimize(medicines.constData());
        benchmark::DoNotOptimize(batches.constData());
    }
}
BENCHMARK(BM_CatalogueLoad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// Sales history: the latest 200 sales with their lines, unfiltered and searched.
void BM_GetInvoices200(benchmark::State& state) {
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<InvoiceModel> invoices = store().getInvoices(200);
        rows = invoices.size();
        benchmark::DoNotOptimize(invoices.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetInvoices200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void searchInvoices(benchmark::State& state, const QString& query) {
    DatabaseHelper::InvoiceFilter filter;
    filter.query = query;
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<InvoiceModel> invoices = store().getInvoices(200, filter);
        rows = invoices.size();
        benchmark::DoNotOptimize(invoices.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// "ram" matches a share of the customers' names (Ramesh, Vikram, Sriram ...).
void BM_GetInvoices200Query(benchmark::State& state) {
    searchInvoices(state, QStringLiteral("ram"));
}
BENCHMARK(BM_GetInvoices200Query)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// What the sales history asks once typing pauses on a text few sales hold: part of one customer's
// phone, and one customer's whole name, taken from the shop's own sales.
QString fewSalesText(const char* column, int length) {
    SQLite::Statement pick(store().database(), std::string("SELECT ") + column +
                                                   " FROM invoices WHERE customer_phone <> '' "
                                                   "ORDER BY rowid LIMIT 1 OFFSET 12345");
    if (!pick.executeStep())
        return {};
    const QString text = QString::fromStdString(pick.getColumn(0).getString());
    return length > 0 ? text.mid(2, length) : text;
}

void BM_SearchPhonePart(benchmark::State& state) {
    static const QString part = fewSalesText("customer_phone", 7);
    searchInvoices(state, part);
}
BENCHMARK(BM_SearchPhonePart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_SearchCustomerName(benchmark::State& state) {
    static const QString name = fewSalesText("customer_name", 0);
    searchInvoices(state, name);
}
BENCHMARK(BM_SearchCustomerName)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// For information: a search that matches nothing has to look at every sale.
void BM_GetInvoices200NoMatch(benchmark::State& state) {
    searchInvoices(state, QStringLiteral("zqx"));
}
BENCHMARK(BM_GetInvoices200NoMatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_DashboardFigures(benchmark::State& state) {
    for (auto _ : state) {
        const DatabaseHelper::DashboardFigures figures = store().getDashboardFigures();
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_DashboardFigures)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_GetPendingSyncCount(benchmark::State& state) {
    int pending = 0;
    for (auto _ : state) {
        pending = store().getPendingSyncCount();
        benchmark::DoNotOptimize(pending);
    }
    state.counters["pending"] = pending;
}
BENCHMARK(BM_GetPendingSyncCount)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_GetPendingSyncRecords(benchmark::State& state) {
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<SyncRecordModel> records = store().getPendingSyncRecords();
        rows = records.size();
        benchmark::DoNotOptimize(records.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetPendingSyncRecords)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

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

// A new medicine and its queue row, committed to disk, as the medicine dialog's save does. The
// rows written here are removed afterwards so the cached file keeps its counts.
void BM_InsertMedicineWithQueueRow(benchmark::State& state) {
    const std::int64_t medicinesBefore = lastRowid("medicines");
    const std::int64_t queueBefore = lastRowid("sync_queue");
    std::int64_t n = 0;
    for (auto _ : state) {
        const MedicineModel medicine{
            .name = QStringLiteral("Benchmark Tablet %1").arg(++n),
            .genericName = QStringLiteral("Paracetamol"),
            .manufacturer = QStringLiteral("Cipla"),
            .category = QStringLiteral("Analgesic"),
            .packSize = 10,
            .unit = QStringLiteral("Strip"),
            .barcode = std::nullopt,
        };
        store().insertMedicine(medicine);
    }
    // After the loop: not timed.
    removeRowsAfter("medicines", medicinesBefore);
    removeRowsAfter("sync_queue", queueBefore);
}
BENCHMARK(BM_InsertMedicineWithQueueRow)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// Start-up and every change of user: open the file, check the schema, make sure of the indexes.
void BM_OpenFile(benchmark::State& state) {
    for (auto _ : state) {
        store().resetForTesting();
        benchmark::DoNotOptimize(&store().database());
    }
}
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop", [] { LargeShop::open(); },
        {
            {"catalogue cold load (getMedicines + getAllBatches)", "BM_CatalogueLoad", 200},
            {"getInvoices(200)", "BM_GetInvoices200", 15},
            {"getInvoices(200) searching \"ram\"", "BM_GetInvoices200Query", 15},
            {"sales search, part of one customer's phone", "BM_SearchPhonePart", 16},
            {"sales search, one customer's name", "BM_SearchCustomerName", 16},
            {"getPendingSyncCount", "BM_GetPendingSyncCount", 1},
            {"insertMedicine with its queue row", "BM_InsertMedicineWithQueueRow", 2},
        });
}
