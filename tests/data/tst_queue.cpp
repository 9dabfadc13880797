/*
 * Checks the change queue that a store write leaves behind for the cloud. A table of producers
 * pairs a preparing step, one write and a check of its effect; the tests run them under a clock
 * they set themselves and then read the queue both as raw rows and through the store's own calls.
 * The remaining tests cover unique ids, write order, marking a record as synced, a queue insert
 * that fails, a restart, and refused duplicates. Each test, and each data row of a test, starts
 * with its own temporary store.
 */
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QRegularExpression>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// The queue exactly as stored, in write order.
QString text(const Json& value) {
    // The value must be a JSON string: get throws a type error on null or a number, so a column of
    // the wrong kind fails the test instead of passing as text.
    return QString::fromStdString(value.get<std::string>());
}

// Keys come out in the object's own iteration order. The tests compare that order too, so a
// payload with the right keys in another order does not pass.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

QStringList columnsOf(const QString& table) {
    SQLite::Statement info(store().database(), "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    info.bind(1, table.toStdString());
    QStringList columns;
    while (info.executeStep())
        columns << QString::fromStdString(info.getColumn(0).getString());
    return columns;
}

// JSON kinds as the cloud conversion tells them apart: integers and reals are different things.
QString kindOf(const Json& value) {
    // Both number checks have to come before the fallback, since type_name answers "number" for
    // integers and reals alike.
    if (value.is_number_integer())
        return QStringLiteral("integer");
    if (value.is_number_float())
        return QStringLiteral("real");
    return QString::fromLatin1(value.type_name());
}

// Counts exact matches in the store's own list, letter case included, so 0 also shows that a
// change of name did not reach the table.
int medicinesNamed(const QString& name) {
    int count = 0;
    for (const MedicineModel& m : store().getMedicines())
        count += m.name == name ? 1 : 0;
    return count;
}

// The id is left as the model sets it. A caller that inserts and later deletes the expense must
// keep the one returned object, or the two calls would not name the same record.
ExpenseModel teaExpense() {
    ExpenseModel expense;
    expense.category = "Tea";
    expense.title = "Tea";
    expense.amount = 40;
    return expense;
}

// What one write should have queued. The payload is built from the same model that was handed to
// the store, so the test compares the stored JSON with toMap instead of repeating the fields.
struct Expected {
    QString entityType;
    QString operation;
    QString entityId;
    Json payload;
    QString table; // whose columns the payload keys follow; empty for DELETE
};

// One producer of queue rows: what comes before it, the write itself, and how to see the write took.
struct Producer {
    // Runs before the queue is counted, so the rows it queues itself are not taken for the row of
    // the write under test.
    std::function<void()> setup;
    // Does the write and returns what should be queued. It throws whatever the store throws, which
    // the failure test relies on.
    std::function<Expected()> act;
    // Must be false before act in the cases used by the failure test, because that test also takes
    // it as proof that nothing was saved.
    std::function<bool()> applied;
};

// Builds all the models first and picks the case by name. The lambdas capture by copy since they
// outlive this call; setup, act and applied therefore hold separate copies with the same ids, and
// that is how an update or delete finds the record its setup inserted.
Producer producer(const QString& name) {
    MedicineModel medicine;
    medicine.name = "Azithral 500";
    medicine.genericName = "Azithromycin";
    medicine.barcode = "8901234567890";
    BatchModel batch;
    // The batch belongs to the medicine through its id, so cases that use it insert the medicine
    // first.
    batch.medicineId = medicine.id;
    batch.batchNumber = "AZ-11";
    batch.expiryDate = "08/27";
    batch.purchaseRate = 61.5;
    batch.mrp = 98;
    batch.saleRate = 95.25;
    // The stock has to be above zero: the batch lists leave out empty batches, and the insertBatch
    // case looks for its batch in such a list.
    batch.stockQuantity = 40;
    CustomerModel customer;
    customer.name = "Meena Iyer";
    customer.phone = "9845012345";
    customer.creditLimit = 2500;
    SupplierModel supplier;
    supplier.name = "Sri Balaji Distributors";
    supplier.phone = "0802345678";
    supplier.gstin = "29ABCDE1234F1Z5";
    ExpenseModel expense;
    expense.category = "Electricity";
    expense.title = "BESCOM bill";
    expense.amount = 1840.5;
    const auto none = [] {};

    if (name == "insertMedicine")
        return {none,
                [=] {
                    store().insertMedicine(medicine);
                    return Expected{"medicine", "INSERT", medicine.id, medicine.toMap(), "medicines"};
                },
                [=] { return medicinesNamed("Azithral 500") == 1; }};
    if (name == "updateMedicine") {
        MedicineModel::Changes changes;
        changes.name = "Azithral 250";
        changes.packSize = 6;
        // The copy keeps the id of the medicine that setup inserts, so the update hits that row
        // and the queue row carries the same entity id.
        const MedicineModel changed = medicine.copyWith(changes);
        return {
            [=] { store().insertMedicine(medicine); },
            [=] {
                store().updateMedicine(changed);
                return Expected{"medicine", "UPDATE", medicine.id, changed.toMap(), "medicines"};
            },
            [=] { return medicinesNamed("Azithral 250") == 1 && store().getMedicines()[0].packSize == 6; }};
    }
    if (name == "deleteMedicine")
        return {[=] {
                    store().insertMedicine(medicine);
                    store().insertBatch(batch);
                },
                [=] {
                    store().deleteMedicine(medicine.id);
                    return Expected{
                        "medicine", "DELETE", medicine.id, Json{{"id", medicine.id.toStdString()}}, {}};
                },
                [=] {
                    // Counts the batches table directly as well, because the list for a medicine
                    // could be empty while rows with no stock remain in the table.
                    return store().getMedicines().isEmpty() &&
                           store().getBatchesForMedicine(medicine.id).isEmpty() &&
                           store().database().execAndGet("SELECT COUNT(*) FROM batches").getInt() == 0;
                }};
    if (name == "insertBatch")
        return {[=] { store().insertMedicine(medicine); },
                [=] {
                    store().insertBatch(batch);
                    return Expected{"batch", "INSERT", batch.id, batch.toMap(), "batches"};
                },
                [=] { return store().getBatchesForMedicine(medicine.id).size() == 1; }};
    if (name == "insertCustomer")
        return {none,
                [=] {
                    store().insertCustomer(customer);
                    return Expected{"customer", "INSERT", customer.id, customer.toMap(), "customers"};
                },
                [=] { return store().getCustomers().size() == 1; }};
    if (name == "updateCustomer") {
        CustomerModel changed = customer;
        // The failure test looks for this very phone number to see whether the update was undone,
        // so the two places must change together.
        changed.phone = "9845099999";
        changed.outstandingBalance = 120;
        return {[=] { store().insertCustomer(customer); },
                [=] {
                    store().updateCustomer(changed);
                    return Expected{"customer", "UPDATE", customer.id, changed.toMap(), "customers"};
                },
                [=] { return store().getCustomers().value(0).outstandingBalance == 120; }};
    }
    if (name == "insertSupplier")
        return {none,
                [=] {
                    store().insertSupplier(supplier);
                    return Expected{"supplier", "INSERT", supplier.id, supplier.toMap(), "suppliers"};
                },
                [=] { return store().getSuppliers().size() == 1; }};
    if (name == "updateSupplier") {
        const SupplierModel changed = supplier.copyWith(4500.75);
        return {[=] { store().insertSupplier(supplier); },
                [=] {
                    store().updateSupplier(changed);
                    return Expected{"supplier", "UPDATE", supplier.id, changed.toMap(), "suppliers"};
                },
                [=] { return store().getSuppliers().value(0).outstandingBalance == 4500.75; }};
    }
    // No setup: the update finds no row to change and must not create one, yet its queue row is
    // still expected, with the full payload.
    if (name == "updateSupplier of an unknown id")
        return {none,
                [=] {
                    store().updateSupplier(supplier);
                    return Expected{"supplier", "UPDATE", supplier.id, supplier.toMap(), "suppliers"};
                },
                [=] { return store().getSuppliers().isEmpty(); }};
    if (name == "deleteSupplier")
        return {[=] { store().insertSupplier(supplier); },
                [=] {
                    store().deleteSupplier(supplier.id);
                    return Expected{
                        "supplier", "DELETE", supplier.id, Json{{"id", supplier.id.toStdString()}}, {}};
                },
                [=] { return store().getSuppliers().isEmpty(); }};
    if (name == "insertExpense")
        return {none,
                [=] {
                    store().insertExpense(expense);
                    return Expected{"expense", "INSERT", expense.id, expense.toMap(), "expenses"};
                },
                [=] { return store().getExpenses().size() == 1; }};
    if (name == "updateExpense") {
        ExpenseModel::Changes changes;
        changes.amount = 1900.0;
        changes.notes = "June";
        const ExpenseModel changed = expense.copyWith(changes);
        return {[=] { store().insertExpense(expense); },
                [=] {
                    store().updateExpense(changed);
                    return Expected{"expense", "UPDATE", expense.id, changed.toMap(), "expenses"};
                },
                [=] { return store().getExpenses().value(0).notes == std::optional<QString>("June"); }};
    }
    if (name == "deleteExpense")
        return {
            [=] { store().insertExpense(expense); },
            [=] {
                store().deleteExpense(expense.id);
                return Expected{"expense", "DELETE", expense.id, Json{{"id", expense.id.toStdString()}}, {}};
            },
            [=] { return store().getExpenses().isEmpty(); }};
    // As with the unknown supplier, a delete that removes nothing still queues its row.
    if (name == "deleteExpense of an unknown id")
        return {
            none,
            [=] {
                store().deleteExpense(expense.id);
                return Expected{"expense", "DELETE", expense.id, Json{{"id", expense.id.toStdString()}}, {}};
            },
            [=] { return store().getExpenses().isEmpty(); }};
    // Ends the test program on a name that no branch above handles, so a typing error in a data
    // row cannot run as an empty case.
    qFatal("unknown producer %s", qPrintable(name));
}

// Each name must match a branch of producer. A new branch is only tested once its name stands here
// as well.
const QStringList kProducers = {"insertMedicine",
                                "updateMedicine",
                                "deleteMedicine",
                                "insertBatch",
                                "insertCustomer",
                                "updateCustomer",
                                "insertSupplier",
                                "updateSupplier",
                                "updateSupplier of an unknown id",
                                "deleteSupplier",
                                "insertExpense",
                                "updateExpense",
                                "deleteExpense",
                                "deleteExpense of an unknown id"};

} // namespace

// Qt Test calls init and cleanup around each data row too, so no queue row or changed record
// passes from one case to the next.
class TestQueue : public QObject {
    Q_OBJECT

private slots:
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    void producerLeavesItsRow_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : kProducers)
            QTest::newRow(qPrintable(name)) << name;
    }
    void producerLeavesItsRow() {
        QFETCH(QString, name);
        const Producer p = producer(name);
        // Setup runs at an earlier time than the write, so a queue row stamped with the wrong
        // moment would show.
        Clock::setNowForTesting(at("2025-03-14T09:05:07.250"));
        p.setup();
        // Taken after setup. For deleteMedicine setup queues the medicine and the batch, so before
        // is 2 and the list must hold 3 rows after the write.
        const int before = queueRows().size();

        const QDateTime when = at("2025-03-14T09:06:00.123");
        Clock::setNowForTesting(when);
        const Expected expected = p.act();
        QVERIFY(p.applied());

        const QList<Json> rows = queueRows();
        QCOMPARE(rows.size(), before + 1);
        const Json& row = rows.last();
        // Names and order must both match the table's columns.
        QCOMPARE(keysOf(row), columnsOf("sync_queue"));
        QCOMPARE(text(row["entity_type"]), expected.entityType);
        QCOMPARE(text(row["operation"]), expected.operation);
        QCOMPARE(text(row["entity_id"]), expected.entityId);
        QCOMPARE(text(row["status"]), QStringLiteral("pending"));
        // The kind is checked first because get<int> would quietly turn a stored 0.0 into 0.
        QVERIFY(row["retry_count"].is_number_integer());
        QCOMPARE(row["retry_count"].get<int>(), 0);
        QVERIFY(row["error_message"].is_null());
        QVERIFY(row["synced_at"].is_null());
        QCOMPARE(text(row["created_at"]), QStringLiteral("2025-03-14T09:06:00.123"));

        // An id has three parts: the milliseconds of the write, 32 hex digits, and the first four
        // characters of the entity id. The last group takes anything, because an entity id need
        // not be hex.
        const auto id =
            QRegularExpression(QStringLiteral("^sync-(\\d+)-([0-9a-f]{32})-(.*)$")).match(text(row["id"]));
        QVERIFY2(id.hasMatch(), qPrintable(text(row["id"])));
        QCOMPARE(id.captured(1).toLongLong(), when.toMSecsSinceEpoch());
        QCOMPARE(id.captured(3), expected.entityId.left(4));

        const Json payload = Json::parse(row["payload_json"].get<std::string>());
        QCOMPARE(keysOf(payload), keysOf(expected.payload));
        // A DELETE payload is compared as text, so even a blank after the colon would fail. Other
        // payloads must have the columns of their table as keys, in column order.
        if (expected.operation == QLatin1String("DELETE"))
            QCOMPARE(text(row["payload_json"]), QStringLiteral("{\"id\":\"%1\"}").arg(expected.entityId));
        else
            QCOMPARE(keysOf(payload), columnsOf(expected.table));
        // The key comparison above makes sure each lookup finds its key; on a const object an
        // absent key would not give null.
        for (const auto& [key, value] : expected.payload.items()) {
            // The kind is compared on its own because the JSON library holds 40 and 40.0 to be
            // equal, so the value check below would miss an integer that became a real.
            QCOMPARE(kindOf(payload[key]), kindOf(value));
            QVERIFY2(payload[key] == value, key.c_str());
        }

        // The queue operations see the same row.
        const auto pending = store().getPendingSyncRecords();
        // Nothing has been marked as synced here, so the pending list and the raw table must have
        // the same length.
        QCOMPARE(pending.size(), rows.size());
        QCOMPARE(pending.last().id, text(row["id"]));
        QCOMPARE(pending.last().payloadJson, text(row["payload_json"]));
        QCOMPARE(pending.last().createdAt, when);
    }

    // The same record changed again and again within one millisecond, and records whose ids share
    // their first four characters: every write goes through, each with its own queue row.
    void sameMillisecondWritesAllQueue() {
        // The clock is not moved again, so all five writes below carry the same millisecond.
        Clock::setNowForTesting(at("2025-03-14T09:05:07.250"));
        MedicineModel first;
        first.id = "abcd-0001";
        first.name = "Pan 40";
        // The copy also takes over the id, which is why it is replaced at once. Both ids start
        // with abcd, so the ends of the queue ids agree as well.
        MedicineModel second = first;
        second.id = "abcd-0002";
        second.name = "Pan D";
        store().insertMedicine(first);
        store().insertMedicine(second);
        first.name = "Pan 40 mg";
        store().updateMedicine(first);
        // The same update a second time, with nothing changed in between: it still queues a row of
        // its own.
        store().updateMedicine(first);
        store().deleteMedicine(second.id);

        const auto pending = store().getPendingSyncRecords();
        QCOMPARE(pending.size(), 5);
        // A set keeps equal ids only once. With the same time and the same ending in each id, only
        // the 32 hex digits in the middle can keep the size at 5.
        QSet<QString> ids;
        for (const SyncRecordModel& record : pending) {
            ids.insert(record.id);
            QVERIFY2(record.id.startsWith(QStringLiteral("sync-%1-").arg(Clock::now().toMSecsSinceEpoch())),
                     qPrintable(record.id));
            QVERIFY(record.id.endsWith(QLatin1String("-abcd")));
        }
        QCOMPARE(ids.size(), 5);
        QStringList operations;
        for (const SyncRecordModel& record : pending)
            operations << record.operation + ' ' + record.entityId;
        QCOMPARE(operations, (QStringList{"INSERT abcd-0001", "INSERT abcd-0002", "UPDATE abcd-0001",
                                          "UPDATE abcd-0001", "DELETE abcd-0002"}));
        // The second medicine was deleted and the first one renamed, so one record with the new
        // name remains.
        QCOMPARE(medicinesNamed("Pan 40 mg"), 1);
    }

    // In the order written, whatever the clock said: a clock set back (a time-sync correction) must
    // not send a later change before an earlier one.
    void pendingComeBackInWriteOrder() {
        SupplierModel supplier;
        supplier.name = "Late Supplier";
        CustomerModel customer;
        customer.name = "Early Customer";
        const ExpenseModel expense = teaExpense();
        // The writes are stamped 05, then 01 three times, then 03 seconds. Sorted by created_at
        // the supplier would come last; in write order it comes first.
        Clock::setNowForTesting(at("2025-03-14T10:00:05.000"));
        store().insertSupplier(supplier);
        Clock::setNowForTesting(at("2025-03-14T10:00:01.000"));
        store().insertCustomer(customer);
        store().updateCustomer(customer);
        store().insertExpense(expense);
        Clock::setNowForTesting(at("2025-03-14T10:00:03.000"));
        store().deleteExpense(expense.id);

        QStringList order;
        for (const SyncRecordModel& record : store().getPendingSyncRecords())
            order << record.entityType + ' ' + record.operation;
        QCOMPARE(order, (QStringList{"supplier INSERT", "customer INSERT", "customer UPDATE",
                                     "expense INSERT", "expense DELETE"}));
    }

    void markRecordSynced() {
        Clock::setNowForTesting(at("2025-03-14T10:00:00.000"));
        for (const char* name : {"One", "Two", "Three"}) {
            CustomerModel customer;
            customer.name = name;
            store().insertCustomer(customer);
        }
        auto pending = store().getPendingSyncRecords();
        QCOMPARE(store().getPendingSyncCount(), pending.size());
        QCOMPARE(pending.size(), 3);
        // The middle record is taken so that one pending row before it and one after it can be
        // seen to stay.
        const QString sent = pending[1].id;

        // A later time than the inserts, so synced_at cannot be mistaken for a copy of created_at.
        Clock::setNowForTesting(at("2025-03-14T10:00:09.500"));
        store().markRecordSynced(sent);
        pending = store().getPendingSyncRecords();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(store().getPendingSyncCount(), 2);
        for (const SyncRecordModel& record : pending)
            QVERIFY(record.id != sent);

        const QList<Json> rows = queueRows();
        QCOMPARE(rows.size(), 3); // synced rows stay
        QCOMPARE(text(rows[1]["id"]), sent);
        QCOMPARE(text(rows[1]["status"]), QStringLiteral("synced"));
        QCOMPARE(text(rows[1]["synced_at"]), QStringLiteral("2025-03-14T10:00:09.500"));
        QVERIFY(rows[0]["synced_at"].is_null());

        // An id that no row has: the call must not throw, and comparing whole rows shows that it
        // touched nothing.
        store().markRecordSynced(QStringLiteral("sync-0-0-none"));
        QCOMPARE(queueRows(), rows);
        QCOMPARE(store().getPendingSyncCount(), 2);
    }

    // The queue insert fails after the table change: the change goes with it (nothing that the
    // cloud would never hear of is saved), another connection sees the file as before, and the
    // caller hears the failure.
    void failingQueueInsertRollsTheChangeBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trigger");
        // Four writes with two kinds of failure each, eight rows in all. ABORT undoes the failing
        // statement but leaves the transaction open, so the store has to roll back itself;
        // ROLLBACK has already ended the transaction when the store gets the error.
        for (const char* name : {"insertMedicine", "updateCustomer", "deleteMedicine", "deleteSupplier"}) {
            QTest::addRow("%s, aborted", name) << name << "RAISE(ABORT, 'queue broken')";
            // As a full disk does: the failure ends the whole transaction.
            QTest::addRow("%s, rolled back", name) << name << "RAISE(ROLLBACK, 'queue broken')";
        }
    }
    void failingQueueInsertRollsTheChangeBack() {
        QFETCH(QString, name);
        QFETCH(QString, trigger);
        const Producer p = producer(name);
        p.setup();
        // Removes the rows that setup queued, so a pending count of 0 later means that the failed
        // write left nothing.
        store().database().exec("DELETE FROM sync_queue");
        // Takes the connection as a parameter so that the same counts can be read through the
        // store and through a second connection. The customer count looks for the new phone
        // number, since an update does not change the number of rows.
        const auto counts = [](SQLite::Database& db) {
            return QList<int>{
                db.execAndGet("SELECT COUNT(*) FROM medicines").getInt(),
                db.execAndGet("SELECT COUNT(*) FROM batches").getInt(),
                db.execAndGet("SELECT COUNT(*) FROM customers WHERE phone = '9845099999'").getInt(),
                db.execAndGet("SELECT COUNT(*) FROM suppliers").getInt()};
        };
        // For deleteMedicine this is 1, 1, 0, 0: the medicine and its batch have to be back after
        // the failure.
        const QList<int> before = counts(store().database());
        // Created after setup, whose own queue rows must still go in. The trigger fires on the
        // queue insert, whatever table the change itself is for.
        store().database().exec(
            QStringLiteral("CREATE TRIGGER broken_queue BEFORE INSERT ON sync_queue BEGIN SELECT %1; END")
                .arg(trigger)
                .toStdString());

        // Only a StorageError is caught, and its text must still carry the message of the trigger.
        // After ROLLBACK a second rollback would raise an error of its own, which must not take
        // the place of the first one.
        try {
            p.act();
            QFAIL("the write should report the queue failure");
        } catch (const StorageError& error) {
            QVERIFY2(error.message().contains(QLatin1String("queue broken")), qPrintable(error.message()));
        }
        QVERIFY(!p.applied());
        QCOMPARE(store().getPendingSyncCount(), 0);
        // SQLite reports 1 when no transaction is open. An open one would swallow later writes
        // into it.
        QCOMPARE(sqlite3_get_autocommit(store().database().getHandle()), 1);
        QCOMPARE(counts(store().database()), before);
        // A separate connection sees only what has been committed, so this looks at the file and
        // not at the store's own view.
        SQLite::Database other(store().databasePath().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(counts(other), before);

        // Once the queue takes rows again, the same change goes through with its row.
        store().database().exec("DROP TRIGGER broken_queue");
        // The same models with the same ids are written again. An insert could not succeed here if
        // the failed attempt had left its row.
        p.act();
        QVERIFY(p.applied());
        QCOMPARE(store().getPendingSyncCount(), 1);
    }

    // The clock is set back across a restart to the very millisecond of earlier changes of the same
    // record: the edit is still saved and queued, every queue id its own.
    void clockSetBackAcrossRestartStillQueues() {
        SupplierModel supplier;
        // A fixed id, so that the ending of the queue ids is known to be 5eed.
        supplier.id = "5eed-supplier";
        supplier.name = "Sri Balaji Distributors";
        supplier.phone = "0802345678";
        Clock::setNowForTesting(at("2025-03-14T10:00:05.000"));
        store().insertSupplier(supplier);
        store().updateSupplier(supplier.copyWith(100.0));

        // A restart: the file is closed and opened again, and the clock now reads earlier, then the
        // same millisecond again.
        store().resetForTesting();
        // The second moment equals that of the insert and the first update, so three of the four
        // queue rows share one millisecond, two of them from before the restart.
        for (const char* moment : {"2025-03-14T09:59:58.000", "2025-03-14T10:00:05.000"}) {
            Clock::setNowForTesting(at(moment));
            store().updateSupplier(supplier.copyWith(250.5));
        }

        const auto pending = store().getPendingSyncRecords();
        // Two rows from before the restart and two after it: the queue is kept in the file.
        QCOMPARE(pending.size(), 4);
        QSet<QString> ids;
        for (const SyncRecordModel& record : pending)
            ids.insert(record.id);
        QCOMPARE(ids.size(), 4);
        QCOMPARE(pending.last().operation, QStringLiteral("UPDATE"));
        static const QRegularExpression form(QStringLiteral("^sync-(\\d+)-[0-9a-f]{32}-5eed$"));
        const auto match = form.match(pending.last().id);
        QVERIFY2(match.hasMatch(), qPrintable(pending.last().id));
        QCOMPARE(match.captured(1).toLongLong(), at("2025-03-14T10:00:05.000").toMSecsSinceEpoch());
        // The last update won, although its time is no later than that of the update which set
        // 100.
        QCOMPARE(store().getSuppliers().value(0).outstandingBalance, 250.5);
    }

    void duplicateInsertQueuesNothing() {
        MedicineModel medicine;
        medicine.name = "Shelcal";
        store().insertMedicine(medicine);
        // The copy keeps the id and changes only the name, so a store that replaced the row
        // instead of refusing it would show Shelcal 500 below.
        MedicineModel again = medicine;
        again.name = "Shelcal 500";
        QVERIFY_THROWS_EXCEPTION(StorageError, store().insertMedicine(again));

        CustomerModel customer;
        customer.name = "Farah";
        store().insertCustomer(customer);
        QVERIFY_THROWS_EXCEPTION(StorageError, store().insertCustomer(customer));

        // One row for each first insert; the two refused ones added none.
        QCOMPARE(store().getPendingSyncCount(), 2);
        QCOMPARE(medicinesNamed("Shelcal"), 1);
        QCOMPARE(medicinesNamed("Shelcal 500"), 0);
        QCOMPARE(store().getCustomers().size(), 1);
    }

private:
    // Owned here and rebuilt by init for each run; cleanup destroys it before the next one is
    // made.
    std::unique_ptr<TempStore> _store;
};

// Runs without a GUI application. The moc include after it is needed because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
