// Start-up on a large shop (20,000 medicines), signed in, offscreen: the whole program's start-up
// sequence until the window's first frame is drawn, and until the counter takes a keystroke over
// the loaded catalogue; resident memory after start-up and after 100 medicines are added.

#include "support/LargeShop.h"
#include "support/TargetReporter.h"

#include "FirestoreStandIn.h"
#include "app/AppContext.h"
#include "app/AppStartup.h"
#include "app/KestoraApp.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "services/AuthService.h"
#include "services/AuthUser.h"
#include "services/MemoryCredentialStore.h"
#include "services/SyncService.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kRepetitions = 5;
const QString kUser = QStringLiteral("benchshop");

// The cloud the program talks to at start-up: the document-store stand-in on loopback.
FirestoreStandIn& cloud() {
    static FirestoreStandIn instance(QStringLiteral("demo-kestora"), QStringLiteral("bench-web-api-key"));
    return instance;
}

// The large shop's file, also as the signed-in user's file.
void prepare() {
    const LargeShop& shop = LargeShop::open();
    DatabaseHelper::instance().resetForTesting();
    const QString userFile = QDir(DatabaseHelper::storeFolder()).filePath(DatabaseHelper::dbFileName(kUser));
    QFile::remove(userFile);
    if (!QFile::link(shop.databasePath(), userFile))
        throw std::runtime_error("cannot link the large shop as the user's file");
    qputenv("KESTORA_WEB_API_KEY", "bench-web-api-key");
    qputenv("KESTORA_PROJECT_ID", "demo-kestora");
    cloud().setAccessRules(false);
    if (!cloud().listenOnLoopback())
        throw std::runtime_error("cannot start the document-store stand-in");
    qputenv("KESTORA_FIRESTORE_ENDPOINT", cloud().baseUrl().toEncoded());
    Config::reload();
}

std::unique_ptr<MemoryCredentialStore> savedSignIn() {
    auto store = std::make_unique<MemoryCredentialStore>();
    const AuthUser user{.uid = kUser,
                        .email = QStringLiteral("owner@bench.shop"),
                        .displayName = QStringLiteral("Bench Owner"),
                        .idToken =
                            FirestoreStandIn::makeIdToken(kUser, QStringLiteral("demo-kestora"),
                                                          QDateTime::currentDateTimeUtc().addSecs(3600))};
    store->setValue(QString::fromLatin1(AuthService::savedSignInKey),
                    QString::fromStdString(user.toMap().dump()));
    return store;
}

// Notes the first paint of a widget.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
               ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
               : 0;
}

struct Started {
    QTemporaryDir prefs;
    std::unique_ptr<AppStartup> startup;
    KestoraApp* root = nullptr;
};

// The program's start-up as kestoraRun does it, until the first frame of the window is drawn.
std::unique_ptr<Started> startUntilFirstFrame() {
    auto started = std::make_unique<Started>();
    DatabaseHelper::instance().resetForTesting();
    started->startup =
        std::make_unique<AppStartup>(savedSignIn(), started->prefs.filePath(QStringLiteral("prefs.ini")));
    QCoro::waitFor(started->startup->start());
    started->startup->sync().setCheckInterval(std::chrono::hours(1));
    started->root = &started->startup->buildRoot();
    FirstPaint paint;
    started->root->installEventFilter(&paint);
    started->root->move(10, 10);
    started->root->resize(1280, 720);
    started->root->show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    started->root->removeEventFilter(&paint);
    return started;
}

// The counter is ready when its page shows over a loaded catalogue.
void openCounter(Started& started) {
    auto* shell = started.root->findChild<MainNavigationShell*>();
    if (!shell)
        throw std::runtime_error("the saved sign-in did not open the shell");
    shell->navigate(1);
    InventoryProvider& inventory = started.startup->context().get<InventoryProvider>();
    while (!inventory.isLoaded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void BM_StartupFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto started = startUntilFirstFrame();
        state.PauseTiming();
        started.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_StartupCounterReady(benchmark::State& state) {
    double afterStart = 0;
    for (auto _ : state) {
        auto started = startUntilFirstFrame();
        openCounter(*started);
        state.PauseTiming();
        afterStart = residentMegabytes();
        started.reset();
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = afterStart;
}
BENCHMARK(BM_StartupCounterReady)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// Resident memory after start-up and after 100 medicines added from the catalogue's dialog path
// (each stored with its queue row and put into the held lists by the change notice), with SQLite's
// own share of the memory before and after. The adds are
// removed afterwards so the cached file keeps its counts.
void BM_ResidentAfterHundredAdds(benchmark::State& state) {
    for (auto _ : state) {
        auto started = startUntilFirstFrame();
        openCounter(*started);
        const double before = residentMegabytes();
        const double sqliteBefore = static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
        InventoryProvider& inventory = started->startup->context().get<InventoryProvider>();
        const qint64 rowid = DatabaseHelper::instance()
                                 .database()
                                 .execAndGet("SELECT COALESCE(MAX(rowid), 0) FROM medicines")
                                 .getInt64();
        const qint64 queueRowid = DatabaseHelper::instance()
                                      .database()
                                      .execAndGet("SELECT COALESCE(MAX(rowid), 0) FROM sync_queue")
                                      .getInt64();
        for (int i = 0; i < 100; ++i) {
            MedicineModel medicine;
            medicine.name = QStringLiteral("Bench Added %1").arg(i);
            medicine.genericName = QStringLiteral("Benchamol");
            inventory.addMedicine(medicine);
        }
        QCoreApplication::processEvents();
        const double after = residentMegabytes();
        state.counters["rss_after_start_mb"] = before;
        state.counters["rss_after_100_adds_mb"] = after;
        // How much of the growth is SQLite's own (its page cache fills up to the cache_size limit).
        state.counters["sqlite_before_mb"] = sqliteBefore;
        state.counters["sqlite_after_mb"] = static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
        DatabaseHelper::instance().database().exec("DELETE FROM medicines WHERE rowid > " +
                                                   std::to_string(rowid));
        DatabaseHelper::instance().database().exec("DELETE FROM sync_queue WHERE rowid > " +
                                                   std::to_string(queueRowid));
        started.reset();
    }
}
BENCHMARK(BM_ResidentAfterHundredAdds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop", prepare,
        {
            {"start-up, signed in, to the first frame", "BM_StartupFirstFrame", 300},
            {"start-up to the counter ready over the catalogue", "BM_StartupCounterReady", 600},
        });
}
