#pragma once

// The whole application for screen tests: a fresh documents folder, secrets in memory, preferences
// in a temporary INI file, the document-store stand-in on loopback as the cloud, and the real
// start-up sequence. Header-only: only tests that link kestora_app include it.

#include "FirestoreStandIn.h"
#include "app/AppContext.h"
#include "app/AppStartup.h"
#include "app/KestoraApp.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "services/AuthService.h"
#include "services/AuthUser.h"
#include "services/MemoryCredentialStore.h"
#include "services/SyncService.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class AppHarness {
public:
    // `prepare` runs on the credential store before start-up (a saved sign-in, for example);
    // `preparePreferences` gets the preference file before start-up.
    explicit AppHarness(const std::function<void(MemoryCredentialStore&)>& prepare = {},
                        const std::function<void(const QString&)>& preparePreferences = {}) {
        if (qEnvironmentVariableIsEmpty("KESTORA_WEB_API_KEY"))
            qputenv("KESTORA_WEB_API_KEY", "test-web-api-key");
        qputenv("KESTORA_PROJECT_ID", "demo-kestora");
        Config::reload();
        cloud = std::make_unique<FirestoreStandIn>(QStringLiteral("demo-kestora"),
                                                   Config::instance().webApiKey());
        cloud->setAccessRules(false);
        if (!cloud->listenOnLoopback())
            qFatal("cannot start the document-store stand-in");
        qputenv("KESTORA_FIRESTORE_ENDPOINT", cloud->baseUrl().toEncoded());
        Config::reload();

        auto credentials = std::make_unique<MemoryCredentialStore>();
        secrets = credentials.get();
        if (prepare)
            prepare(*credentials);
        if (preparePreferences)
            preparePreferences(preferences.filePath("prefs.ini"));
        startup = std::make_unique<AppStartup>(std::move(credentials), preferences.filePath("prefs.ini"));
        QCoro::waitFor(startup->start());
        // Passes run only when a test asks for one.
        startup->sync().setCheckInterval(std::chrono::hours(1));
        root = &startup->buildRoot();
        root->resize(1280, 720);
    }

    // A `prepare` that saves a sign-in from an earlier run: the user, with an ID token from the
    // stand-in that is still valid for an hour when start-up reads it.
    static std::function<void(MemoryCredentialStore&)> savedSignIn(const QString& uid, const QString& email,
                                                                   const QString& displayName) {
        return [=](MemoryCredentialStore& store) {
            const AuthUser user{
                .uid = uid,
                .email = email,
                .displayName = displayName,
                .idToken = FirestoreStandIn::makeIdToken(uid, QStringLiteral("demo-kestora"),
                                                         QDateTime::currentDateTimeUtc().addSecs(3600))};
            store.setValue(QString::fromLatin1(AuthService::savedSignInKey),
                           QString::fromStdString(user.toMap().dump()));
        };
    }

    // `count` customers put straight into the store, each leaving a change waiting to be sent.
    static void addCustomers(int count) {
        for (int i = 0; i < count; ++i) {
            CustomerModel customer;
            customer.name = QStringLiteral("Customer %1").arg(i);
            customer.phone = QStringLiteral("98%1").arg(i);
            DatabaseHelper::instance().insertCustomer(customer);
        }
    }

    AppContext& context() { return startup->context(); }
    template <class T> T& get() { return startup->context().get<T>(); }

    // Shows the window at the given size and lets it lay out.
    void show(int width = 1280, int height = 720) {
        root->resize(width, height);
        root->show();
        QVERIFY_WAIT_EXPOSED();
    }

    TempStore store;
    QTemporaryDir preferences;
    std::unique_ptr<FirestoreStandIn> cloud;
    MemoryCredentialStore* secrets = nullptr;
    std::unique_ptr<AppStartup> startup;
    KestoraApp* root = nullptr;

private:
    void QVERIFY_WAIT_EXPOSED() {
        (void)QTest::qWaitForWindowExposed(root);
        QCoreApplication::processEvents();
    }
};
