#pragma once

#include "data/database/StoreBackup.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

class SettingsService;

// Backup files of the shop's store and the restore from one. A backup is made on a worker thread
// through a connection of its own (StoreBackup::copyStore), so the counter goes on selling while it
// runs; each is checked before it gets its name. The daily backup goes to the folder the pharmacist
// chose and keeps the newest `keepDaily` backups of the shop there. A restore checks the chosen file,
// shows what it holds, then backs up the current store and replaces it. Announces every change of
// what the settings page shows.
class BackupService : public QObject {
    Q_OBJECT

public:
    static constexpr int keepDaily = 30;
    // The settings page turns amber when the newest backup is older than this.
    static constexpr int overdueAfterDays = 2;

    explicit BackupService(SettingsService& settings, QObject* parent = nullptr);
    ~BackupService() override;

    // The chosen folder, or <store folder>/Backups until one is chosen.
    QString backupFolder() const;
    bool isBusy() const { return _busy; }
    // No backup yet, or the newest is more than `overdueAfterDays` days old.
    bool backupOverdue() const;

    // A checked backup of the current store into backupFolder(), recorded as the last backup; older
    // backups of the shop beyond `keepDaily` are removed from that folder. Throws StorageError or
    // AppError (another backup or a restore is running).
    QCoro::Task<StoreBackup::Copy> backupNow();
    // The daily backup, when a folder is chosen and the last daily one is a day old or more. Failures
    // are logged and announced through lastDailyError(); nothing throws.
    QCoro::Task<void> runDailyIfDue();
    QString lastDailyError() const { return _lastDailyError; }
    // Checks once an hour whether the daily backup is due (and once shortly after the call).
    void startDailySchedule();

    struct RestorePreview {
        QString chosenPath;
        QString stagingPath;
        StoreBackup::Contents contents;
    };
    // Copies the chosen file next to the store and checks it (StoreBackup::stageForRestore). Throws
    // StorageError with the reason a file is refused; the store is not touched.
    QCoro::Task<RestorePreview> prepareRestore(QString chosenPath);
    struct RestoreReport {
        QString safetyBackupPath;
        qint64 replacedPendingChanges =
            0; // unsent cloud changes of the replaced store, kept in the safety backup
    };
    // Backs the current store up (named "before-restore") and puts the staged file in its place. A
    // failure before the replacement leaves the store as it was; the caller reloads every list after.
    QCoro::Task<RestoreReport> restore(RestorePreview preview);
    // Removes a staged file the pharmacist decided not to restore.
    static void discard(const RestorePreview& preview);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<StoreBackup::Copy> writeBackup(QString folder, QString kind);
    void prune(const QString& folder) const;
    void setBusy(bool busy);

    SettingsService& _settings;
    bool _busy = false;
    QString _lastDailyError;
    QTimer _daily;
};
