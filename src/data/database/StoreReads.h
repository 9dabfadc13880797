#pragma once

// Internal to the store and its sources: not for the layers above.
#include "Query.h"
#include "data/models/RowReader.h"

#include <QList>
#include <QString>

namespace StoreReads {

// Every row of the query as records, read straight from the statement's columns.
template <typename Record>
QList<Record> readAll(Query& query, const char* table, Record (*fromRow)(const RowReader&)) {
    const ColumnLookup columns(query.handle());
    QList<Record> records;
    while (query.step())
        records.append(fromRow(RowReader(query.handle(), columns, table)));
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

} // namespace StoreReads
