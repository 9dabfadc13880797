#include "SyncRecordModel.h"

#include "RowReader.h"

#include <nlohmann/json.hpp>

SyncRecordModel SyncRecordModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "sync_queue"));
}

SyncRecordModel SyncRecordModel::fromRow(const RowReader& r) {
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
