#include "AppStartup.h"

#include "AppContext.h"
#include "KestoraApp.h"
#include "data/database/DatabaseHelper.h"
#include "services/AuthService.h"
#include "services/BackupService.h"
#include "services/FirebaseSyncService.h"
#include "services/KeychainCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QtDebug>
#include <SQLiteCpp/Database.h>

namespace {

void logFailure(const char* step, const QString& error) {
    qWarning("%s%s", step, qUtf8Printable(error));
}

// Proves the SQLite library loads and works before the store relies on it.
void prepareSqlite() {
    SQLite::Database memory(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    memory.exec("SELECT 1");
}

} // namespace

AppStartup::AppStartup(std::unique_ptr<CredentialStore> credentials, QString preferencesFile)
    : _credentials(credentials ? std::move(credentials) : std::make_unique<KeychainCredentialStore>()) {
    try {
        prepareSqlite();
    } catch (const std::exception& error) {
        logFailure("SQLite init: ", QString::fromUtf8(error.what()));
    }
    _auth = std::make_unique<AuthService>(*_credentials);
    // The cloud document client signs its requests with the signed-in user's token.
    FirebaseSyncService::instance().setTokenSource(_auth.get());
    AuthService* auth = _auth.get();
    auto currentUserId = [auth] { return auth->currentUserId(); };
    _settings = std::make_unique<SettingsService>(currentUserId, *_credentials, std::move(preferencesFile));
    _sync = std::make_unique<SyncService>(currentUserId, *_settings);
    // Nothing is sent while the session needs a fresh sign-in; the badge says so.
    _sync->setSignInCheck([auth] { return auth->needsSignIn(); });
}

AppStartup::~AppStartup() {
    // The window goes first: its screens hold references to the services.
    _root.reset();
    _sync->dispose();
    _context.reset();
}

QCoro::Task<void> AppStartup::start() {
    try {
        DatabaseHelper::instance().database();
    } catch (const std::exception& error) {
        logFailure("Database init: ", QString::fromUtf8(error.what()));
    }
    try {
        co_await _auth->init();
    } catch (const std::exception& error) {
        logFailure("Auth init: ", QString::fromUtf8(error.what()));
    }
    try {
        co_await _settings->init();
    } catch (const std::exception& error) {
        logFailure("Settings init: ", QString::fromUtf8(error.what()));
    }
    try {
        co_await _sync->init();
    } catch (const std::exception& error) {
        logFailure("Sync init: ", QString::fromUtf8(error.what()));
    }
    // The saved sign-in may have switched to another file: that is the one that must open.
    try {
        DatabaseHelper::instance().database();
        _storeError.clear();
    } catch (const std::exception& error) {
        _storeError = QString::fromUtf8(error.what());
    }
}

KestoraApp& AppStartup::buildRoot() {
    if (!_context) {
        _context = std::make_unique<AppContext>(*_auth, *_settings, *_sync);
        _context->get<BackupService>().startDailySchedule();
    }
    if (!_root)
        _root = std::make_unique<KestoraApp>(*_context);
    return *_root;
}
