// The store's row writes: each change and its queue entry in one transaction.
#include "DatabaseHelper.h"

#include "Schema.h"
#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Savepoint.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

namespace {

using StoreGuard::guarded;

// A queued delete carries only the id, for example {"id": "m1"}.
Json idOnly(const QString& id) {
    Json payload = Json::object();
    payload["id"] = id.toStdString();
    return payload;
}

// Checks a row before its keys become SQL. Column names cannot be bound as parameters, so
// _writeRow and updateRow join them into the statement text, and this limits them to names the
// schema lists. The returned reference points into Schema's static list and stays valid.
const Schema::Table& checkedTable(const QString& table, const Json& row) {
    const Schema::Table* known = Schema::table(table);
    if (!known)
        throw StorageError(QStringLiteral("Unknown table: %1").arg(table));
    if (!row.is_object())
        throw StorageError(QStringLiteral("A %1 row must be an object").arg(table));
    for (const auto& [key, value] : row.items()) {
        if (!Schema::hasColumn(*known, key))
            throw StorageError(
                QStringLiteral("Table %1 has no column %2").arg(table, QString::fromStdString(key)));
    }
    return *known;
}

} // namespace

// Runs the change and then its queue entry in one transaction, so neither is stored without the
// other. The change must not begin a transaction of its own, because SQLite does not nest them.
template <typename Statement>
void DatabaseHelper::_writeThenQueue(Statement&& statement, const QString& entityType,
                                     const QString& entityId, const QString& operation, const Json& payload) {
    guarded([&] {
        // A queue failure leaves through the transaction's destructor, which rolls the change back.
        SQLite::Transaction write(database());
        statement();
        _enqueueSync(entityType, entityId, operation, payload);
        write.commit();
    });
}

// Takes the column list and the marks from the row's own keys, so a partial row names only what it
// has: {"id": "m1", "name": "X"} gives INSERT INTO medicines (id, name) VALUES (?, ?). Nothing is
// queued here; that is left to the callers.
void DatabaseHelper::_writeRow(const char* verb, const QString& table, const Json& row) {
    const Schema::Table& known = checkedTable(table, row);
    std::string columns;
    std::string marks;
    for (const auto& [key, value] : row.items()) {
        columns += (columns.empty() ? "" : ", ") + key;
        marks += marks.empty() ? "?" : ", ?";
    }
    guarded([&] {
        SQLite::Statement insert(database(), std::string(verb) + " INTO " + known.name + " (" + columns +
                                                 ") VALUES (" + marks + ")");
        // Parameters count from 1. The row has not changed since the first loop, so its keys come
        // in the same order and each value meets its own column.
        int index = 1;
        for (const auto& [key, value] : row.items())
            SqlRow::bind(insert, index++, value);
        insert.exec();
    });
}

void DatabaseHelper::insertRow(const QString& table, const Json& row) {
    _writeRow("INSERT", table, row);
}

// On a key conflict SQLite deletes the old row and inserts this one, so columns absent from the
// row take their defaults instead of keeping their stored values.
void DatabaseHelper::insertOrReplaceRow(const QString& table, const Json& row) {
    _writeRow("INSERT OR REPLACE", table, row);
}

// Sets only the columns the row carries; the others keep their values. The id picks the row and is
// not reassigned: {"id": "m1", "name": "X"} gives UPDATE medicines SET name = ? WHERE id = ?.
void DatabaseHelper::updateRow(const QString& table, const Json& row) {
    const Schema::Table& known = checkedTable(table, row);
    if (!row.contains("id") || !row["id"].is_string())
        throw StorageError(QStringLiteral("A %1 row needs a text id to be updated").arg(table));
    std::string assignments;
    for (const auto& [key, value] : row.items()) {
        if (key != "id")
            assignments += (assignments.empty() ? "" : ", ") + key + " = ?";
    }
    // With only an id there is nothing to set, and an empty SET would not parse.
    if (assignments.empty())
        return;
    guarded([&] {
        SQLite::Statement update(database(), std::string("UPDATE ") + known.name + " SET " + assignments +
                                                 " WHERE id = ?");
        int index = 1;
        for (const auto& [key, value] : row.items()) {
            if (key != "id")
                SqlRow::bind(update, index++, value);
        }
        // The loop left index one past the last assignment, which is the mark in WHERE: with one
        // column set, its value is 1 and the id is 2.
        SqlRow::bind(update, index, row["id"]);
        update.exec();
    });
}

// Adds no queue entry, unlike deleteMedicine, and reports whether the row was there.
bool DatabaseHelper::removeDeletedRecord(const QString& table, const QString& id) {
    const Schema::Table* known = Schema::table(table);
    if (!known)
        throw StorageError(QStringLiteral("Unknown table: %1").arg(table));
    return guarded([&] {
        // A savepoint, not a transaction: the restore calls this inside its own.
        SQLite::Savepoint removing(database(), "remove_deleted");
        SQLite::Statement remove(database(), std::string("DELETE FROM ") + known->name + " WHERE id = ?");
        SqlRow::bind(remove, 1, id);
        // exec returns the number of rows deleted, so an id that is not found gives 0 and the
        // batches stay untouched.
        const bool removed = remove.exec() > 0;
        if (removed && table == QLatin1String("medicines")) {
            SQLite::Statement batches(database(), "DELETE FROM batches WHERE medicine_id = ?");
            SqlRow::bind(batches, 1, id);
            batches.exec();
        }
        // Without the release the savepoint's destructor would undo the deletes. Inside an outer
        // transaction they still depend on that one's commit.
        removing.release();
        return removed;
    });
}

// A missing row comes back as JSON null, while an unknown table throws.
Json DatabaseHelper::rowById(const QString& table, const QString& id) {
    const Schema::Table* known = Schema::table(table);
    if (!known)
        throw StorageError(QStringLiteral("Unknown table: %1").arg(table));
    return guarded([&] {
        SQLite::Statement query(database(), std::string("SELECT * FROM ") + known->name + " WHERE id = ?");
        SqlRow::bind(query, 1, id);
        return query.executeStep() ? SqlRow::read(query) : Json();
    });
}

// One row form serves as both the stored row and the queued payload, so the two agree. Capturing
// it by reference works because _writeThenQueue runs the lambda before it returns.
void DatabaseHelper::insertMedicine(const MedicineModel& medicine) {
    const Json row = medicine.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("medicines"), row); }, QStringLiteral("medicine"),
                    medicine.id, QStringLiteral("INSERT"), row);
}

// Opens the transaction itself instead of calling insertMedicine and insertBatch, which would each
// commit alone: a failed batch would then leave its medicine behind.
void DatabaseHelper::insertMedicineWithBatch(const MedicineModel& medicine, const BatchModel& batch) {
    guarded([&] {
        SQLite::Transaction write(database());
        const Json medicineRow = medicine.toMap();
        insertRow(QStringLiteral("medicines"), medicineRow);
        _enqueueSync(QStringLiteral("medicine"), medicine.id, QStringLiteral("INSERT"), medicineRow);
        const Json batchRow = batch.toMap();
        insertRow(QStringLiteral("batches"), batchRow);
        _enqueueSync(QStringLiteral("batch"), batch.id, QStringLiteral("INSERT"), batchRow);
        write.commit();
    });
}

// updateRow keeps the id out of the SET list, but the queued payload is the whole row form, id
// included.
void DatabaseHelper::updateMedicine(const MedicineModel& medicine) {
    const Json row = medicine.toMap();
    _writeThenQueue([&] { updateRow(QStringLiteral("medicines"), row); }, QStringLiteral("medicine"),
                    medicine.id, QStringLiteral("UPDATE"), row);
}

// The medicine, its batches and the queue entry go through together. Only the medicine gets an
// entry; none is queued for the batches.
void DatabaseHelper::deleteMedicine(const QString& id) {
    _writeThenQueue(
        [&] {
            SQLite::Statement medicine(database(), "DELETE FROM medicines WHERE id = ?");
            SqlRow::bind(medicine, 1, id);
            medicine.exec();
            // Foreign keys are not enforced, so the batches go by hand.
            SQLite::Statement batches(database(), "DELETE FROM batches WHERE medicine_id = ?");
            SqlRow::bind(batches, 1, id);
            batches.exec();
        },
        QStringLiteral("medicine"), id, QStringLiteral("DELETE"), idOnly(id));
}

void DatabaseHelper::insertBatch(const BatchModel& batch) {
    const Json row = batch.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("batches"), row); }, QStringLiteral("batch"), batch.id,
                    QStringLiteral("INSERT"), row);
}

void DatabaseHelper::insertCustomer(const CustomerModel& customer) {
    const Json row = customer.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("customers"), row); }, QStringLiteral("customer"),
                    customer.id, QStringLiteral("INSERT"), row);
}

void DatabaseHelper::updateCustomer(const CustomerModel& customer) {
    const Json row = customer.toMap();
    _writeThenQueue([&] { updateRow(QStringLiteral("customers"), row); }, QStringLiteral("customer"),
                    customer.id, QStringLiteral("UPDATE"), row);
}

void DatabaseHelper::insertSupplier(const SupplierModel& supplier) {
    const Json row = supplier.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("suppliers"), row); }, QStringLiteral("supplier"),
                    supplier.id, QStringLiteral("INSERT"), row);
}

void DatabaseHelper::updateSupplier(const SupplierModel& supplier) {
    const Json row = supplier.toMap();
    _writeThenQueue([&] { updateRow(QStringLiteral("suppliers"), row); }, QStringLiteral("supplier"),
                    supplier.id, QStringLiteral("UPDATE"), row);
}

// Deletes the supplier's own row and touches no other business table.
void DatabaseHelper::deleteSupplier(const QString& id) {
    _writeThenQueue(
        [&] {
            SQLite::Statement remove(database(), "DELETE FROM suppliers WHERE id = ?");
            SqlRow::bind(remove, 1, id);
            remove.exec();
        },
        QStringLiteral("supplier"), id, QStringLiteral("DELETE"), idOnly(id));
}

void DatabaseHelper::insertExpense(const ExpenseModel& expense) {
    const Json row = expense.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("expenses"), row); }, QStringLiteral("expense"),
                    expense.id, QStringLiteral("INSERT"), row);
}

void DatabaseHelper::updateExpense(const ExpenseModel& expense) {
    const Json row = expense.toMap();
    _writeThenQueue([&] { updateRow(QStringLiteral("expenses"), row); }, QStringLiteral("expense"),
                    expense.id, QStringLiteral("UPDATE"), row);
}

// The deleted row count is not looked at, so an id that matches nothing still queues a delete.
void DatabaseHelper::deleteExpense(const QString& id) {
    _writeThenQueue(
        [&] {
            SQLite::Statement remove(database(), "DELETE FROM expenses WHERE id = ?");
            SqlRow::bind(remove, 1, id);
            remove.exec();
        },
        QStringLiteral("expense"), id, QStringLiteral("DELETE"), idOnly(id));
}
