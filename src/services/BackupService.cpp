/*
 * Copies the store to backup files, thins out old ones and swaps a chosen backup in. Long copies
 * normally run on a detached thread through startOnWorker, and the awaiting coroutine turns the
 * WorkerResult back into a value or a StorageError through valueOf. backupNow and restore share
 * the _busy flag, so neither starts while the other runs, and both write their copies through
 * writeBackup. They and runDailyIfDue keep a QPointer to tell whether the service outlived a wait.
 * A restore takes the preview that prepareRestore returned.
 */
#include "BackupService.h"

#include "SettingsService.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QtDebug>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// An empty value means the work failed, and error then holds the reason.
template <typename T> struct WorkerResult {
    std::optional<T> value;
    QString error;
};

// Runs `work` on a thread of its own; the future's one result holds its value or its failure. Not a
// coroutine itself: g++ 12 destroys a lambda passed to a coroutine twice.
template <typename T, typename Work> QFuture<WorkerResult<T>> startOnWorker(Work work) {
    QPromise<WorkerResult<T>> promise;
    // Taken before the promise moves into the thread, which leaves the local one empty.
    QFuture<WorkerResult<T>> future = promise.future();
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        promise.start();
        WorkerResult<T> done;
        // An exception leaving a std::thread function ends the process, so a failure travels back
        // as text instead.
        try {
            done.value = work();
        } catch (const KestoraError& error) {
            done.error = error.message();
        } catch (const std::exception& error) {
            done.error = QString::fromUtf8(error.what());
        }
        promise.addResult(std::move(done));
        promise.finish();
    }).detach();
    return future;
}

// The worker's value, or its failure as a StorageError with the same message.
template <typename T> T valueOf(WorkerResult<T>& done) {
    if (!done.value)
        throw StorageError(done.error);
    return std::move(*done.value);
}

QFuture<WorkerResult<StoreBackup::Copy>> copyOnWorker(const QString& source, const QString& destination) {
    // The result type cannot be deduced from the lambda, so it is named; the paths are captured by
    // value because the thread outlives this call.
    return startOnWorker<StoreBackup::Copy>(
        [source, destination] { return StoreBackup::copyStore(source, destination); });
}

QFuture<WorkerResult<StoreBackup::Contents>> stageOnWorker(const QString& chosen, const QString& staging) {
    return startOnWorker<StoreBackup::Contents>(
        [chosen, staging] { return StoreBackup::stageForRestore(chosen, staging); });
}

// A name in `folder` no file has yet: a second backup within the same second gets "_2" and so on,
// which sorts after the first, as the pruning by name needs.
QString freePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString path = dir.filePath(name);
    // Each try starts again from the plain name: with a.b.db and a.b_2.db present the result is
    // a.b_3.db, as completeBaseName drops just the last suffix.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("_%1.db").arg(n));
    return path;
}

} // namespace

BackupService::BackupService(SettingsService& settings, QObject* parent)
    : QObject(parent), _settings(settings) {
    connect(&_settings, &SettingsService::changed, this, &BackupService::changed);
    _daily.setInterval(std::chrono::hours(1));
    connect(&_daily, &QTimer::timeout, this, [this] { QCoro::connect(runDailyIfDue(), this, [] {}); });
}

BackupService::~BackupService() = default;

QString BackupService::backupFolder() const {
    const QString chosen = _settings.backupFolder();
    return chosen.isEmpty() ? QDir(DatabaseHelper::storeFolder()).filePath(QStringLiteral("Backups"))
                            : chosen;
}

bool BackupService::backupOverdue() const {
    const std::optional<QDateTime> last = _settings.lastBackupAt();
    // With a limit of 2 days, a backup from Monday 10:00 becomes overdue just after Wednesday
    // 10:00.
    return !last || last->addDays(overdueAfterDays) < Clock::now();
}

void BackupService::setBusy(bool busy) {
    // The flag changes before the signal so that listeners calling isBusy() read the new state.
    _busy = busy;
    emit changed();
}

// Both texts are taken by value because they must live on in the coroutine frame. After the wait
// only locals are used, so the result still arrives when the service was destroyed meanwhile.
QCoro::Task<StoreBackup::Copy> BackupService::writeBackup(QString folder, QString kind) {
    if (!QDir().mkpath(folder))
        throw StorageError(QStringLiteral("The backup folder %1 cannot be created or written. Check that the "
                                          "drive is connected.")
                               .arg(folder));
    DatabaseHelper& store = DatabaseHelper::instance();
    store.database(); // the file exists and has its schema before another connection reads it
    const QString source = store.databasePath();
    const QString destination =
        freePath(folder, StoreBackup::fileName(_settings.shopName(), Clock::now(), kind));
    const QFuture<WorkerResult<StoreBackup::Copy>> running = copyOnWorker(source, destination);
    WorkerResult<StoreBackup::Copy> done = co_await running;
    co_return valueOf(done);
}

QCoro::Task<StoreBackup::Copy> BackupService::backupNow() {
    if (_busy)
        throw AppError(QStringLiteral("A backup or restore is already running."));
    setBusy(true);
    const QPointer<BackupService> alive(this);
    try {
        // Read once: the setting may change during the copy, and pruning belongs to the folder the
        // copy was written to.
        const QString folder = backupFolder();
        StoreBackup::Copy copy = co_await writeBackup(folder, QStringLiteral("backup"));
        if (!alive)
            co_return copy;
        // Counts as the daily backup only if the chosen folder is still the one written to; the
        // default folder does not match an empty setting.
        const bool daily = folder == _settings.backupFolder();
        prune(folder);
        setBusy(false);
        _settings.recordBackup(Clock::now(), copy.bytes, copy.path, daily);
        co_return copy;
    } catch (...) {
        if (alive)
            setBusy(false);
        throw;
    }
}

QCoro::Task<void> BackupService::runDailyIfDue() {
    const std::optional<QDateTime> last = _settings.lastDailyBackupAt();
    // A last daily backup from Monday 10:00 blocks a check on Tuesday at 09:59 but not one at
    // 10:00. Testing _busy here skips the turn quietly, where backupNow's refusal would be
    // recorded as a failed daily backup.
    if (_settings.backupFolder().isEmpty() || _busy || (last && last->addDays(1) > Clock::now()))
        co_return;
    const QPointer<BackupService> alive(this);
    try {
        co_await backupNow();
        if (alive)
            _lastDailyError.clear();
    } catch (const std::exception& error) {
        qWarning("[Backup] The daily backup failed: %s", error.what());
        if (alive) {
            _lastDailyError = QString::fromUtf8(error.what());
            emit changed();
        }
    }
}

void BackupService::startDailySchedule() {
    _daily.start();
    // Soon after start-up, not in the middle of it.
    QTimer::singleShot(std::chrono::minutes(1), this,
                       [this] { QCoro::connect(runDailyIfDue(), this, [] {}); });
}

void BackupService::prune(const QString& folder) const {
    const QString prefix = StoreBackup::fileNamePrefix(_settings.shopName());
    // Only this shop's backups, oldest first by the time in their names; other files are never touched.
    const QStringList names =
        QDir(folder).entryList({prefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    // With 32 names and keepDaily 30, i takes 0 and 1 and the two oldest go; with 30 or fewer the
    // loop does nothing.
    for (qsizetype i = 0; i + keepDaily < names.size(); ++i) {
        if (!QFile::remove(QDir(folder).filePath(names[i])))
            qWarning("[Backup] Could not remove the old backup %s", qUtf8Printable(names[i]));
    }
}

QCoro::Task<BackupService::RestorePreview> BackupService::prepareRestore(QString chosenPath) {
    const QString staging =
        QDir(DatabaseHelper::storeFolder()).filePath(QStringLiteral("restore-staging.db"));
    const QFuture<WorkerResult<StoreBackup::Contents>> running = stageOnWorker(chosenPath, staging);
    WorkerResult<StoreBackup::Contents> done = co_await running;
    // valueOf throws when the worker refused the file, so a preview exists only for a copy that
    // was staged.
    RestorePreview preview{.chosenPath = chosenPath, .stagingPath = staging, .contents = valueOf(done)};
    co_return preview;
}

void BackupService::discard(const RestorePreview& preview) {
    QFile::remove(preview.stagingPath);
}

QCoro::Task<BackupService::RestoreReport> BackupService::restore(RestorePreview preview) {
    if (_busy)
        throw AppError(QStringLiteral("A backup or restore is already running."));
    setBusy(true);
    const QPointer<BackupService> alive(this);
    try {
        DatabaseHelper& store = DatabaseHelper::instance();
        const QString folder = backupFolder();
        StoreBackup::Copy safety;
        // The counter may record a sale while the safety copy is written off this thread; a copy that
        // misses one is made again, the last time here, so nothing committed before the swap is lost.
        for (int attempt = 0;; ++attempt) {
            // Read before the copy starts; a different count afterwards means a write the copy may
            // lack.
            const qint64 before = store.changesMade();
            if (attempt < 3) {
                safety = co_await writeBackup(folder, QStringLiteral("before-restore"));
            } else {
                // Copying on this thread without a wait keeps its event loop from running, so no
                // sale handled there can slip in between the two counts.
                store.database();
                safety = StoreBackup::copyStore(
                    store.databasePath(),
                    freePath(folder, StoreBackup::fileName(_settings.shopName(), Clock::now(),
                                                           QStringLiteral("before-restore"))));
            }
            if (store.changesMade() == before)
                break;
            QFile::remove(safety.path);
        }
        // Read from the safety copy before the swap: if that fails, the exception leaves while the
        // current store is still in place.
        RestoreReport report{.safetyBackupPath = safety.path,
                             .replacedPendingChanges = StoreBackup::contentsOf(safety.path).pendingChanges};
        store.replaceStore(preview.stagingPath);
        if (alive)
            setBusy(false);
        co_return report;
    } catch (...) {
        // A failure past the busy check removes the staged file, so another try has to begin with
        // prepareRestore.
        discard(preview);
        if (alive)
            setBusy(false);
        throw;
    }
}
