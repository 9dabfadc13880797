#pragma once

#include "FirestoreStandIn.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "services/CloudHttp.h"
#include "services/FirebaseSyncService.h"
#include "services/IdTokenSource.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QtTest>
#include <memory>

// A store in a temporary folder, the document-store stand-in on loopback with the program pointed at
// it, a signed-in user's token, and the settings and sync services: what every sync test starts from.
// Build one in init() and drop it in cleanup().
class CloudSyncFixture {
public:
    class Tokens : public IdTokenSource {
    public:
        QString token;
        QString currentIdToken() const override { return token; }
        QCoro::Task<bool> renewIdToken(QString) override { co_return false; }
    };

    static inline const QString project = QStringLiteral("demo-kestora");
    static inline const QString apiKey = QStringLiteral("AIzaSy-kestora-test-key-000000000000000");

    explicit CloudSyncFixture(QString uid = QStringLiteral("u1"),
                              QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(10, 30)))
        : user(uid), uid(std::move(uid)), now(std::move(now)) {
        Clock::setNowForTesting(this->now);
        cloud = std::make_unique<FirestoreStandIn>(project, apiKey);
        QVERIFY(cloud->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", cloud->baseUrl().toEncoded());
        qputenv("KESTORA_PROJECT_ID", project.toUtf8());
        qputenv("KESTORA_WEB_API_KEY", apiKey.toUtf8());
        Config::reload();
        tokens.token =
            FirestoreStandIn::makeIdToken(this->uid, project, QDateTime::currentDateTimeUtc().addSecs(3600));
        FirebaseSyncService::instance().setTokenSource(&tokens);
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
        credentials = std::make_unique<MemoryCredentialStore>();
        settings = std::make_unique<SettingsService>([this] { return user; }, *credentials,
                                                     temp.documentsFolder() + QStringLiteral("/prefs.ini"));
        QCoro::waitFor(settings->init());
        sync = std::make_unique<SyncService>([this] { return user; }, *settings);
        sync->setUsePlatformReachability(false);
    }

    ~CloudSyncFixture() {
        cloud->releaseHeld();
        sync.reset();
        settings.reset();
        credentials.reset();
        FirebaseSyncService::instance().setTokenSource(nullptr);
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
    }

    QStringList userPath(const QString& collection, const QString& id) const {
        return {QStringLiteral("users"), uid, collection, id};
    }
    void putCloud(const QString& collection, const QString& id, const Json& record) {
        cloud->putDocument(userPath(collection, id), FirebaseSyncService::convertToFirestoreFields(record));
    }
    // The cloud document as a record (none: absent).
    std::optional<Json> cloudRecord(const QString& collection, const QString& id) const {
        const auto fields = cloud->fields(userPath(collection, id));
        if (!fields)
            return std::nullopt;
        return FirebaseSyncService::convertFromFirestoreFields(*fields);
    }

    TempStore temp;
    QString user; // what currentUserId answers
    const QString uid;
    const QDateTime now;
    Tokens tokens;
    std::unique_ptr<FirestoreStandIn> cloud;
    std::unique_ptr<MemoryCredentialStore> credentials;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<SyncService> sync;
};
