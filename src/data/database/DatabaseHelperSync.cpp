// The store's side of sending the change queue: pending rows grouped per cloud document, their
// marking in one commit, failures and set-aside rows, the cloud versions, and compaction.
#include "DatabaseHelper.h"

#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/models/RowReader.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

using StoreGuard::guarded;

// Safe to call repeatedly: IF NOT EXISTS makes later calls do nothing. The methods here that touch
// cloud_versions call it first, because preparing a statement on a table that does not exist
// fails. The primary key on (entity_type, entity_id) keeps one version per document, which is what
// lets INSERT OR REPLACE overwrite the old one.
void DatabaseHelper::_ensureSyncTables(SQLite::Database& db) {
    // Made when first needed, so a file that never syncs keeps exactly its business tables.
    // The update time the cloud gave our last accepted write of each document: the next write names
    // it as its precondition, so a late or repeated older write can never replace it.
    db.exec("CREATE TABLE IF NOT EXISTS cloud_versions (entity_type TEXT NOT NULL, entity_id TEXT NOT NULL, "
            "update_time TEXT NOT NULL, PRIMARY KEY (entity_type, entity_id)) WITHOUT ROWID");
}

// Folds the pending queue rows into one entry per document, in the order each document first
// appears. Rows for A, B, A give two entries: A with both its row ids and the second A row as
// newest, then B with one.
std::vector<DatabaseHelper::PendingDocument> DatabaseHelper::getPendingDocuments() {
    return guarded([&] {
        _ensureSyncTables(database());
        std::vector<PendingDocument> documents;
        QHash<QString, std::size_t> places;
        const QList<SyncRecordModel> rows = getPendingSyncRecords();
        for (const SyncRecordModel& row : rows) {
            // The newline keeps the two parts apart, so "ab" + "c" and "a" + "bc" give different
            // keys. entitiesWithUnsentChanges builds its keys the same way.
            const QString key = row.entityType + QLatin1Char('\n') + row.entityId;
            auto found = places.find(key);
            if (found == places.end()) {
                // The size before push_back is the new entry's index. Indexes are stored rather
                // than pointers because the vector may move its entries as it grows.
                found = places.insert(key, documents.size());
                documents.push_back(PendingDocument{.entityType = row.entityType,
                                                    .entityId = row.entityId,
                                                    .newest = row,
                                                    .rowIds = {},
                                                    .retryCount = 0,
                                                    .cloudUpdateTime = std::nullopt});
            }
            PendingDocument& document = documents[*found];
            // Each further row replaces the last one, so "newest" relies on getPendingSyncRecords
            // listing older rows first.
            document.newest = row;
            document.rowIds << row.id;
            // The document takes the highest count among its rows, a missing one counting as 0:
            // rows with 2, none and 1 give 2.
            document.retryCount = std::max(document.retryCount, row.retryCount.value_or(0));
        }
        if (documents.empty())
            return documents;
        SQLite::Statement version(database(), "SELECT update_time FROM cloud_versions "
                                              "WHERE entity_type = ? AND entity_id = ?");
        for (PendingDocument& document : documents) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            version.reset();
            SqlRow::bind(version, 1, document.entityType);
            SqlRow::bind(version, 2, document.entityId);
            // With no stored version, cloudUpdateTime stays nullopt.
            if (version.executeStep())
                document.cloudUpdateTime = QString::fromStdString(version.getColumn(0).getString());
        }
        return documents;
    });
}

// Settles exactly the row ids that were sent, so a change queued for the same document during the
// send stays pending. Rows and versions change in one transaction; an exception before the commit
// rolls back both.
void DatabaseHelper::markDocumentsSynced(const std::vector<SentDocument>& sent) {
    if (sent.empty())
        return;
    guarded([&] {
        _ensureSyncTables(database());
        SQLite::Transaction transaction(database());
        const QString now = DateTimeText::write(Clock::now());
        // Only rows still pending: one set aside meanwhile stays as it is.
        SQLite::Statement mark(database(), "UPDATE sync_queue SET status = 'synced', synced_at = ?, "
                                           "error_message = NULL WHERE id = ? AND status = 'pending'");
        SQLite::Statement keep(database(), "INSERT OR REPLACE INTO cloud_versions "
                                           "(entity_type, entity_id, update_time) VALUES (?, ?, ?)");
        SQLite::Statement forget(database(),
                                 "DELETE FROM cloud_versions WHERE entity_type = ? AND entity_id = ?");
        for (const SentDocument& document : sent) {
            for (const QString& id : document.rowIds) {
                mark.reset();
                SqlRow::bind(mark, 1, now);
                SqlRow::bind(mark, 2, id);
                mark.exec();
            }
            // Both statements take type and id as parameters 1 and 2, so the binds below are
            // shared. Only "keep" has a third parameter, and binding it on "forget" would fail. A
            // document sent without an update time loses its stored version.
            SQLite::Statement& version = document.updateTime ? keep : forget;
            version.reset();
            SqlRow::bind(version, 1, document.entityType);
            SqlRow::bind(version, 2, document.entityId);
            if (document.updateTime)
                SqlRow::bind(version, 3, *document.updateTime);
            version.exec();
        }
        transaction.commit();
    });
}

// Adds one failed try to each row still pending; rows already synced or failed are left alone.
// With setAside the status also becomes 'failed', so later calls here and markDocumentsSynced pass
// the row over.
void DatabaseHelper::noteSyncFailure(const QStringList& rowIds, const QString& error, bool setAside) {
    if (rowIds.isEmpty())
        return;
    guarded([&] {
        SQLite::Transaction transaction(database());
        // COALESCE is needed because NULL + 1 is NULL in SQL, which would leave the count empty
        // for good. Both texts order their parameters alike, so one loop serves either.
        SQLite::Statement note(
            database(), setAside ? "UPDATE sync_queue SET retry_count = COALESCE(retry_count, 0) + 1, "
                                   "error_message = ?, status = 'failed' WHERE id = ? AND status = 'pending'"
                                 : "UPDATE sync_queue SET retry_count = COALESCE(retry_count, 0) + 1, "
                                   "error_message = ? WHERE id = ? AND status = 'pending'");
        for (const QString& id : rowIds) {
            note.reset();
            SqlRow::bind(note, 1, error);
            SqlRow::bind(note, 2, id);
            note.exec();
        }
        transaction.commit();
    });
}

// Changes one document's stored version without touching its queue rows; nullopt removes it, and
// removing an absent one does nothing.
void DatabaseHelper::setCloudUpdateTime(const QString& entityType, const QString& entityId,
                                        const std::optional<QString>& updateTime) {
    guarded([&] {
        _ensureSyncTables(database());
        SQLite::Statement write(
            database(), updateTime ? "INSERT OR REPLACE INTO cloud_versions (entity_type, entity_id, "
                                     "update_time) VALUES (?, ?, ?)"
                                   : "DELETE FROM cloud_versions WHERE entity_type = ? AND entity_id = ?");
        SqlRow::bind(write, 1, entityType);
        SqlRow::bind(write, 2, entityId);
        if (updateTime)
            SqlRow::bind(write, 3, *updateTime);
        write.exec();
    });
}

// Failed rows count as unsent too, since their change was set aside rather than marked synced.
// Each key is the type, a newline, then the id.
QSet<QString> DatabaseHelper::entitiesWithUnsentChanges() {
    return guarded([&] {
        SQLite::Statement query(database(), "SELECT DISTINCT entity_type, entity_id FROM sync_queue "
                                            "WHERE status IN ('pending', 'failed')");
        QSet<QString> keys;
        while (query.executeStep())
            keys.insert(QString::fromStdString(query.getColumn(0).getString()) + QLatin1Char('\n') +
                        QString::fromStdString(query.getColumn(1).getString()));
        return keys;
    });
}

// Latest rowid first. SQLite reads a negative limit as no limit, and 0 gives an empty list.
QList<SyncRecordModel> DatabaseHelper::getFailedSyncRecords(int limit) {
    return guarded([&] {
        SQLite::Statement query(
            database(), "SELECT * FROM sync_queue WHERE status = 'failed' ORDER BY rowid DESC LIMIT ?");
        query.bind(1, limit);
        QList<SyncRecordModel> rows;
        while (query.executeStep())
            rows.append(SyncRecordModel::fromMap(SqlRow::read(query)));
        return rows;
    });
}

// Counts every failed row, so it can exceed the length of a limited getFailedSyncRecords list.
int DatabaseHelper::getFailedSyncCount() {
    return guarded([&] {
        return database().execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'failed'").getInt();
    });
}

// Deletes at most "limit" rows whose creation and sync times both lie before the cutoff; a row
// with no synced_at never passes the comparison and stays. The limit sits in a subquery because a
// standard SQLite build does not accept LIMIT on DELETE itself.
int DatabaseHelper::compactSyncQueue(const QDateTime& cutoff, int limit) {
    return guarded([&] {
        // Synced rows are history only; the pending and failed ones (what the sync details show) stay.
        SQLite::Statement remove(database(),
                                 "DELETE FROM sync_queue WHERE rowid IN (SELECT rowid FROM sync_queue "
                                 "WHERE status = 'synced' AND created_at < ?1 AND synced_at < ?1 LIMIT ?2)");
        // created_at first: the (status, created_at) index then finds the old rows without a scan.
        SqlRow::bind(remove, 1, DateTimeText::write(cutoff));
        remove.bind(2, limit);
        // The number of rows deleted; a result equal to a positive limit means more old rows may
        // remain.
        return remove.exec();
    });
}
