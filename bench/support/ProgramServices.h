#pragma once

// The services and the context a running program hands its pages, for a signed-out user on the
// store the benchmark opened. Header-only: the support library links only the logic library, and
// the context belongs to the program's own.

#include "app/AppContext.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QString>
#include <QTemporaryDir>

struct ProgramServices {
    static QString guest() { return QStringLiteral("guest"); }

    QTemporaryDir prefs;
    MemoryCredentialStore credentials;
    AuthService auth{credentials};
    SettingsService settings{guest, credentials, prefs.filePath(QStringLiteral("prefs.ini"))};
    SyncService sync{guest, settings};
    AppContext ctx{auth, settings, sync};
};
