/*
 * Converts values one at a time between JSON and SQLite's storage classes. The JSON type picks the
 * bind overload on the way in, and the column's storage class picks the JSON type on the way out.
 * Booleans, lists and maps therefore come back as integers and text.
 */
#include "SqlRow.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace SqlRow {

void bind(SQLite::Statement& statement, int index, const Json& value) {
    if (value.is_null()) {
        statement.bind(index);
    } else if (value.is_boolean()) {
        statement.bind(index, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer()) {
        // Tested before is_number(), which is also true for integers: 3 is stored as INTEGER, 3.0
        // as REAL.
        statement.bind(index, static_cast<int64_t>(value.get<std::int64_t>()));
    } else if (value.is_number()) {
        statement.bind(index, value.get<double>());
    } else if (value.is_string()) {
        statement.bind(index, value.get_ref<const std::string&>());
    } else {
        // Nested lists and maps are stored as their JSON text.
        statement.bind(index, value.dump());
    }
}

void bind(SQLite::Statement& statement, int index, const QString& value) {
    statement.bind(index, value.toStdString());
}

Json read(SQLite::Statement& statement) {
    Json row = Json::object();
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i) {
        const SQLite::Column column = statement.getColumn(i);
        // Indexing creates the key, so when two result columns share a name the later one
        // overwrites the earlier.
        Json& slot = row[column.getName()];
        const int type = column.getType();
        if (type == SQLite::INTEGER)
            slot = static_cast<std::int64_t>(column.getInt64());
        else if (type == SQLite::FLOAT)
            slot = column.getDouble();
        else if (type == SQLite::TEXT || type == SQLite::BLOB)
            slot = column.getString();
        else
            slot = nullptr;
    }
    return row;
}

} // namespace SqlRow
