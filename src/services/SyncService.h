#pragma once

#include "core/Json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class SettingsService;
struct SyncRecordModel;

// What the user is told about the change queue.
enum class SyncState { Synced, Pending, Syncing, Offline };

// Moves the local change queue to the signed-in user's area of the cloud document store while the
// machine is online (a 5-second timer, the network's return, or a button), and restores the user's
// shop from the cloud after a sign-in. Keeps the figures the sync badge shows and announces every
// change of them.
//
// A pass sends, for every document with pending rows, only its newest state, many documents to a
// request (documents:batchWrite), each write naming the cloud version it replaces (the update time
// our last accepted write got, or "must not exist"). A write that arrives late or twice therefore
// never replaces a newer one; when the cloud holds a version we did not name (an earlier write that
// landed after its time limit), the pass learns that version and writes the newest state over it.
// A document whose write fails waits on its own back-off (1 s, x1.5 per attempt, at most 60 s, with
// jitter) without holding back others; one the cloud refuses for good is set aside as "failed" with
// its reason, shown in the sync details.
class SyncService : public QObject {
    Q_OBJECT

public:
    // A cloud document the restore did not write, and why.
    struct RestoreRejection {
        QString collection;
        QString id;
        QString reason;
    };
    // What the last restore did: failed (nothing more was written after its error), how many
    // documents it wrote, how many rows kept their unsent local changes, and what it refused.
    struct RestoreReport {
        bool failed = false;
        QString error;
        int written = 0;
        int keptLocal = 0;
        int deleted = 0; // records the cloud holds as deleted, removed here (or never written)
        std::vector<RestoreRejection> rejected;
    };

    // ---- Deletes that stay deleted ----
    // A delete is sent as a tombstone: the document stays in the cloud as {id, deleted: true,
    // deleted_at}, so a create or update that arrives late finds it there and fails its precondition
    // (a plain delete would let "must not exist" hold again), and a restore on any machine sees that
    // the record is gone. The copy in the older collection (olderCollectionOf) is deleted in the same
    // request. A change of a record that the cloud holds as deleted is set aside with its reason.
    static Json tombstone(const QString& id, const QDateTime& deletedAt);
    static bool isTombstone(const Json& record);
    // The collection the restore also reads for the records a pass writes to `entityType` (the plural
    // name written before, e.g. "suppliers" for "supplier"); empty when there is none.
    static QString olderCollectionOf(const QString& entityType);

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
    // The last restore of this run, if any ran.
    const std::optional<RestoreReport>& restoreReport() const { return _restoreReport; }
    // Rows the cloud refused for good (set aside, not pending), as last counted.
    int failedCount() const { return _failedCount; }
    // The identity service refused to renew the session: nothing is sent until the user signs in.
    bool needsSignIn() const { return signInRequired(); }
    // Where needsSignIn comes from (AuthService::needsSignIn at start-up); unset: never.
    void setSignInCheck(std::function<bool()> check) { _signInRequired = std::move(check); }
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

    // Synced rows older than this are removed from the queue after a pass, a slice at a time.
    static constexpr int compactAfterDays = 30;
    // A slice runs on the UI thread after a pass: 2,000 rows held the large shop's window for 140 ms
    // (360 ms at worst), so a smaller slice keeps the counter responsive while a backlog drains.
    static constexpr int compactSlice = 500;

Q_SIGNALS:
    void changed();

private:
    struct Backoff {
        int attempts = 0;
        QDateTime notBefore;
    };
    void tick();
    bool signInRequired() const;
    // Sends the newest state of every due pending document; false when the pass had to stop (the
    // service went or another user signed in).
    QCoro::Task<bool> pushPendingDocuments(QString userId);
    // A round of a pass and one request of it (SyncPush.cpp).
    struct PushRound;
    struct PushRequest;
    // The pending documents not waiting out a back-off.
    PushRound dueDocuments() const;
    // The request of the round's due documents from `next` on, which it moves past them; a document
    // whose write cannot be built is set aside instead.
    static PushRequest nextPushRequest(const PushRound& round, std::size_t& next);
    // The cloud's answer to each write of the request: the document is synced, backed off, set aside,
    // or kept among the round's conflicts.
    void settlePushRequest(const PushRequest& request, PushRound& round);
    void delayDocument(const QString& key, bool slowDown);
    void compactQueue();
    // True, with a log line and the pass marked ended, when another user signed in since `work`
    // started for `startedFor`.
    bool userChangedDuring(const QString& startedFor, const char* work);

    std::function<QString()> _currentUserId;
    SettingsService& _settings;
    bool _networkAvailable = true;
    bool _isSyncing = false;
    int _pendingCount = 0;
    int _failedCount = 0;
    std::function<bool()> _signInRequired;
    std::optional<RestoreReport> _restoreReport;
    QHash<QString, Backoff> _backoff; // per document ("type\nid"), for this run
    std::optional<QDateTime> _lastSyncTime;

    QTimer _timer;
    QMetaObject::Connection _reachability;
    bool _usePlatformReachability = true;
};
