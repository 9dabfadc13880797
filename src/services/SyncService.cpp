/*
 * Decides when a push pass over the local change queue runs, and keeps the figures behind the sync
 * badge. The timer and a returning network both lead to syncNow, the timer by way of checkAndSync,
 * which recounts the pending rows first. _isSyncing admits one pass at a time, and the changed
 * signal tells listeners to read the state again. The timer and the network watch start in init
 * and stop in dispose, which the destructor also calls.
 */
#include "SyncService.h"

#include "FirebaseSyncService.h"
#include "SettingsService.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QSet>
#include <QtDebug>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::chrono::milliseconds defaultCheckInterval{5000};

void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(line));
}

} // namespace

SyncService::SyncService(std::function<QString()> currentUserId, SettingsService& settings, QObject* parent)
    : QObject(parent), _currentUserId(std::move(currentUserId)), _settings(settings) {
    _timer.setInterval(defaultCheckInterval);
    connect(&_timer, &QTimer::timeout, this, &SyncService::tick);
}

SyncService::~SyncService() {
    dispose();
}

bool SyncService::isOnline() const {
    return _networkAvailable && !_settings.simulateOffline();
}

// Waiting rows outrank a missing network: with 3 pending rows the offline state is Pending, and
// Offline appears only when nothing waits. A running pass shows as Syncing only while online.
SyncState SyncService::syncState() const {
    if (isOnline()) {
        if (_isSyncing)
            return SyncState::Syncing;
        return _pendingCount <= 0 ? SyncState::Synced : SyncState::Pending;
    }
    return _pendingCount <= 0 ? SyncState::Offline : SyncState::Pending;
}

void SyncService::setCheckInterval(std::chrono::milliseconds interval) {
    _timer.setInterval(interval);
}

std::chrono::milliseconds SyncService::checkInterval() const {
    return _timer.intervalAsDuration();
}

QCoro::Task<void> SyncService::init() {
    co_await refreshPendingCount();

    // The second test keeps a repeated init from subscribing twice, which would run the handler
    // twice per change.
    if (_usePlatformReachability && !_reachability) {
        // No backend (no NetworkManager, for instance) leaves the flag true: the machine counts as online.
        if (QNetworkInformation::loadDefaultBackend()) {
            if (QNetworkInformation* info = QNetworkInformation::instance()) {
                // Only Disconnected counts as no network; unknown or local-only reachability still
                // leaves the service online.
                _networkAvailable = info->reachability() != QNetworkInformation::Reachability::Disconnected;
                _reachability = connect(
                    info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        handleReachability(reachability != QNetworkInformation::Reachability::Disconnected);
                    });
            }
        }
    }

    _timer.start();
    Q_EMIT changed();
}

bool SyncService::signInRequired() const {
    return _signInRequired && _signInRequired();
}

void SyncService::dispose() {
    _timer.stop();
    if (_reachability)
        disconnect(_reachability);
    _reachability = {};
}

void SyncService::tick() {
    // While offline the timer does nothing, not even a recount.
    if (isOnline() && !_isSyncing)
        QCoro::connect(checkAndSync(), this, [] {});
}

QCoro::Task<void> SyncService::refreshPendingCount() {
    _pendingCount = DatabaseHelper::instance().getPendingSyncCount();
    _failedCount = DatabaseHelper::instance().getFailedSyncCount();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> SyncService::checkAndSync() {
    int count = 0;
    // A failed count ends the check: the old figure stays and no pass starts.
    try {
        count = DatabaseHelper::instance().getPendingSyncCount();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[SyncService] pending check error: %1").arg(QString::fromUtf8(error.what())));
        co_return;
    }
    if (count != _pendingCount) {
        _pendingCount = count;
        Q_EMIT changed();
    }
    // syncNow tests the same conditions but emits changed even when it refuses, so testing here
    // spares listeners a signal on every blocked tick.
    if (count > 0 && _networkAvailable && !_settings.simulateOffline() && !_isSyncing && !signInRequired())
        co_await syncNow();
}

void SyncService::handleReachability(bool connected) {
    const bool wasAvailable = _networkAvailable;
    _networkAvailable = connected;
    Q_EMIT changed();
    // Only the step from unavailable to available starts a pass; a repeated "connected" is merely
    // announced.
    if (!wasAvailable && connected) {
        logLine(QStringLiteral("[SyncEngine] Network connection restored. Auto-syncing pending queue..."));
        QCoro::connect(syncNow(), this, [] {});
    }
}

QCoro::Task<void> SyncService::syncNow() {
    if (_isSyncing)
        co_return;
    if (!_networkAvailable || _settings.simulateOffline() || signInRequired()) {
        Q_EMIT changed();
        co_return;
    }
    // Set before the first co_await, so a call that arrives while this pass is suspended returns
    // at once.
    _isSyncing = true;
    Q_EMIT changed();

    // A request can end after this service is gone, or after another user signed in and the store
    // now holds their file: then the pass stops without touching either.
    const QPointer<SyncService> alive(this);
    const QString passUser = _currentUserId();
    try {
        const bool finished = co_await pushPendingDocuments(passUser);
        // The order matters: the coroutine may resume after the destructor, so alive is tested
        // before any member is touched.
        if (!alive || !finished)
            co_return;
        _lastSyncTime = Clock::now();
        _pendingCount = DatabaseHelper::instance().getPendingSyncCount();
        _failedCount = DatabaseHelper::instance().getFailedSyncCount();
        compactQueue();
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        logLine(QStringLiteral("[SyncService] syncNow error: %1").arg(QString::fromUtf8(error.what())));
    }

    // Reached after success and after a caught error alike; otherwise one failed pass would block
    // every later one.
    _isSyncing = false;
    Q_EMIT changed();
}

// Clears _isSyncing itself, because syncNow returns early from a stopped pass and never reaches
// its own reset.
bool SyncService::userChangedDuring(const QString& startedFor, const char* work) {
    if (_currentUserId() == startedFor)
        return false;
    logLine(QStringLiteral("[SyncService] The user changed during %1; it stops.").arg(QLatin1String(work)));
    _isSyncing = false;
    Q_EMIT changed();
    return true;
}
