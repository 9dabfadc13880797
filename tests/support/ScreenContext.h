#pragma once

// What a single screen needs on a fresh store, without the whole application: a fresh documents
// folder, secrets in memory, the three services for the guest user (preferences in prefs.ini in the
// documents folder) and the application context over them. Header-only: only tests that link
// kestora_app include it. Screens made on it must be destroyed before it.

#include "app/AppContext.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QSettings>
#include <functional>
#include <memory>

class ScreenContext {
public:
    // The settings are left unread, as a screen finds them before start-up reads them.
    ScreenContext() : ScreenContext({}, false) {}

    // `preferences` writes the preference file first; the settings are then read before the sync
    // service and the context are made.
    explicit ScreenContext(const std::function<void(QSettings&)>& preferences)
        : ScreenContext(preferences, true) {}

    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;

    // The reverse of the making, the store last: everything above it may still write to it.
    ~ScreenContext() {
        _ctx.reset();
        _sync.reset();
        _settings.reset();
        _auth.reset();
        _credentials.reset();
        _temp.reset();
    }

    AppContext& context() { return *_ctx; }
    AuthService& auth() { return *_auth; }
    SettingsService& settings() { return *_settings; }
    SyncService& sync() { return *_sync; }
    MemoryCredentialStore& credentials() { return *_credentials; }
    TempStore& temp() { return *_temp; }

    QString preferencesFile() const { return _temp->documentsFolder() + QStringLiteral("/prefs.ini"); }

private:
    ScreenContext(const std::function<void(QSettings&)>& preferences, bool readSettings) {
        if (preferences) {
            QSettings prefs(preferencesFile(), QSettings::IniFormat);
            preferences(prefs);
            prefs.sync();
        }
        const auto guest = [] { return QStringLiteral("guest"); };
        _settings = std::make_unique<SettingsService>(guest, *_credentials, preferencesFile());
        if (readSettings)
            QCoro::waitFor(_settings->init());
        _sync = std::make_unique<SyncService>(guest, *_settings);
        _ctx = std::make_unique<AppContext>(*_auth, *_settings, *_sync);
    }

    // Declared in the order they are made.
    std::unique_ptr<TempStore> _temp = std::make_unique<TempStore>();
    std::unique_ptr<MemoryCredentialStore> _credentials = std::make_unique<MemoryCredentialStore>();
    std::unique_ptr<AuthService> _auth = std::make_unique<AuthService>(*_credentials);
    std::unique_ptr<SettingsService> _settings;
    std::unique_ptr<SyncService> _sync;
    std::unique_ptr<AppContext> _ctx;
};
