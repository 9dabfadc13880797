#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;

// A row of the change queue read back (table sync_queue).
struct SyncRecordModel {
    QString id;
    QString entityType;
    QString entityId;
    QString operation; // "INSERT", "UPDATE" or "DELETE"
    QString payloadJson;
    std::optional<QString> status;
    std::optional<int> retryCount;
    std::optional<QString> errorMessage;
    QDateTime createdAt;
    std::optional<QDateTime> syncedAt;

    static SyncRecordModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static SyncRecordModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(SyncRecordModel, Q_RELOCATABLE_TYPE);
