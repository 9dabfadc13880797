#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <memory>

// The identity peer of the cloud tests: the Firebase Auth emulator (npm firebase-tools, installed in
// tools/ by scripts/setup.sh), run on free loopback ports with the project "demo-kestora" and a
// firebase.json written into a temporary folder. Start it once per test program (initTestCase),
// wipe its accounts between test functions, and let the destructor stop it. Should the test program
// die without stopping it (a crash, a kill), the system stops it too.
class AuthEmulator {
public:
    AuthEmulator();
    ~AuthEmulator();
    AuthEmulator(const AuthEmulator&) = delete;
    AuthEmulator& operator=(const AuthEmulator&) = delete;

    // Starts the emulator and waits until GET / answers ready. False (see errorText) when it did not.
    bool start(std::chrono::seconds limit = std::chrono::seconds(180));
    void stop();
    bool isRunning() const;
    // The emulator's process id (0 when it is not running).
    qint64 processId() const;
    QString errorText() const { return _error; }

    static QString projectId() { return QStringLiteral("demo-kestora"); }
    QUrl baseUrl() const;
    // The endpoints as Config takes them (the emulator serves both under its own address).
    QUrl identityToolkitEndpoint() const;
    QUrl secureTokenEndpoint() const;

    // Points the program at this emulator: KESTORA_IDENTITY_ENDPOINT, KESTORA_SECURE_TOKEN_ENDPOINT,
    // KESTORA_PROJECT_ID, and a KESTORA_WEB_API_KEY when none is set (any non-empty key is accepted);
    // then reloads Config.
    void applyToEnvironment() const;

    // Deletes every account (DELETE /emulator/v1/projects/{project}/accounts). True on 200.
    bool wipeAccounts();

private:
    QTemporaryDir _folder;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    QString _error;
};
