#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// What the backup and restore tests compare: whole store files, table by table.

// Every ordinary table of the SQLite file at `path` (virtual tables are compared through the tables
// that hold them) with its rows in rowid order, each row as its columns' values with their types.
QMap<QString, QStringList> tableDump(const QString& path);
// One walk-in sale written straight into the file through a connection of its own (not the store's),
// as another counter of the same process would: the invoice row in one commit.
void recordSaleThrough(SQLite::Database& db, const QString& id, int number);
