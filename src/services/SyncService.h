#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class SettingsService;
struct SyncRecordModel;

// What the user is told about the change queue.
enum class SyncState { Synced, Pending, Syncing, Offline };

// Moves the local change queue to the signed-in user's area of the cloud document store while the
// machine is online (a 5-second timer, the network's return, or a button), and restores the user's
// shop from the cloud after a sign-in. Keeps the figures the sync badge shows and announces every
// change of them.
//
// A pass sends rows oldest first. When a row fails, the later rows of the same record wait for the
// next pass with it, so an older state of a document can never overwrite a newer one in the cloud.
// The ledger entry that a credit sale or an unpaid purchase writes without a queue row of its own is
// sent with that sale's or purchase's document, so the restore brings it back too.
class SyncService : public QObject {
    Q_OBJECT

public:
    SyncService(std::function<QString()> currentUserId, SettingsService& settings, QObject* parent = nullptr);
    ~SyncService() override;

    // Counts pending rows, learns the network state, follows reachability changes, starts the timer.
    QCoro::Task<void> init();
    // One push pass, when online and no pass or restore runs.
    QCoro::Task<void> syncNow();
    QCoro::Task<void> refreshPendingCount();
    // Restores the signed-in user's shop from the cloud into the local store.
    QCoro::Task<void> pullAllFromCloud();
    // Stops the timer and the reachability subscription.
    void dispose();

    bool isOnline() const;
    SyncState syncState() const;
    int pendingCount() const { return _pendingCount; }
    bool isSyncing() const { return _isSyncing; }
    const std::optional<QDateTime>& lastSyncTime() const { return _lastSyncTime; }

    // The pending check the timer starts: recounts, announces a changed count, and runs a pass when
    // rows wait, the network is there, offline working is off and no pass runs.
    QCoro::Task<void> checkAndSync();
    // The reachability handler: `connected` false when the platform reports no connection.
    void handleReachability(bool connected);

    // Test seams. The timer's period (5 s unless changed; takes effect at once when running), and
    // whether init() asks the platform's reachability service (tests feed handleReachability instead).
    void setCheckInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds checkInterval() const;
    bool timerActive() const { return _timer.isActive(); }
    void setUsePlatformReachability(bool use) { _usePlatformReachability = use; }

Q_SIGNALS:
    void changed();

private:
    void tick();
    // Sends one queue row; true when the cloud accepted it.
    QCoro::Task<bool> pushRow(const SyncRecordModel& row);
    // True, with a log line and the pass marked ended, when another user signed in since `work`
    // started for `startedFor`.
    bool userChangedDuring(const QString& startedFor, const char* work);

    std::function<QString()> _currentUserId;
    SettingsService& _settings;
    bool _networkAvailable = true;
    bool _isSyncing = false;
    int _pendingCount = 0;
    std::optional<QDateTime> _lastSyncTime;

    QTimer _timer;
    QMetaObject::Connection _reachability;
    bool _usePlatformReachability = true;
};
