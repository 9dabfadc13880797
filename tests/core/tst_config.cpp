// Build configuration: environment overrides, and the refusal of plain http to other machines.
#include "core/Config.h"

#include <QtTest>

class TestConfig : public QObject {
    Q_OBJECT

private:
    const QList<QByteArray> _variables{"KESTORA_IDENTITY_ENDPOINT",  "KESTORA_SECURE_TOKEN_ENDPOINT",
                                       "KESTORA_FIRESTORE_ENDPOINT", "KESTORA_OPENROUTER_BASE_URL",
                                       "KESTORA_SITE_URL",           "KESTORA_PROJECT_ID",
                                       "KESTORA_WEB_API_KEY",        "KESTORA_DEFAULT_UPI_ID",
                                       "KESTORA_SYNC_ENDPOINT_LABEL"};

private Q_SLOTS:
    void init() {
        for (const QByteArray& variable : _variables)
            qunsetenv(variable.constData());
        Config::reload();
    }
    void cleanupTestCase() { init(); }

    void acceptableEndpoints_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https anywhere") << "https://firestore.googleapis.com" << true;
        QTest::newRow("https with a path prefix") << "https://example.com/prefix" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http to 127/8") << "http://127.20.30.40:9" << true;
        QTest::newRow("http to localhost") << "http://LOCALHOST:9099/identitytoolkit.googleapis.com" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8080" << true;
        QTest::newRow("http to a private address") << "http://192.168.1.10:8080" << false;
        QTest::newRow("http to a name") << "http://firestore.googleapis.com" << false;
        QTest::newRow("http to a look-alike name") << "http://localhost.example.com" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1" << false;
        QTest::newRow("user info") << "https://user:pass@example.com" << false;
        QTest::newRow("query") << "https://example.com?key=x" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptableEndpoints() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(Config::isAcceptableEndpoint(QUrl(address, QUrl::StrictMode)), accepted);
    }

    void buildDefaultsAreSecure() {
        const Config& config = Config::instance();
        for (const QUrl& url : {config.identityToolkitEndpoint(), config.secureTokenEndpoint(),
                                config.firestoreEndpoint(), config.openRouterBaseUrl(), config.siteUrl()}) {
            QVERIFY2(!url.isEmpty(), "a build default was refused");
            QCOMPARE(url.scheme(), QStringLiteral("https"));
        }
        QVERIFY(!config.projectId().isEmpty());
        QVERIFY(!config.defaultUpiId().isEmpty());
        QVERIFY(!config.syncEndpointLabel().isEmpty());
    }

    void environmentReplacesEachValue() {
        qputenv("KESTORA_IDENTITY_ENDPOINT", "http://127.0.0.1:9099/identitytoolkit.googleapis.com/");
        qputenv("KESTORA_SECURE_TOKEN_ENDPOINT", "http://localhost:9099/securetoken.googleapis.com");
        qputenv("KESTORA_FIRESTORE_ENDPOINT", " http://127.0.0.1:8181 ");
        qputenv("KESTORA_OPENROUTER_BASE_URL", "http://127.0.0.1:8282");
        qputenv("KESTORA_SITE_URL", "https://shop.example.in");
        qputenv("KESTORA_PROJECT_ID", "demo-kestora");
        qputenv("KESTORA_WEB_API_KEY", "AIzaSy-test");
        qputenv("KESTORA_DEFAULT_UPI_ID", "counter@okbank");
        qputenv("KESTORA_SYNC_ENDPOINT_LABEL", "Local peers");
        Config::reload();
        const Config& config = Config::instance();
        QCOMPARE(config.identityToolkitEndpoint().toString(),
                 QStringLiteral("http://127.0.0.1:9099/identitytoolkit.googleapis.com"));
        QCOMPARE(config.secureTokenEndpoint().toString(),
                 QStringLiteral("http://localhost:9099/securetoken.googleapis.com"));
        QCOMPARE(config.firestoreEndpoint().toString(), QStringLiteral("http://127.0.0.1:8181"));
        QCOMPARE(config.openRouterBaseUrl().toString(), QStringLiteral("http://127.0.0.1:8282"));
        QCOMPARE(config.siteUrl().toString(), QStringLiteral("https://shop.example.in"));
        QCOMPARE(config.projectId(), QStringLiteral("demo-kestora"));
        QCOMPARE(config.webApiKey(), QStringLiteral("AIzaSy-test"));
        QCOMPARE(config.defaultUpiId(), QStringLiteral("counter@okbank"));
        QCOMPARE(config.syncEndpointLabel(), QStringLiteral("Local peers"));
    }

    void plainHttpToAnotherMachineIsRefused() {
        qputenv("KESTORA_FIRESTORE_ENDPOINT", "http://firestore.example.com");
        qputenv("KESTORA_WEB_API_KEY", "AIzaSy-secret-looking-key");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[Config\\] Refused KESTORA_FIRESTORE_ENDPOINT: .*"
                                               "\"http://firestore.example.com\"\\)$")));
        Config::reload();
        QVERIFY(Config::instance().firestoreEndpoint().isEmpty());
        QCOMPARE(Config::instance().identityToolkitEndpoint().scheme(), QStringLiteral("https"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
