#include "DatabaseHelper.h"

#include "Query.h"
#include "Schema.h"
#include "SqlRow.h"
#include "StoreGuard.h"
#include "StoreReads.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/models/RowReader.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>
// The system's SQLite is built with the pre-update hook; its declarations need this switch.
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include <QHash>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

using StoreGuard::guarded;
using StoreReads::ftsPhrase;
using StoreReads::likePattern;
using StoreReads::readable;
using StoreReads::readAll;
using StoreReads::unreadable;

// The rowids that `order` gives (its only column), each with its place in that order.
class RowOrder {
public:
    explicit RowOrder(Query& order) {
        while (order.step())
            _rowids.push_back(sqlite3_column_int64(order.handle(), 0));
        if (_rowids.empty())
            return;
        const auto [low, high] = std::minmax_element(_rowids.begin(), _rowids.end());
        _first = *low;
        // Rowids are nearly always dense; a table of places then beats hashing them.
        const auto span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
        if (span < 4 * _rowids.size() + 1024) {
            _dense.assign(span + 1, -1);
            for (std::size_t place = 0; place < _rowids.size(); ++place)
                _dense[static_cast<std::uint64_t>(_rowids[place]) - static_cast<std::uint64_t>(_first)] =
                    static_cast<qsizetype>(place);
        } else {
            _sparse.reserve(_rowids.size());
            for (std::size_t place = 0; place < _rowids.size(); ++place)
                _sparse.emplace(_rowids[place], static_cast<qsizetype>(place));
        }
    }

    qsizetype size() const { return static_cast<qsizetype>(_rowids.size()); }

    // -1 for a rowid the order does not hold.
    qsizetype place(std::int64_t rowid) const {
        if (!_dense.empty()) {
            const auto offset = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(_first);
            return offset < _dense.size() ? _dense[offset] : -1;
        }
        const auto found = _sparse.find(rowid);
        return found == _sparse.end() ? -1 : found->second;
    }

private:
    std::vector<std::int64_t> _rowids;
    std::int64_t _first = 0;
    std::vector<qsizetype> _dense;
    std::unordered_map<std::int64_t, qsizetype> _sparse;
};

// The records of `rows` (rowid first, then the table's columns) in the order of `order`. Reading
// a table straight through and placing each row costs a fraction of walking an index and fetching
// every row from the table by its rowid. Both queries must run in one read snapshot and select
// the same rows; should a row still be missing from the order, it goes last, in table order.
template <typename Record>
QList<Record> readInOrder(Query& order, Query& rows, const char* table, Record (*fromRow)(const RowReader&),
                          TextPool* pool) {
    const RowOrder places(order);
    const ColumnLookup columns(rows.handle());
    QList<Record> records;
    records.reserve(places.size());
    std::vector<qsizetype> wanted; // each record's place in the order
    wanted.reserve(static_cast<std::size_t>(places.size()));
    int skipped = 0;
    while (rows.step()) {
        auto record = readable(fromRow, RowReader(rows.handle(), columns, table, pool), skipped);
        if (!record)
            continue;
        const qsizetype place = places.place(sqlite3_column_int64(rows.handle(), 0));
        wanted.push_back(place < 0 ? places.size() + records.size() : place);
        records.append(std::move(*record));
    }
    unreadable()[table] = skipped;
    // Every wanted place is distinct and below places + records: number them in that order, so
    // they run 0..n-1 with no gaps.
    std::vector<qsizetype> holder(static_cast<std::size_t>(places.size() + records.size()), -1);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        holder[static_cast<std::size_t>(wanted[i])] = static_cast<qsizetype>(i);
    qsizetype rank = 0;
    for (const qsizetype record : holder)
        if (record >= 0)
            wanted[static_cast<std::size_t>(record)] = rank++;
    // Moves every record to its place by following the permutation's cycles (no second list).
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        while (wanted[i] != static_cast<qsizetype>(i)) {
            const auto target = static_cast<std::size_t>(wanted[i]);
            std::swap(records[static_cast<qsizetype>(i)], records[static_cast<qsizetype>(target)]);
            std::swap(wanted[i], wanted[target]);
        }
    }
    return records;
}

// Holds one read snapshot across several statements, so they all see the same rows (a savepoint
// nests inside a transaction that is already open).
class ReadSnapshot {
public:
    explicit ReadSnapshot(SQLite::Database& database) : _database(database) {
        _database.exec("SAVEPOINT read_snapshot");
    }
    ~ReadSnapshot() {
        // Nothing was written, so releasing is all there is to do, even after a failure. Should the
        // release fail, rolling back to the savepoint first must not leave a transaction open that
        // would swallow every later write.
        sqlite3* handle = _database.getHandle();
        if (sqlite3_exec(handle, "RELEASE read_snapshot", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK TO read_snapshot; RELEASE read_snapshot", nullptr, nullptr,
                         nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    SQLite::Database& _database;
};

// Whole packs and opened-pack tablets of one medicine's batches.
struct StockTotal {
    std::int64_t packs = 0;
    std::int64_t tablets = 0;

    void applyTo(MedicineModel& medicine) const {
        constexpr auto low = std::numeric_limits<int>::min();
        constexpr auto high = std::numeric_limits<int>::max();
        if (packs < low || packs > high || tablets < low || tablets > high)
            throw RecordError(
                QStringLiteral("Cannot read a medicines row: column current_stock is out of range"));
        medicine.currentStock = static_cast<int>(packs);
        medicine.looseTablets = static_cast<int>(tablets);
    }
};

// A text column of the current row (empty for null).
QString columnText(Query& query, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.handle(), column));
    return QString::fromUtf8(text, sqlite3_column_bytes(query.handle(), column));
}

Json idOnly(const QString& id) {
    Json payload = Json::object();
    payload["id"] = id.toStdString();
    return payload;
}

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

DatabaseHelper& DatabaseHelper::instance() {
    static DatabaseHelper helper;
    return helper;
}

DatabaseHelper::~DatabaseHelper() = default;

QString DatabaseHelper::storeFolder() {
    QString documents = qEnvironmentVariable("KESTORA_DOCUMENTS_DIR");
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw StorageError(QStringLiteral("Cannot find the documents folder"));
    return QDir(documents).filePath(QStringLiteral("Kestora"));
}

QString DatabaseHelper::dbFileName(const std::optional<QString>& localId) {
    if (!localId || localId->isEmpty())
        return QStringLiteral("kestora_pharmacy.db");
    // Anchored on the whole text: a plain "$" would also accept a trailing newline.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    if (!plain.match(*localId).hasMatch())
        throw StorageError(
            QStringLiteral("Refusing user id \"%1\": only letters, digits, '_' and '-' may name a store file")
                .arg(QString(*localId).replace(QChar(0), QStringLiteral("\\0"))));
    return QStringLiteral("kestora_user_") + *localId + QStringLiteral(".db");
}

QString DatabaseHelper::databasePath() const {
    return QDir(storeFolder()).filePath(dbFileName(_localId));
}

SQLite::Database& DatabaseHelper::database() {
    if (!_db)
        _initDB(dbFileName(_localId));
    return *_db;
}

SQLite::Database* DatabaseHelper::_initDB(const QString& fileName) {
    const QString folder = storeFolder();
    if (!QDir().mkpath(folder))
        throw StorageError(QStringLiteral("Cannot create the folder %1 for the store file %2. Check that "
                                          "the documents folder exists and can be written.")
                               .arg(folder, fileName));
    const QString path = QDir(folder).filePath(fileName);
    try {
        _openFile(path);
    } catch (const SQLite::Exception& error) {
        throw StorageError(QStringLiteral("Cannot open the store file %1: %2. Check that the folder can be "
                                          "read and written; if the file is damaged, move it out of the "
                                          "folder and sign in again to restore your data from the cloud.")
                               .arg(path, QString::fromUtf8(error.what())));
    }
    return _db.get();
}

void DatabaseHelper::_openFile(const QString& path) {
    {
        // The connection is only ever used from the thread that runs the store, so SQLite's own
        // per-call locking (a lock and unlock around every column read) buys nothing.
        auto db = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        db->exec("PRAGMA synchronous=FULL");
        // The catalogue and history reads revisit tens of megabytes; SQLite's 2 MB default sends
        // every revisit (and the sorts) back through the file.
        db->exec("PRAGMA cache_size=-32768");
        // A REPLACE then counts as the delete it is (the invoice counter's triggers rely on it).
        db->exec("PRAGMA recursive_triggers = ON");
        _upgrade(*db, path);
        // A recorded sale must survive a power cut. Set only once the file is known to be ours: the
        // mode is written into the file's header, and a refused file is left as it was.
        db->exec("PRAGMA journal_mode=WAL");
        for (const QString& index : Schema::indexSql())
            db->exec(index.toStdString());
        _installChangeHooks(db->getHandle());
        _uncommitted = {};
        _committed = {};
        _db = std::move(db);
    }
}

void DatabaseHelper::_createDB(SQLite::Database& db) {
    for (const Schema::Table& table : Schema::tables())
        db.exec(Schema::createTableSql(table).toStdString());
}

void DatabaseHelper::_upgrade(SQLite::Database& db, const QString& path) {
    int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version > Schema::kVersion)
        throw StorageError(QStringLiteral("The store file %1 was written by a newer version of Kestora "
                                          "(schema %2; this program knows up to %3). Update Kestora to "
                                          "open it; the file was left untouched.")
                               .arg(path)
                               .arg(version)
                               .arg(Schema::kVersion));
    if (version == 0) {
        const int tables = db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type='table'").getInt();
        if (tables != 0)
            throw StorageError(QStringLiteral("The file %1 holds tables but no Kestora schema version, so "
                                              "it is not a Kestora store. Move it out of the folder or "
                                              "restore a backup; it was left untouched.")
                                   .arg(path));
        SQLite::Transaction create(db);
        _createDB(db);
        db.exec("PRAGMA user_version = 1");
        create.commit();
        version = 1;
    }
    // Each missing step in order, each in its own transaction: a failure leaves the file at the last
    // step that completed.
    for (const Schema::UpgradeStep& step : Schema::upgradeSteps()) {
        if (step.version <= version)
            continue;
        SQLite::Transaction upgrade(db);
        for (const QString& statement : Schema::upgradeSql(step))
            db.exec(statement.toStdString());
        db.exec("PRAGMA user_version = " + std::to_string(step.version));
        upgrade.commit();
        version = step.version;
    }
}

// ---- change notices ----

StoreNotifier& DatabaseHelper::notifier() {
    if (!_notifier)
        _notifier = std::make_unique<StoreNotifier>();
    return *_notifier;
}

void DatabaseHelper::_installChangeHooks(sqlite3* handle) {
    sqlite3_preupdate_hook(handle, _bulkDepth > 0 ? nullptr : &DatabaseHelper::_onPreUpdate, this);
    sqlite3_commit_hook(handle, &DatabaseHelper::_onCommit, this);
    sqlite3_rollback_hook(handle, &DatabaseHelper::_onRollback, this);
}

void DatabaseHelper::_onPreUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                                  long long, long long) {
    auto* helper = static_cast<DatabaseHelper*>(self);
    if (qstrcmp(database, "main") != 0)
        return;
    const QString name = QString::fromUtf8(table);
    // Only the store's own tables, whose first column is always the text id.
    if (!Schema::table(name))
        return;
    const auto idOf = [](sqlite3_value* value) {
        return value ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                         sqlite3_value_bytes(value))
                     : QString();
    };
    sqlite3_value* oldId = nullptr;
    sqlite3_value* newId = nullptr;
    if (op != SQLITE_INSERT)
        sqlite3_preupdate_old(db, 0, &oldId);
    if (op != SQLITE_DELETE)
        sqlite3_preupdate_new(db, 0, &newId);
    using Kind = StoreChanges::Kind;
    if (op == SQLITE_INSERT) {
        helper->_uncommitted.note(name, idOf(newId), Kind::Inserted);
    } else if (op == SQLITE_DELETE) {
        helper->_uncommitted.note(name, idOf(oldId), Kind::Deleted);
    } else {
        const QString before = idOf(oldId);
        const QString after = idOf(newId);
        if (before == after) {
            helper->_uncommitted.note(name, after, Kind::Updated);
        } else {
            helper->_uncommitted.note(name, before, Kind::Deleted);
            helper->_uncommitted.note(name, after, Kind::Inserted);
        }
    }
}

int DatabaseHelper::_onCommit(void* self) {
    auto* helper = static_cast<DatabaseHelper*>(self);
    helper->_committed.merge(helper->_uncommitted);
    helper->_uncommitted = {};
    return 0; // let the commit go ahead
}

void DatabaseHelper::_onRollback(void* self) {
    static_cast<DatabaseHelper*>(self)->_uncommitted = {};
}

void DatabaseHelper::_announceCommitted() noexcept {
    if (_committed.isEmpty() || _bulkDepth > 0)
        return;
    const StoreChanges changes = std::exchange(_committed, {});
    try {
        emit notifier().committed(changes);
    } catch (const std::exception& error) {
        qWarning("A listener of the store's change notices failed: %s", error.what());
    } catch (...) {
        qWarning("A listener of the store's change notices failed");
    }
}

DatabaseHelper::CallScope::CallScope() {
    ++instance()._callDepth;
}

DatabaseHelper::CallScope::~CallScope() {
    DatabaseHelper& helper = instance();
    if (--helper._callDepth == 0)
        helper._announceCommitted();
}

DatabaseHelper::BulkChange::BulkChange() {
    DatabaseHelper& helper = instance();
    if (helper._bulkDepth++ == 0) {
        helper._announceCommitted(); // what came before the bulk write is still news
        // Without the hook a wipe also keeps SQLite's fast way of emptying a table.
        if (helper._db)
            sqlite3_preupdate_hook(helper._db->getHandle(), nullptr, nullptr);
    }
}

DatabaseHelper::BulkChange::~BulkChange() {
    DatabaseHelper& helper = instance();
    if (--helper._bulkDepth == 0) {
        helper._uncommitted = {};
        helper._committed = {};
        if (helper._db)
            helper._installChangeHooks(helper._db->getHandle());
    }
}

void DatabaseHelper::switchUser(const std::optional<QString>& userId) {
    const std::optional<QString> next = (userId && !userId->isEmpty()) ? userId : std::nullopt;
    dbFileName(next); // refuse a bad id before anything changes
    if (_db && next == _localId)
        return;
    _localId = next;
    _db.reset();
    // Changes of the previous file are not news for the next user's lists.
    _uncommitted = {};
    _committed = {};
    unreadable().clear();
    // The previous user's state goes even when the new file fails to open.
    std::erase_if(_userSwitchListeners, [](const auto& entry) { return entry.first.isNull(); });
    const auto listeners = _userSwitchListeners; // a listener may register another
    for (const auto& [context, listener] : listeners) {
        if (context)
            listener();
    }
    database();
}

QMap<QString, int> DatabaseHelper::unreadableRows() {
    QMap<QString, int> counts;
    for (const auto& [table, count] : unreadable()) {
        if (count > 0)
            counts.insert(QString::fromStdString(table), count);
    }
    return counts;
}

void DatabaseHelper::addUserSwitchListener(QObject* context, std::function<void()> listener) {
    _userSwitchListeners.emplace_back(context, std::move(listener));
}

void DatabaseHelper::clearAllData() {
    const BulkChange wipe;
    guarded([&] {
        SQLite::Database& db = database();
        SQLite::Transaction emptying(db);
        for (const char* table :
             {"sync_queue", "expenses", "ledger_entries", "purchase_items", "purchases", "nrx_register",
              "invoice_items", "invoices", "batches", "medicines", "customers", "suppliers"})
            db.exec(std::string("DELETE FROM ") + table);
        emptying.commit();
    });
}

void DatabaseHelper::resetDatabase() {
    clearAllData();
}

void DatabaseHelper::resetForTesting() {
    _db.reset();
    _localId.reset();
    _uncommitted = {};
    _committed = {};
}

// ---- change queue ----

QString DatabaseHelper::genericQueueId(const QString& entityId) {
    static std::atomic<quint64> counter{0};
    const qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    return QStringLiteral("sync-%1-%2-%3").arg(millis).arg(++counter).arg(entityId.left(4));
}

void DatabaseHelper::enqueue(const QString& queueId, const QString& entityType, const QString& entityId,
                             const QString& operation, const Json& payload, const QDateTime& createdAt) {
    guarded([&] {
        SQLite::Statement insert(database(), "INSERT INTO sync_queue (id, entity_type, entity_id, operation, "
                                             "payload_json, status, retry_count, created_at) "
                                             "VALUES (?, ?, ?, ?, ?, 'pending', 0, ?)");
        SqlRow::bind(insert, 1, queueId);
        SqlRow::bind(insert, 2, entityType);
        SqlRow::bind(insert, 3, entityId);
        SqlRow::bind(insert, 4, operation);
        insert.bind(5, payload.dump());
        SqlRow::bind(insert, 6, DateTimeText::write(createdAt));
        insert.exec();
    });
}

void DatabaseHelper::_enqueueSync(const QString& entityType, const QString& entityId,
                                  const QString& operation, const Json& payload) {
    enqueue(genericQueueId(entityId), entityType, entityId, operation, payload, Clock::now());
}

void DatabaseHelper::enqueueCurrentRow(const QString& table, const QString& entityType, const QString& id,
                                       const QString& operation) {
    const Json row = rowById(table, id);
    if (row.is_null())
        return;
    _enqueueSync(entityType, id, operation, row);
}

QList<SyncRecordModel> DatabaseHelper::getPendingSyncRecords() {
    return guarded([&] {
        // The order of writing (rowid), not created_at: a clock set back must not reorder changes.
        Query query(database(), "SELECT * FROM sync_queue WHERE status = 'pending' ORDER BY rowid ASC");
        return readAll(query, "sync_queue", &SyncRecordModel::fromRow);
    });
}

void DatabaseHelper::markRecordSynced(const QString& id) {
    guarded([&] {
        SQLite::Statement update(database(),
                                 "UPDATE sync_queue SET status = 'synced', synced_at = ? WHERE id = ?");
        SqlRow::bind(update, 1, DateTimeText::write(Clock::now()));
        SqlRow::bind(update, 2, id);
        update.exec();
    });
}

int DatabaseHelper::getPendingSyncCount() {
    return guarded([&] {
        return database().execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'").getInt();
    });
}

// ---- reads ----

// The catalogue reads below take their order from an index and join here rather than in SQL: on
// a shop of 20,000 medicines and 60,000 batches, SQLite's sorter and a keyed look-up per row cost
// several times as much as the plain walks.

QList<MedicineModel> DatabaseHelper::getMedicines() {
    return guarded([&] {
        const ReadSnapshot snapshot(database());
        // Stock per medicine: the (medicine_id, stock_quantity) index in order, summed a run at a
        // time (SQLite's own GROUP BY costs three times as much).
        QHash<QString, StockTotal> stock;
        {
            Query totals(database(), "SELECT medicine_id, stock_quantity, loose_tablets FROM batches "
                                     "ORDER BY medicine_id");
            std::string current;
            StockTotal sum;
            bool any = false;
            const auto close = [&] {
                if (any)
                    stock.insert(QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size())),
                                 sum);
            };
            while (totals.step()) {
                const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(totals.handle(), 0));
                const std::string_view medicineId(
                    id ? id : "", static_cast<std::size_t>(sqlite3_column_bytes(totals.handle(), 0)));
                if (!any || medicineId != current) {
                    close();
                    current.assign(medicineId);
                    sum = {};
                    any = true;
                }
                sum.packs += sqlite3_column_int64(totals.handle(), 1);
                sum.tablets += sqlite3_column_int64(totals.handle(), 2);
            }
            close();
        }

        // By name, same names in id order; the (name, id) index gives the order alone.
        Query order(database(), "SELECT rowid FROM medicines ORDER BY name ASC, id ASC");
        Query rows(database(), "SELECT rowid, * FROM medicines");
        TextPool pool;
        QList<MedicineModel> medicines =
            readInOrder(order, rows, "medicines", &MedicineModel::fromRow, &pool);
        for (MedicineModel& medicine : medicines)
            stock.value(medicine.id).applyTo(medicine);
        return medicines;
    });
}

QList<MedicineModel> DatabaseHelper::getMedicinesByIds(const QStringList& ids) {
    return guarded([&] {
        Query row(database(), "SELECT * FROM medicines WHERE id = ?");
        Query totals(database(), "SELECT COALESCE(SUM(stock_quantity), 0), COALESCE(SUM(loose_tablets), 0) "
                                 "FROM batches WHERE medicine_id = ?");
        const ColumnLookup columns(row.handle());
        QList<MedicineModel> medicines;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (!row.step())
                continue;
            MedicineModel medicine = MedicineModel::fromRow(RowReader(row.handle(), columns, "medicines"));
            totals.reset();
            totals.bind(1, id);
            StockTotal total;
            if (totals.step()) {
                total.packs = sqlite3_column_int64(totals.handle(), 0);
                total.tablets = sqlite3_column_int64(totals.handle(), 1);
            }
            total.applyTo(medicine);
            medicines.append(std::move(medicine));
        }
        return medicines;
    });
}

QList<BatchModel> DatabaseHelper::getBatchesByIds(const QStringList& ids) {
    return guarded([&] {
        Query row(database(),
                  "SELECT batches.*, medicines.name AS medicine_name FROM batches "
                  "LEFT JOIN medicines ON medicines.id = batches.medicine_id WHERE batches.id = ?");
        const ColumnLookup columns(row.handle());
        QList<BatchModel> batches;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (row.step())
                batches.append(BatchModel::fromRow(RowReader(row.handle(), columns, "batches")));
        }
        return batches;
    });
}

template <typename Record>
QList<Record> DatabaseHelper::_rowsByIds(const char* table, const QStringList& ids,
                                         Record (*fromRow)(const RowReader&)) {
    return guarded([&] {
        Query row(database(), std::string("SELECT * FROM ") + table + " WHERE id = ?");
        const ColumnLookup columns(row.handle());
        QList<Record> records;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (row.step())
                records.append(fromRow(RowReader(row.handle(), columns, table)));
        }
        return records;
    });
}

std::optional<MedicineModel> DatabaseHelper::findMedicineByBarcode(const QString& barcode,
                                                                   const QString& exceptId) {
    return guarded([&]() -> std::optional<MedicineModel> {
        Query query(database(), "SELECT * FROM medicines WHERE TRIM(barcode) = ? AND id <> ? LIMIT 1");
        query.bind(1, barcode);
        query.bind(2, exceptId);
        const QList<MedicineModel> found = readAll(query, "medicines", &MedicineModel::fromRow);
        return found.isEmpty() ? std::nullopt : std::optional<MedicineModel>(found.first());
    });
}

QList<CustomerModel> DatabaseHelper::getCustomersByIds(const QStringList& ids) {
    return _rowsByIds("customers", ids, &CustomerModel::fromRow);
}

QList<SupplierModel> DatabaseHelper::getSuppliersByIds(const QStringList& ids) {
    return _rowsByIds("suppliers", ids, &SupplierModel::fromRow);
}

QList<NrxRecordModel> DatabaseHelper::getNrxRecordsByIds(const QStringList& ids) {
    return _rowsByIds("nrx_register", ids, &NrxRecordModel::fromRow);
}

QList<ExpenseModel> DatabaseHelper::getExpensesByIds(const QStringList& ids) {
    return _rowsByIds("expenses", ids, &ExpenseModel::fromRow);
}

QList<BatchModel> DatabaseHelper::getAllBatches() {
    return guarded([&] {
        const ReadSnapshot snapshot(database());
        QHash<QString, QString> names;
        {
            Query medicines(database(), "SELECT id, name FROM medicines");
            while (medicines.step())
                names.insert(columnText(medicines, 0), columnText(medicines, 1));
        }

        // In expiry order, which the partial index of saleable batches gives alone; the rows
        // come from one pass over the table.
        Query order(database(), "SELECT rowid FROM batches WHERE stock_quantity > 0 OR loose_tablets > 0 "
                                "ORDER BY expiry_date ASC");
        Query rows(database(),
                   "SELECT rowid, * FROM batches NOT INDEXED WHERE stock_quantity > 0 OR loose_tablets > 0");
        // Expiry texts and supplier ids repeat across batches.
        TextPool pool;
        QList<BatchModel> batches = readInOrder(order, rows, "batches", &BatchModel::fromRow, &pool);
        // Only batches of a known medicine (as an inner join gives them), named after it.
        bool orphans = false;
        for (BatchModel& batch : batches) {
            const auto name = names.constFind(batch.medicineId);
            if (name == names.constEnd())
                orphans = true;
            else
                batch.medicineName = *name;
        }
        if (orphans)
            batches.removeIf([](const BatchModel& batch) { return !batch.medicineName; });
        return batches;
    });
}

QList<BatchModel> DatabaseHelper::getBatchesForMedicine(const QString& medicineId) {
    return guarded([&] {
        Query query(database(), "SELECT * FROM batches WHERE medicine_id = ? "
                                "AND (stock_quantity > 0 OR loose_tablets > 0) ORDER BY expiry_date ASC");
        query.bind(1, medicineId);
        return readAll(query, "batches", &BatchModel::fromRow);
    });
}

QList<CustomerModel> DatabaseHelper::getCustomers() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM customers ORDER BY name ASC");
        return readAll(query, "customers", &CustomerModel::fromRow);
    });
}

QList<SupplierModel> DatabaseHelper::getSuppliers() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM suppliers ORDER BY name ASC");
        return readAll(query, "suppliers", &SupplierModel::fromRow);
    });
}

QList<ExpenseModel> DatabaseHelper::getExpenses() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM expenses ORDER BY date DESC");
        return readAll(query, "expenses", &ExpenseModel::fromRow);
    });
}

QList<LedgerEntryModel> DatabaseHelper::getLedgerEntries(const std::optional<QString>& partyType,
                                                         const std::optional<QString>& partyId) {
    return guarded([&] {
        std::string sql = "SELECT * FROM ledger_entries";
        QStringList values;
        if (partyType) {
            sql += " WHERE party_type = ?";
            values << *partyType;
        }
        if (partyId) {
            sql += values.isEmpty() ? " WHERE party_id = ?" : " AND party_id = ?";
            values << *partyId;
        }
        sql += " ORDER BY created_at DESC";
        Query query(database(), sql);
        for (int i = 0; i < values.size(); ++i)
            query.bind(i + 1, values[i]);
        return readAll(query, "ledger_entries", &LedgerEntryModel::fromRow);
    });
}

namespace {

// Above this many invoices holding the text, walking the newest first finds a page of them sooner
// than collecting and sorting them all.
constexpr int kIndexedSearchLimit = 2000;

} // namespace

QList<InvoiceModel> DatabaseHelper::getInvoices(int limit, const InvoiceFilter& filter) {
    return guarded([&] {
        QStringList conditions;
        QStringList values;
        const QString text = filter.query ? filter.query->trimmed() : QString();
        // The search index serves texts of three characters or more that few invoices hold; the
        // same LIKE test below then keeps exactly the invoices it has always matched.
        bool indexed = false;
        if (text.toUcs4().size() >= 3) {
            SQLite::Statement hits(database(), "SELECT COUNT(*) FROM (SELECT rowid FROM invoices_search "
                                               "WHERE invoices_search MATCH ? LIMIT ?)");
            hits.bind(1, ftsPhrase(text).toStdString());
            hits.bind(2, kIndexedSearchLimit + 1);
            hits.executeStep();
            indexed = hits.getColumn(0).getInt() <= kIndexedSearchLimit;
        }
        if (!text.isEmpty()) {
            conditions << QStringLiteral(
                "(invoice_number LIKE ?1 ESCAPE '\\' OR customer_name LIKE ?1 ESCAPE '\\' "
                "OR customer_phone LIKE ?1 ESCAPE '\\')");
            values << likePattern(text);
        }
        if (filter.paymentMode && *filter.paymentMode != QLatin1String("All")) {
            conditions << QStringLiteral("payment_mode = ?%1").arg(values.size() + 1);
            values << *filter.paymentMode;
        }
        if (filter.startDate) {
            conditions << QStringLiteral("created_at >= ?%1").arg(values.size() + 1);
            values << DateTimeText::write(*filter.startDate);
        }
        if (filter.endDate) {
            conditions << QStringLiteral("created_at <= ?%1").arg(values.size() + 1);
            values << DateTimeText::write(*filter.endDate);
        }
        std::string sql = "SELECT * FROM invoices";
        if (indexed) {
            // CROSS JOIN keeps the index's few hits as the outer loop.
            conditions << QStringLiteral("invoices.rowid = hits.hit");
            values << ftsPhrase(text);
            sql = "SELECT invoices.* FROM (SELECT rowid AS hit FROM invoices_search WHERE "
                  "invoices_search MATCH ?" +
                  std::to_string(values.size()) + ") AS hits CROSS JOIN invoices";
        }
        if (!conditions.isEmpty())
            sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
        sql += " ORDER BY created_at DESC LIMIT ?" + std::to_string(values.size() + 1);

        Query query(database(), sql);
        for (int i = 0; i < values.size(); ++i)
            query.bind(i + 1, values[i]);
        query.bind(static_cast<int>(values.size()) + 1, static_cast<std::int64_t>(limit));

        // A line sold before lines kept their HSN reads its medicine's code.
        Query lines(database(),
                    "SELECT invoice_items.*, medicines.hsn_code AS medicine_hsn_code FROM invoice_items "
                    "LEFT JOIN medicines ON medicines.id = invoice_items.medicine_id WHERE invoice_id = ?");
        const ColumnLookup columns(query.handle());
        QList<InvoiceModel> invoices;
        int skipped = 0;
        while (query.step()) {
            // The record first, so a row it cannot read is reported as such.
            auto read = readable([](const RowReader& row) { return InvoiceModel::fromRow(row); },
                                 RowReader(query.handle(), columns, "invoices"), skipped);
            if (!read)
                continue;
            InvoiceModel invoice = std::move(*read);
            lines.reset();
            lines.bind(1, invoice.id);
            invoice.items = readAll(lines, "invoice_items", &InvoiceItemModel::fromRow);
            invoices.append(std::move(invoice));
        }
        unreadable()["invoices"] = skipped;
        return invoices;
    });
}

DatabaseHelper::DashboardFigures DatabaseHelper::getDashboardFigures() {
    return guarded([&] {
        // Both kept by triggers: reading them costs the same for the first sale as for the millionth.
        SQLite::Statement sales(database(),
                                "SELECT (SELECT value FROM store_counters WHERE name = 'invoices'), "
                                "(SELECT value FROM store_counters WHERE name = 'invoice_paise')");
        sales.executeStep();
        DashboardFigures figures;
        figures.invoiceCount = sales.getColumn(0).getInt();
        figures.salesTotal = static_cast<double>(sales.getColumn(1).getInt64()) / 100.0;
        figures.purchaseCount = database().execAndGet("SELECT COUNT(*) FROM purchases").getInt();
        figures.customerDues =
            database().execAndGet("SELECT COALESCE(SUM(outstanding_balance), 0) FROM customers").getDouble();
        return figures;
    });
}

// ---- writes ----

template <typename Statement>
void DatabaseHelper::_writeThenQueue(Statement&& statement, const QString& entityType,
                                     const QString& entityId, const QString& operation, const Json& payload) {
    guarded([&] {
        SQLite::Transaction write(database());
        statement();
        try {
            _enqueueSync(entityType, entityId, operation, payload);
        } catch (...) {
            // Keep the table change unless the failure already ended the transaction (a full disk);
            // either way the caller hears the queue's own error, not a failed COMMIT.
            if (!sqlite3_get_autocommit(database().getHandle())) {
                try {
                    write.commit();
                } catch (const SQLite::Exception&) {
                }
            }
            throw;
        }
        write.commit();
    });
}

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
        int index = 1;
        for (const auto& [key, value] : row.items())
            SqlRow::bind(insert, index++, value);
        insert.exec();
    });
}

void DatabaseHelper::insertRow(const QString& table, const Json& row) {
    _writeRow("INSERT", table, row);
}

void DatabaseHelper::insertOrReplaceRow(const QString& table, const Json& row) {
    _writeRow("INSERT OR REPLACE", table, row);
}

void DatabaseHelper::updateRow(const QString& table, const Json& row) {
    const Schema::Table& known = checkedTable(table, row);
    if (!row.contains("id") || !row["id"].is_string())
        throw StorageError(QStringLiteral("A %1 row needs a text id to be updated").arg(table));
    std::string assignments;
    for (const auto& [key, value] : row.items()) {
        if (key != "id")
            assignments += (assignments.empty() ? "" : ", ") + key + " = ?";
    }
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
        SqlRow::bind(update, index, row["id"]);
        update.exec();
    });
}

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

void DatabaseHelper::insertMedicine(const MedicineModel& medicine) {
    const Json row = medicine.toMap();
    _writeThenQueue([&] { insertRow(QStringLiteral("medicines"), row); }, QStringLiteral("medicine"),
                    medicine.id, QStringLiteral("INSERT"), row);
}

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

void DatabaseHelper::updateMedicine(const MedicineModel& medicine) {
    const Json row = medicine.toMap();
    _writeThenQueue([&] { updateRow(QStringLiteral("medicines"), row); }, QStringLiteral("medicine"),
                    medicine.id, QStringLiteral("UPDATE"), row);
}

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

void DatabaseHelper::deleteExpense(const QString& id) {
    _writeThenQueue(
        [&] {
            SQLite::Statement remove(database(), "DELETE FROM expenses WHERE id = ?");
            SqlRow::bind(remove, 1, id);
            remove.exec();
        },
        QStringLiteral("expense"), id, QStringLiteral("DELETE"), idOnly(id));
}
