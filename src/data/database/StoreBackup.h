#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

// Copies of the store file made while the program runs, and the checks a copy must pass before it
// may replace the store. Everything here opens connections of its own (never the store's one), so it
// may run on a worker thread while the counter keeps writing through the store's connection. Every
// failure is a StorageError whose message tells the user what is wrong.
namespace StoreBackup {

// Rows per table, by table name.
using RowCounts = QMap<QString, qint64>;

struct Copy {
    QString path;
    qint64 bytes = 0;
    RowCounts rowCounts; // every ordinary table of the copy
};

// A consistent copy of the store file at `sourcePath` written to `destinationPath`, through SQLite's
// online backup inside one read transaction: writers on other connections go on (the file is in WAL
// mode) and the copy holds exactly what was committed when the read began. The copy is a single
// self-contained file (no WAL beside it). It is checked before it gets its name: the integrity check
// passes and every table holds as many rows as the store did at that moment. Until then it is written
// under `destinationPath` + ".part", which is removed when anything fails. An existing file at
// `destinationPath` is never overwritten.
Copy copyStore(const QString& sourcePath, const QString& destinationPath);

// What a backup file holds, for the pharmacist to confirm before it replaces the store.
struct Contents {
    int schemaVersion = 0;
    RowCounts rowCounts; // the business tables of this program that the file holds
    std::optional<QString> lastInvoiceNumber;
    std::optional<QDateTime> lastInvoiceAt;
    qint64 pendingChanges = 0; // changes not yet sent to the cloud when the copy was made
};

// Copies the chosen file to `stagingPath` (replacing what is there) and checks that copy: an SQLite
// file, whole (not cut short), a store of this program, of a schema no newer than this program's,
// passing its integrity check. On success the staged copy is what a restore installs, so the file
// checked is the file restored; on failure the staged copy is removed. The chosen file is only read.
Contents stageForRestore(const QString& chosenPath, const QString& stagingPath);

// The same reading of contents for a file already known to be a store (a fresh backup, say).
Contents contentsOf(const QString& path);

// "<shop>_backup_<yyyyMMdd-HHmmss>.db": the shop's name with everything but ASCII letters and digits
// turned into '-', so no shop name can reach outside the chosen folder; "Kestora" when none is left.
QString fileName(const QString& shopName, const QDateTime& at,
                 const QString& kind = QStringLiteral("backup"));
// The part of fileName() before the time, for finding earlier files of the same shop and kind.
QString fileNamePrefix(const QString& shopName, const QString& kind = QStringLiteral("backup"));

} // namespace StoreBackup
