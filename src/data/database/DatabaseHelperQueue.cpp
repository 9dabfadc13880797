// The change queue: every local write's change, kept until the cloud has it.
#include "DatabaseHelper.h"

#include "Query.h"
#include "SqlRow.h"
#include "StoreGuard.h"
#include "StoreReads.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Uuid.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace {

using StoreGuard::guarded;
using StoreReads::readAll;

} // namespace

QString DatabaseHelper::genericQueueId(const QString& entityId) {
    const qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    // The time part alone repeats whenever the clock is set back (and a counter restarts with the
    // process), so a random UUID keeps every id apart, whatever the clock does.
    QString unique = Uuid::v4();
    unique.remove(QLatin1Char('-'));
    return QStringLiteral("sync-%1-%2-%3").arg(millis).arg(unique, entityId.left(4));
}

void DatabaseHelper::enqueue(const QString& queueId, const QString& entityType, const QString& entityId,
                             const QString& operation, const Json& payload, const QDateTime& createdAt) {
    guarded([&] {
        SQLite::Statement insert(database(), "INSERT INTO sync_queue (id, entity_type, entity_id, operation, "
                                             "payload_json, status, retry_count, created_at) "
                                             "VALUES (?, ?, ?, ?, ?, 'pending', 0, ?)");
        SqlRow::bind(insert, 1, queueId);
        SqlRow::bind(insert, 2, entityType);
        SqlRow::bind(insert, 3, entityId);
        SqlRow::bind(insert, 4, operation);
        insert.bind(5, payload.dump());
        SqlRow::bind(insert, 6, DateTimeText::write(createdAt));
        insert.exec();
    });
}

void DatabaseHelper::_enqueueSync(const QString& entityType, const QString& entityId,
                                  const QString& operation, const Json& payload) {
    enqueue(genericQueueId(entityId), entityType, entityId, operation, payload, Clock::now());
}

void DatabaseHelper::enqueueCurrentRow(const QString& table, const QString& entityType, const QString& id,
                                       const QString& operation) {
    const Json row = rowById(table, id);
    if (row.is_null())
        return;
    _enqueueSync(entityType, id, operation, row);
}

QList<SyncRecordModel> DatabaseHelper::getPendingSyncRecords() {
    return guarded([&] {
        // The order of writing (rowid), not created_at: a clock set back must not reorder changes.
        Query query(database(), "SELECT * FROM sync_queue WHERE status = 'pending' ORDER BY rowid ASC");
        return readAll(query, "sync_queue", &SyncRecordModel::fromRow);
    });
}

void DatabaseHelper::markRecordSynced(const QString& id) {
    guarded([&] {
        SQLite::Statement update(database(),
                                 "UPDATE sync_queue SET status = 'synced', synced_at = ? WHERE id = ?");
        SqlRow::bind(update, 1, DateTimeText::write(Clock::now()));
        SqlRow::bind(update, 2, id);
        update.exec();
    });
}

int DatabaseHelper::getPendingSyncCount() {
    return guarded([&] {
        return database().execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'").getInt();
    });
}
