// Backup files and the reorder list on a large shop: the reorder list worked out, and a backup of
// the whole store file made on a worker thread while the counter goes on recording sales, with the
// longest time one sale waited during it (against the longest before it started).

#include "support/LargeShop.h"
#include "support/TargetReporter.h"

#include "data/database/DatabaseHelper.h"
#include "data/database/StoreBackup.h"
#include "data/models/InvoiceItemModel.h"
#include "providers/ReorderList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

void BM_ReorderList(benchmark::State& state) {
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<ReorderRow> list = ReorderList::build(ReorderList::kDefaultCoverDays);
        rows = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReorderList)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly();

// One counter sale as the store commits it: the invoice and its line in one transaction (flushed to
// disk, as every sale is). Marked so the run can take its sales out again afterwards.
void recordSale(int n) {
    SQLite::Database& db = store().database();
    SQLite::Transaction sale(db);
    InvoiceModel invoice;
    invoice.id = QStringLiteral("bench-backup-%1").arg(n);
    invoice.invoiceNumber = QStringLiteral("BENCH-%1").arg(n);
    invoice.subtotal = invoice.totalAmount = invoice.paidAmount = 50;
    store().insertRow(QStringLiteral("invoices"), invoice.toMap());
    InvoiceItemModel item;
    item.id = invoice.id + QStringLiteral("-1");
    item.invoiceId = invoice.id;
    item.medicineId = item.medicineName = item.batchId = item.batchNumber = QStringLiteral("bench");
    item.expiryDate = QStringLiteral("12/2030");
    item.quantity = 1;
    item.unitPrice = item.mrp = item.totalAmount = 50;
    store().insertRow(QStringLiteral("invoice_items"), item.toMap());
    sale.commit();
}

void removeBenchSales() {
    SQLite::Database& db = store().database();
    SQLite::Transaction cleanup(db);
    db.exec("DELETE FROM invoice_items WHERE invoice_id LIKE 'bench-backup-%'");
    db.exec("DELETE FROM invoices WHERE id LIKE 'bench-backup-%'");
    cleanup.commit();
}

// The longest single sale, in milliseconds, over `count` sales numbered from `first`.
double longestSale(int first, int count) {
    double longest = 0;
    QElapsedTimer timer;
    for (int n = first; n < first + count; ++n) {
        timer.start();
        recordSale(n);
        longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    }
    return longest;
}

void BM_BackupWhileSelling(benchmark::State& state) {
    const QString source = store().databasePath();
    for (auto _ : state) {
        QTemporaryDir folder;
        const double before = longestSale(0, 50);
        std::atomic<bool> done{false};
        StoreBackup::Copy copy;
        QElapsedTimer backupTimer;
        backupTimer.start();
        QString failure;
        std::thread worker([&] {
            try {
                copy = StoreBackup::copyStore(source,
                                              QDir(folder.path()).filePath(QStringLiteral("large-shop.db")));
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
            done = true;
        });
        double longest = 0;
        int sales = 0;
        QElapsedTimer timer;
        while (!done) {
            timer.start();
            recordSale(1000 + sales);
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
            ++sales;
        }
        worker.join();
        const double seconds = backupTimer.nsecsElapsed() / 1e9;
        removeBenchSales();
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        state.counters["backup_s"] = seconds;
        state.counters["backup_MB"] = copy.bytes / 1e6;
        state.counters["sales_during"] = sales;
        state.counters["longest_sale_during_ms"] = longest;
        state.counters["longest_sale_before_ms"] = before;
        std::printf("Backup of %.0f MB in %.1f s; %d sales recorded meanwhile, the longest took %.1f ms "
                    "(%.1f ms before the backup began)\n",
                    copy.bytes / 1e6, seconds, sales, longest, before);
    }
}
BENCHMARK(BM_BackupWhileSelling)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithTargets(argc, argv, "Cannot prepare the large shop", [] { LargeShop::open(); },
                                    {
                                        {"reorder list (15 days of cover)", "BM_ReorderList", 200},
                                    });
}
