// The QtKeychain credential store against a real secret service: gnome-keyring in a private D-Bus
// session that CTest starts for this test (tests/support/with-secret-service.sh).
#include "services/KeychainCredentialStore.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Every store in these tests is opened with this one name, so that an entry written through one
// object can be looked up through the next.
const QString service = QStringLiteral("Kestora test");

// True when some file below `folder` holds `text` as plain bytes.
bool anyFileHolds(const QString& folder, const QByteArray& text) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened counts as not holding the text, and the search goes on with
        // the next one.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}
} // namespace

class TestKeychainSecretService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A failed check in initTestCase makes Qt Test skip the test functions, so a run without a
        // bus address stops here with this hint.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
                 "run through CTest: it starts the private D-Bus session and the keyring");
    }

    void secretsLiveInTheSecretService() {
        const QString secret = QStringLiteral("{\"uid\":\"u1\",\"idToken\":\"tok-5f3a9c\"}");
        {
            KeychainCredentialStore store(service);
            // The spy is connected before the first write, so a fallback during that write would
            // be counted.
            QSignalSpy fellBack(&store, &CredentialStore::sessionOnlyStarted);
            QVERIFY(QCoro::waitFor(store.write(QStringLiteral("kestora_auth_user"), secret)));
            QVERIFY(!store.sessionOnly());
            QCOMPARE(fellBack.size(), 0);
            QVERIFY(!store.takeSessionOnlyNotice());
        }
        // Another object (as after a restart) reads it back from the secret service.
        KeychainCredentialStore store(service);
        // The first store was destroyed with its block, so this value cannot come from that
        // object's memory.
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("kestora_auth_user"))),
                 std::optional<QString>(secret));
        QVERIFY(!store.sessionOnly());
        // Only the token inside the JSON is searched for, so the check does not depend on how the
        // text around it would be written.
        QVERIFY(!anyFileHolds(QDir::homePath(), "tok-5f3a9c"));

        QVERIFY(QCoro::waitFor(store.write(QStringLiteral("kestora_auth_user"), QStringLiteral("second"))));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("kestora_auth_user"))),
                 std::optional<QString>(QStringLiteral("second")));

        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("kestora_auth_user"))));
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("kestora_auth_user"))), std::nullopt);
        // Removing an entry that is already gone has to succeed as well.
        QVERIFY(QCoro::waitFor(store.remove(QStringLiteral("kestora_auth_user"))));
        QVERIFY(!store.sessionOnly());
    }

    void missingEntryIsNoneWithoutFallingBack() {
        KeychainCredentialStore store(service);
        // A missing entry and a missing secret service must stay distinct: this read gives no
        // value, yet the store does not switch to session-only.
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("never_written"))), std::nullopt);
        QVERIFY(!store.sessionOnly());
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretService)
#include "tst_keychain_secret_service.moc"
