#pragma once

#include "services/CredentialStore.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class AppContext;
class AuthService;
class KestoraApp;
class SettingsService;
class SyncService;

// The start-up sequence of the program: prepares SQLite, makes the three services, opens the local
// store, restores the saved sign-in, reads the settings, starts the sync engine and builds the root.
// Each of the four guarded steps logs one line when it fails ("Database init: …", "Auth init: …",
// "Settings init: …", "Sync init: …") and start-up goes on; only a store that cannot be opened at
// the end of it stops the program (see storeError), since a shell over no data would lose sales.
// Owns every long-lived object of the run.
class AppStartup {
public:
    // `credentials` null: the desktop's secret service. `preferencesFile` empty: the native
    // preference store (see SettingsService).
    explicit AppStartup(std::unique_ptr<CredentialStore> credentials = {}, QString preferencesFile = {});
    ~AppStartup();
    AppStartup(const AppStartup&) = delete;
    AppStartup& operator=(const AppStartup&) = delete;

    // Steps up to and including the sync engine's start, each awaited before the next.
    QCoro::Task<void> start();
    // Empty when the current user's store opened; otherwise what went wrong, naming the file and
    // what to do.
    QString storeError() const { return _storeError; }
    // Registers the services and providers and makes the root window (not shown yet).
    KestoraApp& buildRoot();

    AuthService& auth() { return *_auth; }
    SettingsService& settings() { return *_settings; }
    SyncService& sync() { return *_sync; }
    AppContext& context() { return *_context; }
    KestoraApp* root() { return _root.get(); }

private:
    std::unique_ptr<CredentialStore> _credentials;
    std::unique_ptr<AuthService> _auth;
    std::unique_ptr<SettingsService> _settings;
    std::unique_ptr<SyncService> _sync;
    std::unique_ptr<AppContext> _context;
    std::unique_ptr<KestoraApp> _root;
    QString _storeError;
};
