/*
 * Reads rows of the change queue and declares the table they live in. JSON rows and query rows
 * share one path, since fromMap wraps its row in a RowReader and hands it to fromRow, whose column
 * names must match those in table.
 */
#include "SyncRecordModel.h"

#include "data/database/Schema.h"

#include "RowReader.h"

#include <nlohmann/json.hpp>

SyncRecordModel SyncRecordModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "sync_queue"));
}

SyncRecordModel SyncRecordModel::fromRow(const RowReader& r) {
    // Keeps a row without a retry count apart from one that was tried zero times: the first gives
    // nullopt, the second 0.
    const bool hasRetryCount = r.has("retry_count");
    return SyncRecordModel{
        .id = r.requiredText("id"),
        .entityType = r.requiredText("entity_type"),
        .entityId = r.requiredText("entity_id"),
        .operation = r.requiredText("operation"),
        .payloadJson = r.requiredText("payload_json"),
        .status = r.optionalText("status"),
        .retryCount = hasRetryCount ? std::optional<int>(r.integer("retry_count", 0)) : std::nullopt,
        .errorMessage = r.optionalText("error_message"),
        .createdAt = r.dateTime("created_at"),
        .syncedAt = r.optionalDateTime("synced_at"),
    };
}

Schema::Table SyncRecordModel::table() {
    // The defaults for status and retry_count apply when an insert leaves those columns out; an
    // explicit NULL is stored as NULL, which is why the record holds both as optionals.
    return {"sync_queue",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"entity_type", "TEXT", "NOT NULL"},
             {"entity_id", "TEXT", "NOT NULL"},
             {"operation", "TEXT", "NOT NULL"},
             {"payload_json", "TEXT", "NOT NULL"},
             {"status", "TEXT", "DEFAULT 'pending'"},
             {"retry_count", "INTEGER", "DEFAULT 0"},
             {"error_message", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"synced_at", "TEXT", ""}},
            {}};
}
