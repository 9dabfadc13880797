/*
 * Prepares one SQL statement on a borrowed connection, steps it row by row and finalizes it at the
 * end. Values are bound first, each step() then moves to the next row for text() to read, and
 * reset() starts over.
 */
#include "Query.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

Query::Query(SQLite::Database& database, const std::string& sql) : _database(database.getHandle()) {
    check(sqlite3_prepare_v2(_database, sql.c_str(), static_cast<int>(sql.size()) + 1, &_statement, nullptr));
}

Query::~Query() {
    sqlite3_finalize(_statement);
}

void Query::check(int resultCode) const {
    if (resultCode != SQLITE_OK)
        throw SQLite::Exception(_database, resultCode);
}

void Query::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLite must take its own copy, since utf8 is gone when this returns.
    check(sqlite3_bind_text(_statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
}

void Query::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(_statement, index, value));
}

bool Query::step() {
    const int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw SQLite::Exception(_database, result);
}

void Query::reset() {
    sqlite3_reset(_statement);
    // A reset alone keeps the old values; clearing them makes an unbound parameter NULL.
    sqlite3_clear_bindings(_statement);
}

QString Query::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(_statement, column)) : QString();
}
