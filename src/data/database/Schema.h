#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The twelve tables of the local store, in creation order, as data: the CREATE TABLE text and the
// column lists used to check row forms before they reach SQL both come from here.
namespace Schema {

struct Column {
    const char* name;
    const char* type;
    const char* constraint; // "" when none
};

struct ForeignKey {
    const char* column;
    const char* parentTable;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<ForeignKey> foreignKeys; // all ON DELETE CASCADE
};

inline constexpr int kVersion = 1;

const std::vector<Table>& tables();
const Table* table(const QString& name);
bool hasColumn(const Table& table, const std::string& column);

QString createTableSql(const Table& table);
// Indexes the benchmarks justify; safe to run on every open.
QStringList indexSql();

} // namespace Schema
