#pragma once

// Internal to the store and its sources: not for the layers above.
#include "Query.h"
#include "data/models/RowReader.h"

#include <QList>
#include <QString>
#include <QtDebug>

#include <map>
#include <optional>
#include <string>

namespace StoreReads {

// Rows the most recent read of each table skipped because they could not be read.
inline std::map<std::string, int>& unreadable() {
    static std::map<std::string, int> counts;
    return counts;
}

// The record of the current row, or none (counted and logged) when the row cannot be read: one
// damaged row must not hide every other row of its list.
template <typename FromRow>
auto readable(FromRow&& fromRow, const RowReader& reader, int& skipped)
    -> std::optional<decltype(fromRow(reader))> {
    try {
        return fromRow(reader);
    } catch (const RecordError& error) {
        if (skipped++ == 0)
            qWarning("Skipped an unreadable row: %s", error.what());
        return std::nullopt;
    }
}

// Every readable row of the query as records, read straight from the statement's columns.
template <typename Record>
QList<Record> readAll(Query& query, const char* table, Record (*fromRow)(const RowReader&)) {
    const ColumnLookup columns(query.handle());
    QList<Record> records;
    int skipped = 0;
    while (query.step()) {
        if (auto record = readable(fromRow, RowReader(query.handle(), columns, table), skipped))
            records.append(std::move(*record));
    }
    unreadable()[table] = skipped;
    return records;
}

// "%text%" with the text's own wildcards taken literally (used with ESCAPE '\').
inline QString likePattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The text as one FTS5 phrase: with the trigram tokenizer, "contains it anywhere".
inline QString ftsPhrase(const QString& text) {
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace StoreReads
