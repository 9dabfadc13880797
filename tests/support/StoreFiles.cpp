#include "StoreFiles.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

QMap<QString, QStringList> tableDump(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QStringList names;
    SQLite::Statement list(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name");
    while (list.executeStep())
        names << QString::fromStdString(list.getColumn(0).getString());
    QMap<QString, QStringList> dump;
    for (const QString& name : names) {
        QStringList rows;
        // Sorted here: some tables (the search indexes' own) have no rowid to order by.
        SQLite::Statement select(db, "SELECT * FROM \"" + name.toStdString() + "\"");
        while (select.executeStep()) {
            QStringList values;
            for (int i = 0; i < select.getColumnCount(); ++i) {
                const SQLite::Column column = select.getColumn(i);
                values << QString::number(column.getType()) + QLatin1Char(':') +
                              QString::fromStdString(column.getString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        dump.insert(name, rows);
    }
    return dump;
}

void recordSaleThrough(SQLite::Database& db, const QString& id, int number) {
    SQLite::Statement insert(db, "INSERT INTO invoices (id, invoice_number, subtotal, total_amount, "
                                 "paid_amount, created_at) VALUES (?, ?, 100, 100, 100, "
                                 "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))");
    insert.bind(1, id.toStdString());
    insert.bind(2, QStringLiteral("INV-2026-%1").arg(number, 4, 10, QLatin1Char('0')).toStdString());
    insert.exec();
}
