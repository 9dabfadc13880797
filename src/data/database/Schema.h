#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The tables of the local store, in creation order, as data: the CREATE TABLE text and the
// column lists used to check row forms before they reach SQL both come from here. Each table's columns
// are described by its record (`MedicineModel::table()` and the others), beside its row form.
namespace Schema {

struct Column {
    const char* name;
    const char* type;
    const char* constraint; // "" when none
    int since = 1;          // the upgrade step that added it (1: the first schema)
};

struct ForeignKey {
    const char* column;
    const char* parentTable;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<ForeignKey> foreignKeys; // all ON DELETE CASCADE
    int since = 1;                       // the upgrade step that created it (1: the first schema)
};

// The schema version this program writes: the number of upgrade steps a file has had. A file keeps
// it in PRAGMA user_version.
inline constexpr int kVersion = 9;

// One numbered upgrade step. Its columns (those with `since` equal to its version) are added
// first, then its own statements run; the caller runs each step in its own transaction.
struct UpgradeStep {
    int version;
    std::vector<const char*> statements;
};

const std::vector<Table>& tables();

// A column's "DEFAULT …" text made from a record's own constant ("DEFAULT 12.0", "DEFAULT 'Tax
// Invoice'"), kept for the life of the program.
const char* defaultClause(double value);
const char* defaultClause(const QString& text);
// Steps 2..kVersion in order (step 1 is the first schema, created whole).
const std::vector<UpgradeStep>& upgradeSteps();
// The statements of one step, column additions first.
QStringList upgradeSql(const UpgradeStep& step);
const Table* table(const QString& name);
bool hasColumn(const Table& table, const std::string& column);

// The table as it was created (columns added by later steps left out).
QString createTableSql(const Table& table);

// Indexes the benchmarks justify; safe to run on every open.
QStringList indexSql();

} // namespace Schema
