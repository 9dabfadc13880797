// The sync engine against the document-store stand-in on this machine: a push pass of 1,000 pending
// rows with no delay and with 50 ms per request (rows per second), and a restore of 20,000 documents.
// The stand-in answers on the same thread as the engine, so its own work is part of the figures.

#include "support/TargetReporter.h"

#include "FirestoreStandIn.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "services/FirebaseSyncService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPassRows = 1000;
constexpr int kRestoreDocuments = 20000;
const QString kProject = QStringLiteral("demo-kestora");
const QString kApiKey = QStringLiteral("AIzaSy-kestora-bench-key-00000000000000");
const QString kUser = QStringLiteral("bench-user");

FirestoreStandIn* cloud = nullptr;
SyncService* engineUnderTest = nullptr;

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// Queues `count` expense inserts in one transaction (setup, not timed).
void queueExpenses(int count) {
    static int serial = 0;
    SQLite::Transaction transaction(store().database());
    for (int i = 0; i < count; ++i) {
        ExpenseModel expense;
        expense.id = QStringLiteral("exp-%1").arg(++serial);
        expense.category = QStringLiteral("Misc");
        expense.title = QStringLiteral("Bench expense %1").arg(serial);
        expense.amount = 10.0 + serial % 500;
        store().enqueue(DatabaseHelper::genericQueueId(expense.id), QStringLiteral("expense"), expense.id,
                        QStringLiteral("INSERT"), expense.toMap(), expense.createdAt);
    }
    transaction.commit();
}

void BM_SyncPass(benchmark::State& state) {
    cloud->setDelay(std::chrono::milliseconds(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        queueExpenses(kPassRows);
        state.ResumeTiming();
        QCoro::waitFor(engineUnderTest->syncNow());
        if (engineUnderTest->pendingCount() != 0)
            state.SkipWithError("rows were left pending");
    }
    cloud->setDelay(std::chrono::milliseconds(0));
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kPassRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SyncPass)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();
// Added per request, as a distant store answers: many writes to a request keep the pass short.
BENCHMARK(BM_SyncPass)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A shop in the cloud as passes leave it: 20,000 documents over the entity collections, invoices with
// two lines each, purchases with three.
void fillCloud() {
    cloud->clearDocuments();
    const auto put = [](const char* collection, const QString& id, const Json& record) {
        cloud->putDocument({QStringLiteral("users"), kUser, QString::fromLatin1(collection), id},
                           FirebaseSyncService::convertToFirestoreFields(record));
    };
    int made = 0;
    for (int i = 0; made < kRestoreDocuments; ++i) {
        const std::string n = std::to_string(i);
        // Batches and lines belong to the medicine made at the start of their group of ten.
        const std::string medicineId = "med-" + std::to_string(i - i % 10);
        switch (i % 10) {
        case 0:
        case 1:
            put("medicine", QStringLiteral("med-%1").arg(i),
                Json{{"id", "med-" + n},
                     {"name", "Medicine " + n},
                     {"generic_name", "Generic"},
                     {"manufacturer", "Cipla"},
                     {"category", "General"},
                     {"pack_size", 10},
                     {"unit", "Tablet"},
                     {"created_at", "2025-01-01T10:00:00.000"},
                     {"updated_at", "2025-01-01T10:00:00.000"}});
            break;
        case 2:
        case 3:
        case 4:
            put("batch", QStringLiteral("bat-%1").arg(i),
                Json{{"id", "bat-" + n},
                     {"medicine_id", medicineId},
                     {"batch_number", "B" + n},
                     {"expiry_date", "2027-06"},
                     {"purchase_rate", 21.0},
                     {"mrp", 33.0},
                     {"sale_rate", 30.0},
                     {"stock_quantity", 120}});
            break;
        case 5:
        case 6: {
            Json items = Json::array();
            for (int k = 0; k < 2; ++k)
                items.push_back(Json{{"id", "it-" + n + "-" + std::to_string(k)},
                                     {"invoice_id", "inv-" + n},
                                     {"medicine_id", medicineId},
                                     {"medicine_name", "Medicine " + n},
                                     {"batch_id", "bat-" + n},
                                     {"quantity", 2},
                                     {"unit_price", 30.0},
                                     {"total_amount", 60.0}});
            Json invoice{{"id", "inv-" + n},     {"invoice_number", "INV-2025-" + n},
                         {"subtotal", 120.0},    {"total_amount", 120.0},
                         {"paid_amount", 120.0}, {"payment_mode", "Cash"}};
            invoice["items"] = std::move(items);
            put("invoice", QStringLiteral("inv-%1").arg(i), invoice);
            break;
        }
        case 7: {
            Json items = Json::array();
            for (int k = 0; k < 3; ++k)
                items.push_back(Json{{"id", "pi-" + n + "-" + std::to_string(k)},
                                     {"medicine_id", medicineId},
                                     {"batch_number", "B" + n},
                                     {"quantity", 10},
                                     {"purchase_rate", 21.0},
                                     {"total_amount", 235.2}});
            Json purchase{{"id", "pur-" + n},        {"supplier_id", "sup-1"},
                          {"supplier_name", "Apex"}, {"invoice_number", "APX-" + n},
                          {"subtotal", 630.0},       {"total_amount", 705.6}};
            purchase["items"] = std::move(items);
            put("purchase", QStringLiteral("pur-%1").arg(i), purchase);
            break;
        }
        case 8:
            put("ledger_entry", QStringLiteral("led-%1").arg(i),
                Json{{"id", "led-" + n}, {"party_id", "cus-" + std::to_string(i % 300)}, {"amount", 50.0}});
            break;
        default:
            put("customer", QStringLiteral("cus-%1").arg(i),
                Json{{"id", "cus-" + n}, {"name", "Customer " + n}, {"phone", "98" + n}});
            break;
        }
        ++made;
    }
}

void BM_Restore20000Documents(benchmark::State& state) {
    fillCloud();
    for (auto _ : state) {
        state.PauseTiming();
        store().clearAllData();
        state.ResumeTiming();
        QCoro::waitFor(engineUnderTest->pullAllFromCloud());
        if (!engineUnderTest->lastSyncTime())
            state.SkipWithError("the restore did not finish");
    }
    // Every document (and every line it carries) must have arrived.
    const int rows =
        store()
            .database()
            .execAndGet("SELECT (SELECT COUNT(*) FROM medicines) + (SELECT COUNT(*) FROM batches) + "
                        "(SELECT COUNT(*) FROM invoices) + (SELECT COUNT(*) FROM purchases) + "
                        "(SELECT COUNT(*) FROM ledger_entries) + (SELECT COUNT(*) FROM customers)")
            .getInt();
    const int lines =
        store()
            .database()
            .execAndGet("SELECT (SELECT COUNT(*) FROM invoice_items) + (SELECT COUNT(*) FROM purchase_items)")
            .getInt();
    if (rows != kRestoreDocuments || lines != 14000) {
        std::fprintf(stderr, "restored %d rows and %d lines\n", rows, lines);
        state.SkipWithError("the restore missed documents");
    }
    state.counters["documents"] = kRestoreDocuments;
}
BENCHMARK(BM_Restore20000Documents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir documents;
    qputenv("KESTORA_DOCUMENTS_DIR", documents.path().toUtf8());
    FirestoreStandIn standIn(kProject, kApiKey);
    standIn.setAccessRules(false);
    if (!standIn.listenOnLoopback()) {
        std::fprintf(stderr, "Cannot start the document-store stand-in\n");
        return 1;
    }
    qputenv("KESTORA_FIRESTORE_ENDPOINT", standIn.baseUrl().toEncoded());
    qputenv("KESTORA_PROJECT_ID", kProject.toUtf8());
    qputenv("KESTORA_WEB_API_KEY", kApiKey.toUtf8());
    Config::reload();
    // Debug lines per document would time the logging, not the engine.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    MemoryCredentialStore credentials;
    SettingsService settings([] { return kUser; }, credentials,
                             documents.filePath(QStringLiteral("prefs.ini")));
    SyncService engine([] { return kUser; }, settings);
    engine.setUsePlatformReachability(false);
    cloud = &standIn;
    engineUnderTest = &engine;
    try {
        store().switchUser(kUser);
        QCoro::waitFor(settings.init());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cannot prepare the store: %s\n", error.what());
        return 1;
    }

    TargetReporter reporter;
    reporter.addTarget("pass of 1,000 rows, no delay", "BM_SyncPass/0", 20000);
    reporter.addTarget("pass of 1,000 rows, 50 ms per request", "BM_SyncPass/50", 2000);
    reporter.addTarget("restore of 20,000 documents", "BM_Restore20000Documents", 60000);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.printVerdicts() ? 0 : 1;
}
