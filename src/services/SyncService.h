#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SettingsService;

// What the user is told about the change queue.
enum class SyncState { Synced, Pending, Syncing, Offline };

// Moves the local change queue to the signed-in user's area of the cloud document store while the
// machine is online (a 5-second timer, the network's return, or a button), and restores the user's
// shop from the cloud after a sign-in. Keeps the figures the sync badge shows and announces every
// change of them.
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

Q_SIGNALS:
    void changed();

private:
    std::function<QString()> _currentUserId;
    SettingsService& _settings;
    bool _networkAvailable = true;
    bool _isSyncing = false;
    int _pendingCount = 0;
    std::optional<QDateTime> _lastSyncTime;
};
