#include "AuthEmulator.h"

#include "core/Config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <array>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Three distinct free loopback ports: the auth emulator's, and the hub and logging ports the tool
// always opens (their defaults would collide with another test program running at the same time).
std::array<quint16, 3> freePorts() {
    std::array<QTcpServer, 3> servers;
    std::array<quint16, 3> ports{};
    for (size_t i = 0; i < servers.size(); ++i) {
        servers[i].listen(QHostAddress::LocalHost, 0);
        ports[i] = servers[i].serverPort();
    }
    return ports;
}

// One blocking request to the emulator: status and body (status 0: no answer).
std::pair<int, QByteArray> request(const QByteArray& verb, const QUrl& url) {
    QNetworkAccessManager manager;
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(5000);
    QNetworkReply* reply = manager.sendCustomRequest(networkRequest, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return {status, body};
}

} // namespace

AuthEmulator::AuthEmulator() = default;

AuthEmulator::~AuthEmulator() {
    stop();
}

QUrl AuthEmulator::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

QUrl AuthEmulator::identityToolkitEndpoint() const {
    return QUrl(baseUrl().toString() + QStringLiteral("/identitytoolkit.googleapis.com"));
}

QUrl AuthEmulator::secureTokenEndpoint() const {
    return QUrl(baseUrl().toString() + QStringLiteral("/securetoken.googleapis.com"));
}

bool AuthEmulator::isRunning() const {
    return _process && _process->state() == QProcess::Running;
}

qint64 AuthEmulator::processId() const {
    return isRunning() ? _process->processId() : 0;
}

bool AuthEmulator::start(std::chrono::seconds limit) {
    stop();
    const QString cli = QStringLiteral(KESTORA_TOOLS_DIR "/node_modules/.bin/firebase");
    if (!QFileInfo::exists(cli)) {
        _error = QStringLiteral("%1 is missing: run scripts/setup.sh").arg(cli);
        return false;
    }
    if (!_folder.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return false;
    }
    const auto ports = freePorts();
    _port = ports[0];
    const QJsonObject host{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}};
    const auto at = [&host](quint16 port) {
        QJsonObject object = host;
        object.insert(QStringLiteral("port"), port);
        return object;
    };
    const QJsonObject emulators{{QStringLiteral("auth"), at(ports[0])},
                                {QStringLiteral("hub"), at(ports[1])},
                                {QStringLiteral("logging"), at(ports[2])},
                                {QStringLiteral("ui"), QJsonObject{{QStringLiteral("enabled"), false}}},
                                {QStringLiteral("singleProjectMode"), true}};
    QFile config(QDir(_folder.path()).filePath(QStringLiteral("firebase.json")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("emulators"), emulators}}).toJson()) < 0) {
        _error = QStringLiteral("cannot write firebase.json");
        return false;
    }
    config.close();

    _process = std::make_unique<QProcess>();
    _process->setWorkingDirectory(_folder.path());
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->setStandardOutputFile(QDir(_folder.path()).filePath(QStringLiteral("emulator.log")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No network here: no update check, no prompts.
    environment.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("CI"), QStringLiteral("true"));
    _process->setProcessEnvironment(environment);
    // A test program that crashes or is killed never runs its destructor: have the kernel stop the
    // emulator when this process ends, or it would keep running and holding its ports.
    const pid_t parent = getpid();
    _process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // already gone before the line above took effect
            ::_exit(1);
    });
    _process->start(cli, {QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"),
                          QStringLiteral("--project"), projectId(), QStringLiteral("--config"),
                          config.fileName()});
    if (!_process->waitForStarted(10000)) {
        _error = QStringLiteral("the emulator did not start: ") + _process->errorString();
        return false;
    }

    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        if (_process->state() != QProcess::Running)
            break;
        const auto [status, body] = request("GET", QUrl(baseUrl().toString() + QStringLiteral("/")));
        if (status == 200 && QJsonDocument::fromJson(body)
                                 .object()
                                 .value(QStringLiteral("authEmulator"))
                                 .toObject()
                                 .value(QStringLiteral("ready"))
                                 .toBool())
            return true;
        QThread::msleep(200);
    }
    QFile log(QDir(_folder.path()).filePath(QStringLiteral("emulator.log")));
    log.open(QIODevice::ReadOnly);
    _error =
        QStringLiteral("the emulator did not become ready; its output:\n") + QString::fromUtf8(log.readAll());
    stop();
    return false;
}

void AuthEmulator::stop() {
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();
        if (!_process->waitForFinished(15000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    _process.reset();
}

void AuthEmulator::applyToEnvironment() const {
    qputenv("KESTORA_IDENTITY_ENDPOINT", identityToolkitEndpoint().toEncoded());
    qputenv("KESTORA_SECURE_TOKEN_ENDPOINT", secureTokenEndpoint().toEncoded());
    qputenv("KESTORA_PROJECT_ID", projectId().toUtf8());
    if (qEnvironmentVariableIsEmpty("KESTORA_WEB_API_KEY"))
        qputenv("KESTORA_WEB_API_KEY", QByteArrayLiteral("AIzaSy-kestora-test-key-000000000000000"));
    Config::reload();
}

bool AuthEmulator::wipeAccounts() {
    const auto [status, body] =
        request("DELETE", QUrl(baseUrl().toString() +
                               QStringLiteral("/emulator/v1/projects/%1/accounts").arg(projectId())));
    return status == 200;
}
