#pragma once

// Internal to the store: not for the layers above.
#include <QString>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
class Database;
}

// A prepared statement stepped through SQLite's C interface. The list reads walk tens of thousands
// of rows, where a wrapper object per column costs more than reading the value itself. Errors are
// thrown as SQLite::Exception, like the rest of the store, so `guarded` turns them into StorageError.
class Query {
public:
    Query(SQLite::Database& database, const std::string& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // 1-based, like SQLite.
    void bind(int index, const QString& text);
    void bind(int index, std::int64_t value);
    // True while there is a row; throws on an error.
    bool step();
    // Ready to run again with new values.
    void reset();
    // A text column of the current row (0-based; null for SQL NULL).
    QString text(int column) const;

    sqlite3_stmt* handle() const { return _statement; }

private:
    void check(int resultCode) const;

    sqlite3* _database;
    sqlite3_stmt* _statement = nullptr;
};
