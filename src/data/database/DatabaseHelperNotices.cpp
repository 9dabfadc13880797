// The store's change notices: which rows a committed transaction touched, told once the outermost
// store call returns.
#include "DatabaseHelper.h"

#include "Schema.h"
#include "StoreChanges.h"

#include <SQLiteCpp/Database.h>
// The system's SQLite is built with the pre-update hook; its declarations need this switch.
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include <QtDebug>
#include <utility>

// Gathers the ids of changed rows through SQLite's hooks and hands them to listeners as one set.
// _onPreUpdate notes row changes in _uncommitted, _onCommit moves those notes to _committed, and
// _onRollback drops them. CallScope counts nested store calls, and when the outermost one ends,
// _announceCommitted emits what has gathered. BulkChange removes the pre-update hook while it
// lives and restores it when the outermost one ends. The hooks get the helper as their context
// pointer, so they share its two change sets.
qint64 DatabaseHelper::changesMade() {
    return sqlite3_total_changes64(database().getHandle());
}

StoreNotifier& DatabaseHelper::notifier() {
    if (!_notifier)
        _notifier = std::make_unique<StoreNotifier>();
    return *_notifier;
}

void DatabaseHelper::_installChangeHooks(sqlite3* handle) {
    // A null callback unregisters the hook, so a connection set up during a bulk change notes no
    // rows either.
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
    // An insert has no old row and a delete no new one; the pointer not fetched stays null, which
    // idOf turns into an empty string.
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
        // An update that changes the id from A to B is noted as A deleted and B inserted, so
        // listeners holding A learn that it is gone.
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
    // Merged rather than assigned, because one outer store call may commit several transactions
    // before anything is announced.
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
    // Emptied before the emit: a listener may call the store again, and that call's own scope must
    // not announce the same changes twice.
    const StoreChanges changes = std::exchange(_committed, {});
    // This runs from the CallScope destructor and is noexcept, so an exception escaping a listener
    // would end the program.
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
    // Two nested calls take the depth 1, 2, 1, 0, and only the last step announces.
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
    // The depth must drop before _installChangeHooks runs, since that method reads it to choose
    // between the callback and null.
    if (--helper._bulkDepth == 0) {
        helper._uncommitted = {};
        helper._committed = {};
        if (helper._db)
            helper._installChangeHooks(helper._db->getHandle());
    }
}
