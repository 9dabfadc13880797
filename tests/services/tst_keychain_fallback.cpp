// Without any secret service the QtKeychain store keeps secrets for this run only, says so once,
// and never writes them to a file.
#include "services/KeychainCredentialStore.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

class TestKeychainFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A session bus that does not exist: no secret service can answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestora-test-bus");
    }

    void secretsAreKeptForThisRunOnly() {
        KeychainCredentialStore store(QStringLiteral("Kestora test"));
        QSignalSpy fellBack(&store, &CredentialStore::sessionOnlyStarted);
        QVERIFY(
            QCoro::waitFor(store.write(QStringLiteral("openrouter_api_key"), QStringLiteral("sk-or-7d1e"))));
        QVERIFY(store.sessionOnly());
        QCOMPARE(fellBack.size(), 1);
        QVERIFY(store.takeSessionOnlyNotice());
        QVERIFY(!store.takeSessionOnlyNotice()); // told once

        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("openrouter_api_key"))),
                 std::optional<QString>(QStringLiteral("sk-or-7d1e")));
        QVERIFY(QCoro::waitFor(store.write(QStringLiteral("kestora_refresh_token"), QStringLiteral("r"))));
        QCOMPARE(fellBack.size(), 1);

        // Nothing reached a file, and another run (another object) finds nothing.
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(!(file.open(QIODevice::ReadOnly) && file.readAll().contains("sk-or-7d1e")),
                     qPrintable(file.fileName()));
        }
        KeychainCredentialStore nextRun(QStringLiteral("Kestora test"));
        QCOMPARE(QCoro::waitFor(nextRun.read(QStringLiteral("openrouter_api_key"))), std::nullopt);

        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("openrouter_api_key"))));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("openrouter_api_key"))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainFallback)
#include "tst_keychain_fallback.moc"
