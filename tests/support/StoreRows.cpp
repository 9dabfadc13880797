#include "StoreRows.h"

#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

QDateTime at(const char* text) {
    return *DateTimeText::read(QString::fromLatin1(text));
}

QList<Json> rows(const std::string& sql, const QStringList& values) {
    SQLite::Statement query(store().database(), sql);
    for (int i = 0; i < values.size(); ++i)
        SqlRow::bind(query, i + 1, values[i]);
    QList<Json> result;
    while (query.executeStep())
        result << SqlRow::read(query);
    return result;
}

QList<Json> queueRows() {
    return rows("SELECT * FROM sync_queue ORDER BY rowid");
}
