/*
 * Makes checked copies of a live SQLite store and vets a chosen file before it can be restored.
 * Both directions work on a side file: copyStore fills and checks a ".part" file and then renames
 * it, while stageForRestore checks the header, copies the file to the staging path and runs the
 * remaining checks on that copy. The helpers report trouble by throwing, and the two entry points
 * delete the side file before passing the failure on as a StorageError. Row counts taken from the
 * source travel with the copy as the measure it is checked against.
 */
#include "StoreBackup.h"

#include "Schema.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
// Declared the same way wherever the store includes it (the system's SQLite has the pre-update hook).
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace StoreBackup {

namespace {

// A busy store file (a checkpoint in progress) is waited for, never failed at once.
constexpr int kBusyTimeoutMs = 10000;

// Table names cannot be bound as parameters, so they go into the SQL as quoted identifiers with
// inner quotes doubled: a"b becomes "a""b".
QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

qint64 rowsOf(SQLite::Database& db, const QString& table) {
    return db.execAndGet(("SELECT COUNT(*) FROM " + quotedName(table)).toStdString()).getInt64();
}

// Every ordinary table of the file (virtual tables are counted through the tables that hold them).
RowCounts countAllTables(SQLite::Database& db) {
    // The names are collected in full first, then each table is counted with a query of its own.
    QStringList names;
    // The escaped underscore is literal, so sqlite_sequence is left out while a table called
    // sqliteX would still be counted.
    SQLite::Statement list(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE VIRTUAL%'");
    while (list.executeStep())
        names << QString::fromStdString(list.getColumn(0).getString());
    RowCounts counts;
    for (const QString& name : names)
        counts.insert(name, rowsOf(db, name));
    return counts;
}

// Returns an empty text when the database is sound. SQLite answers with a single "ok" row in that
// case and with one row per problem otherwise; the first three problems are kept so the message
// stays short.
QString integrityProblem(SQLite::Database& db) {
    SQLite::Statement check(db, "PRAGMA integrity_check");
    QStringList problems;
    while (check.executeStep()) {
        const QString line = QString::fromStdString(check.getColumn(0).getString());
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems.mid(0, 3).join(QStringLiteral("; "));
}

// The empty suffix stands for the file itself. Removing a file that is not there just returns
// false, which is ignored, so this can be called whether or not any of the four exist.
void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The copy's rows must be the rows the store held when the copy's read began.
void checkCopy(SQLite::Database& copy, const RowCounts& expected) {
    const QString problem = integrityProblem(copy);
    if (!problem.isEmpty())
        throw StorageError(QStringLiteral("The backup copy failed its integrity check (%1).").arg(problem));
    // A table absent from the copy reads as -1, which no real count equals, so it is caught even
    // when the store held 0 rows in it.
    const RowCounts got = countAllTables(copy);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (got.value(it.key(), -1) != it.value())
            throw StorageError(QStringLiteral("The backup copy holds %1 rows of %2 where the store held %3.")
                                   .arg(got.value(it.key(), -1))
                                   .arg(it.key())
                                   .arg(it.value()));
    }
}

RowCounts backUpInto(const QString& sourcePath, const QString& partPath) {
    // Opened read-only, so the backup cannot alter the store. The timeout makes SQLite wait for up
    // to ten seconds on a lock before it reports busy.
    SQLite::Database source(sourcePath.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Database copy(partPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // One read transaction around the counts and the copy: both see the same committed state.
    source.exec("BEGIN");
    // A plain BEGIN takes no snapshot yet; the first SELECT in here does. The backup below then
    // reads that same snapshot, so a sale committed between the count and the copy appears in
    // neither.
    const RowCounts counts = countAllTables(source);
    {
        // The inner block ends the backup object before the COMMIT and before the copy is used
        // again, because SQLite keeps hold of both connections until the backup is finished.
        SQLite::Backup backup(copy, source);
        int step = SQLITE_OK;
        // -1 asks for all remaining pages in one step. Errors other than busy or locked are thrown
        // by executeStep, so the loop ends with either a full copy or an exception.
        while ((step = backup.executeStep(-1)) != SQLITE_DONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // busy or locked: try again
    }
    source.exec("COMMIT");
    // The store is in WAL mode and its copy would be too; a backup file must stand alone.
    copy.exec("PRAGMA journal_mode=DELETE");
    // Runs after the journal mode change, so what is checked is the file in its final form. A
    // mismatch throws, and copyStore then removes the part file.
    checkCopy(copy, counts);
    return counts;
}

// Page size and page count from the file's header, when the header vouches for the count.
std::optional<qint64> expectedSize(const QByteArray& header) {
    // Reads four bytes, highest first, as SQLite stores its header numbers: 00 00 10 00 gives
    // 4096. The quint8 cast matters because char may be signed, and a byte such as F0 would
    // otherwise spread its sign over the upper bits.
    const auto u32 = [&header](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16) |
               (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    // The page size has only two bytes, too few for 65536, so the format writes that size as 1.
    // Bytes 10 00 give 4096.
    const quint32 rawPage = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    const qint64 pageSize = rawPage == 1 ? 65536 : rawPage;
    // The count is valid only when written by the same change as the change counter.
    if (pageSize < 512 || u32(92) != u32(24) || u32(28) == 0)
        return std::nullopt;
    // For example, 4096-byte pages and a count of 25 give 102400 bytes. The product is taken in 64
    // bits because large stores exceed the 32-bit range.
    return pageSize * qint64(u32(28));
}

// Looks at the raw file without opening it as a database, so a wrong or truncated file gets a
// precise message before any copying starts.
void checkFileShape(const QString& chosenPath) {
    QFile file(chosenPath);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(
            QStringLiteral("The file %1 cannot be read: %2.").arg(chosenPath, file.errorString()));
    // An SQLite header is 100 bytes long. The size test below also protects expectedSize, which
    // reads up to offset 95 without checking.
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw StorageError(QStringLiteral("The file %1 is not a Kestora backup: it is not a database file at "
                                          "all. Nothing was changed.")
                               .arg(chosenPath));
    const std::optional<qint64> expected = expectedSize(header);
    // Only a shortfall is refused. A longer file passes, and when the header gives no usable page
    // count the judgement is left to the later integrity check.
    if (expected && file.size() < *expected)
        throw StorageError(QStringLiteral("The backup file %1 is incomplete: it holds %2 of the %3 bytes it "
                                          "should (the copy was cut short). Nothing was changed.")
                               .arg(chosenPath)
                               .arg(file.size())
                               .arg(*expected));
}

// The order of the tests decides which message the user sees: a newer schema is reported first,
// then a foreign database, and damage only once the file is known to be a store.
void checkIsStore(SQLite::Database& db, const QString& chosenPath) {
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version > Schema::kVersion)
        throw StorageError(QStringLiteral("The backup file %1 was made by a newer version of Kestora (schema "
                                          "%2; this program knows up to %3). Update Kestora to restore it. "
                                          "Nothing was changed.")
                               .arg(chosenPath)
                               .arg(version)
                               .arg(Schema::kVersion));
    QStringList missing;
    for (const Schema::Table& table : Schema::tables()) {
        // A table is demanded only if the file's own schema already had it: a version 3 file may
        // lack a table whose since is 5. Version 0 is measured as version 1, which lets the
        // message below name a missing table.
        if (table.since <= std::max(version, 1) && !db.tableExists(table.name))
            missing << QString::fromLatin1(table.name);
    }
    if (version < 1 || !missing.isEmpty())
        throw StorageError(QStringLiteral("The file %1 is not a Kestora backup: it is a database of another "
                                          "program%2. Nothing was changed.")
                               .arg(chosenPath, missing.isEmpty()
                                                    ? QString()
                                                    : QStringLiteral(" (no %1 table)").arg(missing.first())));
    const QString problem = integrityProblem(db);
    if (!problem.isEmpty())
        throw StorageError(QStringLiteral("The backup file %1 is damaged: its integrity check failed (%2). "
                                          "Nothing was changed.")
                               .arg(chosenPath, problem));
}

// Tables the file lacks are left out of the counts, since an older schema may not have them. The
// invoices and sync_queue queries have no such test, so without those tables an SQLite exception
// goes to the caller, which turns it into a StorageError.
Contents readContents(SQLite::Database& db) {
    Contents contents;
    contents.schemaVersion = db.execAndGet("PRAGMA user_version").getInt();
    for (const Schema::Table& table : Schema::tables()) {
        const QString name = QString::fromLatin1(table.name);
        if (db.tableExists(table.name))
            contents.rowCounts.insert(name, rowsOf(db, name));
    }
    // The rowid settles ties between invoices with the same created_at in favour of the one with
    // the higher rowid. With no invoices, both optional fields stay empty.
    SQLite::Statement last(db, "SELECT invoice_number, created_at FROM invoices "
                               "ORDER BY created_at DESC, rowid DESC LIMIT 1");
    if (last.executeStep()) {
        contents.lastInvoiceNumber = QString::fromStdString(last.getColumn(0).getString());
        contents.lastInvoiceAt = DateTimeText::read(QString::fromStdString(last.getColumn(1).getString()));
    }
    contents.pendingChanges =
        db.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'").getInt64();
    return contents;
}

} // namespace

Copy copyStore(const QString& sourcePath, const QString& destinationPath) {
    if (QFileInfo::exists(destinationPath))
        throw StorageError(QStringLiteral("The backup file %1 already exists.").arg(destinationPath));
    // The part file sits beside the destination, so the final step is a rename within one folder.
    const QString partPath = destinationPath + QStringLiteral(".part");
    // Clears what an interrupted run may have left, since the copy is opened with OPEN_CREATE,
    // which would open an old file instead of starting a new one.
    removeWithCompanions(partPath);
    Copy result;
    try {
        result.rowCounts = backUpInto(sourcePath, partPath);
    } catch (const SQLite::Exception& error) {
        removeWithCompanions(partPath);
        throw StorageError(QStringLiteral("The backup could not be written to %1: %2")
                               .arg(destinationPath, QString::fromUtf8(error.what())));
    } catch (...) {
        // A StorageError from checkCopy comes through here and is rethrown unchanged, as its
        // message already says what failed. Unwinding has closed both connections by then, so the
        // part file is no longer open when it is removed.
        removeWithCompanions(partPath);
        throw;
    }
    // QFile::rename refuses to replace an existing file, so one that appeared at the destination
    // since the first test is kept and the backup fails instead.
    if (!QFile::rename(partPath, destinationPath)) {
        removeWithCompanions(partPath);
        throw StorageError(QStringLiteral("The backup could not be named %1.").arg(destinationPath));
    }
    result.path = destinationPath;
    result.bytes = QFileInfo(destinationPath).size();
    return result;
}

Contents stageForRestore(const QString& chosenPath, const QString& stagingPath) {
    checkFileShape(chosenPath);
    // QFile::copy does not overwrite, so an older staged file has to go first. Its -wal and
    // -journal must go too, or SQLite could apply them to the new copy.
    removeWithCompanions(stagingPath);
    if (!QFile::copy(chosenPath, stagingPath))
        throw StorageError(
            QStringLiteral("The backup file %1 could not be copied for checking. Nothing was changed.")
                .arg(chosenPath));
    try {
        // Opened for writing because changing the journal mode below rewrites part of the file;
        // the chosen file itself is not opened by SQLite.
        SQLite::Database staged(stagingPath.toStdString(), SQLite::OPEN_READWRITE);
        checkIsStore(staged, chosenPath);
        // A copy of a live store may name WAL mode; the staged copy stands alone like every backup.
        staged.exec("PRAGMA journal_mode=DELETE");
        return readContents(staged);
    } catch (const SQLite::Exception& error) {
        removeWithCompanions(stagingPath);
        throw StorageError(
            QStringLiteral("The file %1 cannot be restored: %2. It is damaged or not a Kestora "
                           "backup. Nothing was changed.")
                .arg(chosenPath, QString::fromUtf8(error.what())));
    } catch (...) {
        removeWithCompanions(stagingPath);
        throw;
    }
}

Contents contentsOf(const QString& path) {
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
        return readContents(db);
    } catch (const SQLite::Exception& error) {
        throw StorageError(
            QStringLiteral("The file %1 cannot be read: %2").arg(path, QString::fromUtf8(error.what())));
    }
}

// Each run of other characters becomes one hyphen, and hyphens at the ends are dropped: " A & B
// Pharmacy! " with kind "backup" gives "A-B-Pharmacy_backup_". The shop part is cut to 60
// characters, so names that differ only beyond that share a prefix.
QString fileNamePrefix(const QString& shopName, const QString& kind) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    QString shop = shopName.trimmed();
    shop.replace(unsafe, QStringLiteral("-"));
    while (shop.startsWith(QLatin1Char('-')))
        shop.remove(0, 1);
    while (shop.endsWith(QLatin1Char('-')))
        shop.chop(1);
    if (shop.isEmpty())
        shop = QStringLiteral("Kestora");
    return shop.left(60) + QLatin1Char('_') + kind + QLatin1Char('_');
}

// The time has a fixed width with the largest unit first, so files with one prefix sort by age: 5
// March 2024, 09:07:02 becomes 20240305-090702.
QString fileName(const QString& shopName, const QDateTime& at, const QString& kind) {
    return fileNamePrefix(shopName, kind) + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".db");
}

} // namespace StoreBackup
