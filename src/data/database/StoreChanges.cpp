/*
 * Folds a sequence of row changes into one net kind per table and row id. note() holds the folding
 * rules, and merge() replays another set through it, so both give the same result. The order of
 * calls matters, because each new kind is weighed against the one already held.
 */
#include "StoreChanges.h"

void StoreChanges::note(const QString& table, const QString& id, Kind kind) {
    QHash<QString, Kind>& rows = _tables[table];
    const auto found = rows.find(id);
    if (found == rows.end()) {
        rows.insert(id, kind);
        return;
    }
    // Deleted then inserted again (a REPLACE) is an update; inserted then updated stays inserted.
    if (kind == Kind::Inserted && *found == Kind::Deleted)
        *found = Kind::Updated;
    else if (kind != Kind::Updated || *found != Kind::Inserted)
        *found = kind;
}

// The argument must be the newer set: a row inserted here and updated in `later` stays Inserted,
// while one deleted there becomes Deleted.
void StoreChanges::merge(const StoreChanges& later) {
    for (auto table = later._tables.cbegin(); table != later._tables.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row)
            note(table.key(), row.key(), row.value());
    }
}

QStringList StoreChanges::ids(const QString& table) const {
    return _tables.value(table).keys();
}

QStringList StoreChanges::ids(const QString& table, Kind kind) const {
    QStringList result;
    const QHash<QString, Kind> rows = _tables.value(table);
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        if (row.value() == kind)
            result.append(row.key());
    }
    return result;
}

qsizetype StoreChanges::size() const {
    qsizetype count = 0;
    for (const auto& rows : _tables)
        count += rows.size();
    return count;
}
