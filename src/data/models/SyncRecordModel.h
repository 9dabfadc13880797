#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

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

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    static SyncRecordModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static SyncRecordModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(SyncRecordModel, Q_RELOCATABLE_TYPE);
