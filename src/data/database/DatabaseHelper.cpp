// The store: opening a file, its upgrades, switching users and wiping. The change notices, the
// change queue, the reads and the writes live in the DatabaseHelper*.cpp files of those names.
#include "DatabaseHelper.h"

#include "Schema.h"
#include "StoreGuard.h"
#include "StoreReads.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

namespace {

using StoreGuard::guarded;
using StoreReads::unreadable;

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
    // SQLite takes a 0-byte file for a new database, but the store never leaves one: it is what is
    // left of a store that was lost (a copy cut short, a full disk). Opening it would start an empty
    // shop without a word, so it is refused like a damaged file. A missing file is a new shop.
    if (const QFileInfo file(path); file.exists() && file.isFile() && file.size() == 0)
        throw StorageError(QStringLiteral("Cannot open the store file %1: the file is empty (0 bytes), so "
                                          "it holds no shop. If your data was in it, move the file out of "
                                          "the folder and sign in again to restore your data from the "
                                          "cloud; it was left untouched.")
                               .arg(path));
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
    for (const Schema::Table& table : Schema::tables()) {
        if (table.since == 1)
            db.exec(Schema::createTableSql(table).toStdString());
    }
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
             {"sync_queue", "purchase_order_items", "purchase_orders", "expenses", "ledger_entries",
              "purchase_items", "purchases", "nrx_register", "invoice_items", "invoices", "batches",
              "medicines", "customers", "suppliers"})
            db.exec(std::string("DELETE FROM ") + table);
        emptying.commit();
    });
}

void DatabaseHelper::replaceStore(const QString& stagedPath) {
    const QString path = databasePath();
    const QString aside = path + QStringLiteral(".replaced");
    static const char* const companions[] = {"", "-wal", "-shm"};
    const auto moveAll = [](const QString& from, const QString& to) {
        for (const char* suffix : companions) {
            QFile::remove(to + QLatin1String(suffix));
            if (QFile::exists(from + QLatin1String(suffix)) &&
                !QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix)))
                return false;
        }
        return true;
    };
    // Closing the last connection folds the WAL into the file; moving all three keeps whatever was not.
    _db.reset();
    _uncommitted = {};
    _committed = {};
    unreadable().clear();
    const auto putBack = [&](const QString& why) {
        for (const char* suffix : companions)
            QFile::remove(path + QLatin1String(suffix));
        moveAll(aside, path);
        database();
        throw StorageError(why + QStringLiteral(" The store was left as it was."));
    };
    if (!moveAll(path, aside))
        putBack(QStringLiteral("The store file %1 could not be moved aside.").arg(path));
    if (!QFile::rename(stagedPath, path))
        putBack(QStringLiteral("The restored file could not be put in place of %1.").arg(path));
    try {
        database();
    } catch (const StorageError& error) {
        putBack(QStringLiteral("The restored file could not be opened: %1.").arg(error.message()));
    }
    for (const char* suffix : companions)
        QFile::remove(aside + QLatin1String(suffix));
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
