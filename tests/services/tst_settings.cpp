// The settings store: defaults, the preference file, the API key in the credential store, and the
// shop profile and key that follow the user through the document-store stand-in.
#include "FirestoreStandIn.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/Errors.h"
#include "services/FirebaseSyncService.h"
#include "services/IdTokenSource.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "support/Awaiting.h"

#include <QCoroTask>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString project = QStringLiteral("demo-kestora");
const QString apiKey = QStringLiteral("AIzaSy-kestora-test-key-000000000000000");
const char* const shopKeys[] = {"shop_name",  "shop_address",   "shop_phone", "shop_email",
                                "shop_gstin", "shop_dl_number", "shop_upi_id"};

class UserToken : public IdTokenSource {
public:
    QString token;
    QString currentIdToken() const override { return token; }
    QCoro::Task<bool> renewIdToken(QString) override { co_return false; }
};

QStringList shopFields(const SettingsService& settings) {
    return {settings.shopName(),  settings.shopAddress(),  settings.shopPhone(), settings.shopEmail(),
            settings.shopGstin(), settings.shopDlNumber(), settings.shopUpiId()};
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _folder;
    std::unique_ptr<FirestoreStandIn> _store;
    std::unique_ptr<MemoryCredentialStore> _credentials;
    UserToken _token;
    QString _userId;

    QString prefsFile() const { return _folder->filePath(QStringLiteral("prefs.ini")); }
    std::unique_ptr<SettingsService> makeSettings() {
        return std::make_unique<SettingsService>([this] { return _userId; }, *_credentials, prefsFile());
    }
    QVariant storedPreference(const char* key) const {
        QSettings file(prefsFile(), QSettings::IniFormat);
        return file.value(QLatin1String(key));
    }
    QStringList cloudPath(const char* collection, const char* id) const {
        return {QStringLiteral("users"), _userId, QLatin1String(collection), QLatin1String(id)};
    }

private Q_SLOTS:
    void init() {
        _folder = std::make_unique<QTemporaryDir>();
        _store = std::make_unique<FirestoreStandIn>(project, apiKey);
        QVERIFY(_store->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _store->baseUrl().toEncoded());
        qputenv("KESTORA_PROJECT_ID", project.toUtf8());
        qputenv("KESTORA_WEB_API_KEY", apiKey.toUtf8());
        qputenv("KESTORA_DEFAULT_UPI_ID", "counter@okbank");
        qunsetenv("KESTORA_SYNC_ENDPOINT_LABEL");
        Config::reload();
        _userId = QStringLiteral("uidS1");
        _token.token =
            FirestoreStandIn::makeIdToken(_userId, project, QDateTime::currentDateTimeUtc().addSecs(3600));
        FirebaseSyncService::instance().setTokenSource(&_token);
        _credentials = std::make_unique<MemoryCredentialStore>();
        Clock::setNowForTesting(QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30, 250)));
    }

    void cleanup() {
        FirebaseSyncService::instance().setTokenSource(nullptr);
        Clock::setNowForTesting(std::nullopt);
        _store.reset();
        _credentials.reset();
        _folder.reset();
    }

    void firstStartDefaults() {
        auto settings = makeSettings();
        QCOMPARE(shopFields(*settings), QStringList(7, QString()));
        QCOMPARE(settings->syncEndpointUrl(), QStringLiteral("Firebase Firestore Cloud"));
        QCOMPARE(settings->thermalWidth(), 80);

        QSignalSpy changed(settings.get(), &SettingsService::changed);
        QCoro::waitFor(settings->init());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings->shopUpiId(), QStringLiteral("counter@okbank"));
        QCOMPARE(settings->shopName(), QString());
        QCOMPARE(settings->shopGstin(), QString());
        QCOMPARE(settings->thermalWidth(), 80);
        QCOMPARE(settings->simulateOffline(), false);
        QCOMPARE(settings->themeMode(), SettingsService::ThemeMode::Light);
        QCOMPARE(settings->syncEndpointUrl(), QStringLiteral("Firebase Firestore Cloud"));
        QCOMPARE(settings->openRouterApiKey(), QString());
        QVERIFY(_store->requests().isEmpty());
    }

    void themeMode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << "dark" << int(SettingsService::ThemeMode::Dark);
        QTest::newRow("system") << "system" << int(SettingsService::ThemeMode::System);
        QTest::newRow("light") << "light" << int(SettingsService::ThemeMode::Light);
        QTest::newRow("Dark in another case") << "Dark" << int(SettingsService::ThemeMode::Light);
        QTest::newRow("SYSTEM in another case") << "SYSTEM" << int(SettingsService::ThemeMode::Light);
        QTest::newRow("anything else") << "blue" << int(SettingsService::ThemeMode::Light);
    }
    void themeMode() {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        {
            QSettings file(prefsFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("theme_mode"), stored);
        }
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCOMPARE(int(settings->themeMode()), mode);
    }

    void storedValuesWinOverDefaults() {
        {
            QSettings file(prefsFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("shop_name"), QStringLiteral("Shree Medicals"));
            file.setValue(QStringLiteral("shop_upi_id"), QString());
            file.setValue(QStringLiteral("thermal_width"), 58);
            file.setValue(QStringLiteral("simulate_offline"), true);
            file.setValue(QStringLiteral("sync_endpoint_url"), QStringLiteral("custom"));
        }
        _credentials->setValue(QStringLiteral("openrouter_api_key"), QStringLiteral("sk-or-saved"));
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCOMPARE(settings->shopName(), QStringLiteral("Shree Medicals"));
        QCOMPARE(settings->shopUpiId(), QString()); // stored empty: the default no longer applies
        QCOMPARE(settings->thermalWidth(), 58);
        QCOMPARE(settings->simulateOffline(), true);
        QCOMPARE(settings->syncEndpointUrl(), QStringLiteral("custom"));
        QCOMPARE(settings->openRouterApiKey(), QStringLiteral("sk-or-saved"));
    }

    void shopDetailsAreStoredAndCopiedToTheCloud() {
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCoro::waitFor(settings->setThermalWidth(58));
        QSignalSpy changed(settings.get(), &SettingsService::changed);
        QCoro::waitFor(settings->updateShopDetails(
            QStringLiteral("Shree Medicals"), QStringLiteral("MG Road, Pune"), QStringLiteral("9876543210"),
            QStringLiteral("shree@example.com"), QStringLiteral("27ABCDE1234F1Z5"),
            QStringLiteral("MH-PUNE-123"), QString()));
        QCOMPARE(changed.size(), 1);
        const QStringList expected{QStringLiteral("Shree Medicals"),
                                   QStringLiteral("MG Road, Pune"),
                                   QStringLiteral("9876543210"),
                                   QStringLiteral("shree@example.com"),
                                   QStringLiteral("27ABCDE1234F1Z5"),
                                   QStringLiteral("MH-PUNE-123"),
                                   QString()};
        QCOMPARE(shopFields(*settings), expected);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(storedPreference(shopKeys[i]).toString(), expected[i]);

        const auto profile = _store->fields(cloudPath("profile", "settings"));
        QVERIFY(profile.has_value());
        QCOMPARE(
            QByteArray::fromStdString(FirebaseSyncService::convertFromFirestoreFields(*profile).dump()),
            QByteArray(
                R"({"shop_name":"Shree Medicals","shop_address":"MG Road, Pune","shop_phone":"9876543210",)"
                R"("shop_email":"shree@example.com","shop_gstin":"27ABCDE1234F1Z5",)"
                R"("shop_dl_number":"MH-PUNE-123","shop_upi_id":"","pharmacist_name":"","thermal_width":58,)"
                R"("updated_at":"2025-03-01T10:15:30.250"})"));

        // A later start shows the empty UPI id, not the built-in one.
        auto later = makeSettings();
        QCoro::waitFor(later->init());
        QCOMPARE(later->shopUpiId(), QString());
        QCOMPARE(later->thermalWidth(), 58);
    }

    // The pharmacist who signs the register: stored with the shop, kept when a save leaves it out,
    // read again by a later start and handed to the documents.
    void pharmacistNameIsKeptWithTheShop() {
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCOMPARE(settings->pharmacistName(), QString());
        QCoro::waitFor(settings->updateShopDetails(QStringLiteral("Shree Medicals"), {}, {}, {}, {}, {}, {},
                                                   QStringLiteral("K. Srinivas")));
        QCoro::waitFor(
            settings->updateShopDetails(QStringLiteral("Shree Medicals 2"), {}, {}, {}, {}, {}, {}));
        QCOMPARE(settings->pharmacistName(), QStringLiteral("K. Srinivas"));
        QCOMPARE(settings->shopDetails().pharmacistName, QStringLiteral("K. Srinivas"));
        QCOMPARE(storedPreference("pharmacist_name").toString(), QStringLiteral("K. Srinivas"));
        auto later = makeSettings();
        QCoro::waitFor(later->init());
        QCOMPARE(later->pharmacistName(), QStringLiteral("K. Srinivas"));
        QCOMPARE(later->shopDetails().name, QStringLiteral("Shree Medicals 2"));
        QCoro::waitFor(
            later->updateShopDetails(QStringLiteral("Shree Medicals 2"), {}, {}, {}, {}, {}, {}, QString()));
        QCOMPARE(later->pharmacistName(), QString());
    }

    void cloudFailuresAndSignedOutPushesLeaveLocalValues() {
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        _store->failNext(1, 503);
        QCoro::waitFor(settings->updateShopDetails(QStringLiteral("A"), {}, {}, {}, {}, {}, {}));
        QCOMPARE(settings->shopName(), QStringLiteral("A"));
        QCOMPARE(_store->documentCount(), 0);

        // Nobody signed in: nothing leaves the machine, least of all the API key.
        _userId = QStringLiteral("guest");
        _store->clearRequests();
        QCoro::waitFor(settings->updateShopDetails(QStringLiteral("B"), {}, {}, {}, {}, {}, {}));
        QCoro::waitFor(settings->setOpenRouterApiKey(QStringLiteral("sk-or-guest")));
        QVERIFY(_store->requests().isEmpty());
        QCOMPARE(storedPreference("shop_name").toString(), QStringLiteral("B"));
        QCOMPARE(settings->openRouterApiKey(), QStringLiteral("sk-or-guest"));
    }

    void apiKeyIsTrimmedAndKeptOutOfThePreferenceFile() {
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QSignalSpy changed(settings.get(), &SettingsService::changed);
        QCoro::waitFor(settings->setOpenRouterApiKey(QStringLiteral("  sk-or-v1-abc123 \n")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings->openRouterApiKey(), QStringLiteral("sk-or-v1-abc123"));
        QCOMPARE(_credentials->value(QStringLiteral("openrouter_api_key")),
                 std::optional(QStringLiteral("sk-or-v1-abc123")));
        QFile file(prefsFile());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("sk-or-v1-abc123"));
        const auto keys = _store->fields(cloudPath("settings", "api_keys"));
        QVERIFY(keys.has_value());
        QCOMPARE(
            QByteArray::fromStdString(FirebaseSyncService::convertFromFirestoreFields(*keys).dump()),
            QByteArray(R"({"openrouter_api_key":"sk-or-v1-abc123","updated_at":"2025-03-01T10:15:30.250"})"));

        // Clearing the key removes it from the credential store.
        QCoro::waitFor(settings->setOpenRouterApiKey(QStringLiteral("   ")));
        QVERIFY(!_credentials->contains(QStringLiteral("openrouter_api_key")));
    }

    void machineSettings() {
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCoro::waitFor(settings->setSimulateOffline(true));
        QCOMPARE(storedPreference("simulate_offline").toBool(), true);
        QCoro::waitFor(settings->setThermalWidth(58));
        QCOMPARE(storedPreference("thermal_width").toInt(), 58);
        const auto refused = QCoro::waitFor(awaitingFailure(settings->setThermalWidth(70)));
        QVERIFY(refused);
        QVERIFY_THROWS_EXCEPTION(AppError, refused.rethrow());
        QCOMPARE(settings->thermalWidth(), 58);
    }

    void aFailedPreferenceWriteFailsTheOperation() {
        QFile blocker(_folder->filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsService settings([this] { return _userId; }, *_credentials,
                                 _folder->filePath(QStringLiteral("not-a-folder/prefs.ini")));
        const auto failed = QCoro::waitFor(awaitingFailure(settings.setSimulateOffline(true)));
        QVERIFY(failed);
        QVERIFY_THROWS_EXCEPTION(StorageError, failed.rethrow());
        QCOMPARE(settings.simulateOffline(), true); // set in memory before the write
    }

    void resetForUser_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QByteArray>("profile"); // record form; empty: no document
        QTest::addColumn<QByteArray>("apiKeys"); // record form; empty: no document
        QTest::addColumn<int>("failedReads");    // how many reads the store answers 500 first
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("told"); // the reset throws AppError after its work
        const QStringList blank(7, QString());
        const QStringList old{"Old", "Old road", "1", "old@example.com", "OLDGST", "OLDDL", "old@upi"};
        const QByteArray full =
            R"({"shop_name":"Shree","shop_address":"MG Road","shop_phone":9876543210,)"
            R"("shop_email":"s@example.com","shop_gstin":"27AB","shop_dl_number":"DL-1",)"
            R"("shop_upi_id":"shree@okaxis","thermal_width":58,"updated_at":"2025-01-01T00:00:00.000"})";
        const QStringList shree{"Shree", "MG Road", "9876543210",  "s@example.com",
                                "27AB",  "DL-1",    "shree@okaxis"};
        const QByteArray keys = R"({"openrouter_api_key":"sk-or-cloud"})";
        QTest::newRow("full profile and key")
            << "uidS1" << full << keys << 0 << shree << "sk-or-cloud" << false;
        QTest::newRow("only the name") << "uidS1" << QByteArray(R"({"shop_name":"Shree"})") << QByteArray()
                                       << 0 << QStringList{"Shree", "", "", "", "", "", ""} << "" << false;
        QTest::newRow("null values stay blank")
            << "uidS1" << QByteArray(R"({"shop_name":null,"shop_phone":"020-1234"})")
            << QByteArray(R"({"openrouter_api_key":null})") << 0
            << QStringList{"", "", "020-1234", "", "", "", ""} << "" << false;
        QTest::newRow("no cloud profile")
            << "uidS1" << QByteArray() << QByteArray(R"({"openrouter_api_key":"k2"})") << 0 << blank << "k2"
            << false;
        QTest::newRow("a failed read is made again")
            << "uidS1" << full << keys << 1 << shree << "sk-or-cloud" << false;
        // Three tries each for the profile and the key: the same user's copy on this machine stands.
        QTest::newRow("reads that keep failing keep this user's copy")
            << "uidS1" << full << keys << 6 << old << "sk-or-old" << true;
        QTest::newRow("another user's copy is not shown")
            << "uidS2" << full << keys << 6 << blank << "" << true;
        QTest::newRow("signed out") << "guest" << full << QByteArray(R"({"openrouter_api_key":"x"})") << 0
                                    << blank << "" << false;
    }
    void resetForUser() {
        QFETCH(QString, userId);
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, apiKeys);
        QFETCH(int, failedReads);
        QFETCH(QStringList, fields);
        QFETCH(QString, key);
        QFETCH(bool, told);
        const QString cloudUser = QStringLiteral("uidS1");

        // The machine held this user's older details and key before.
        auto settings = makeSettings();
        QCoro::waitFor(settings->init());
        QCoro::waitFor(settings->updateShopDetails(QStringLiteral("Old"), QStringLiteral("Old road"),
                                                   QStringLiteral("1"), QStringLiteral("old@example.com"),
                                                   QStringLiteral("OLDGST"), QStringLiteral("OLDDL"),
                                                   QStringLiteral("old@upi")));
        QCoro::waitFor(settings->setOpenRouterApiKey(QStringLiteral("sk-or-old")));
        QCoro::waitFor(settings->setThermalWidth(58));
        for (const QString& user : {cloudUser, QStringLiteral("uidS2")}) {
            if (!profile.isEmpty())
                _store->putDocument(
                    {"users", user, "profile", "settings"},
                    FirebaseSyncService::convertToFirestoreFields(Json::parse(profile.toStdString())));
            else
                _store->removeDocument({"users", user, "profile", "settings"});
            if (apiKeys.isEmpty())
                _store->removeDocument({"users", user, "settings", "api_keys"});
            else
                _store->putDocument(
                    {"users", user, "settings", "api_keys"},
                    FirebaseSyncService::convertToFirestoreFields(Json::parse(apiKeys.toStdString())));
        }

        _userId = userId;
        _store->clearRequests();
        if (failedReads != 0)
            _store->failNext(failedReads, 500);
        QSignalSpy changed(settings.get(), &SettingsService::changed);
        const auto failed = QCoro::waitFor(awaitingFailure(settings->resetForUser()));
        QCOMPARE(bool(failed), told);
        if (told)
            QVERIFY_THROWS_EXCEPTION(AppError, failed.rethrow());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(shopFields(*settings), fields);
        QCOMPARE(settings->openRouterApiKey(), key);
        // The preferences hold what the cloud gave; after a failed read or a sign-out, the last
        // user's copy stays there for their return.
        const QStringList old{"Old", "Old road", "1", "old@example.com", "OLDGST", "OLDDL", "old@upi"};
        const bool readFromCloud = userId != QLatin1String("guest") && !told;
        for (int i = 0; i < 7; ++i)
            QCOMPARE(storedPreference(shopKeys[i]).toString(), readFromCloud ? fields[i] : old[i]);
        QCOMPARE(storedPreference("profile_user").toString(), readFromCloud ? userId : cloudUser);
        // A key is kept only for its own user; a sign-out removes it.
        QCOMPARE(_credentials->value(QStringLiteral("openrouter_api_key")).value_or(QString()), key);
        // Machine settings stay as they were.
        QCOMPARE(settings->thermalWidth(), 58);
        if (userId == QLatin1String("guest"))
            QVERIFY(_store->requests().isEmpty());
        else
            QCOMPARE(_store->requests().size(), 2 + std::min(failedReads, 4)); // at most three tries each

        // The next start-up shows the kept details only to their own user.
        auto restarted = makeSettings();
        QCoro::waitFor(restarted->init());
        QCOMPARE(shopFields(*restarted).first(),
                 userId == QLatin1String("uidS1") ? fields.first() : QString());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
