/*
 * Sends cloud requests through one shared network manager and turns each outcome into a
 * CloudReply. An HTTP answer of whatever status is returned with its body; only when none arrived
 * is an error text built, and Qt's own wording passes through redacted first. The time limit is
 * read for each request, so an override applies from the next send on.
 */
#include "CloudHttp.h"

#include "core/Config.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <memory>

namespace {
constexpr std::chrono::milliseconds defaultTimeout{30000};
std::optional<std::chrono::milliseconds> timeoutOverride;

struct DeleteLater {
    // A reply may still be delivering signals when its owner lets go, so deletion waits for the
    // event loop.
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace

QNetworkAccessManager& CloudHttp::manager() {
    // Owned by the application object, so it goes before the event loop machinery it needs.
    static QPointer<QNetworkAccessManager> instance;
    // The QPointer clears itself when the application object deletes the manager, so a later
    // application object gets a new one.
    if (!instance)
        instance = new QNetworkAccessManager(QCoreApplication::instance());
    return *instance;
}

std::chrono::milliseconds CloudHttp::transferTimeout() {
    return timeoutOverride.value_or(defaultTimeout);
}

void CloudHttp::setTransferTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout) {
    timeoutOverride = timeout;
}

QString CloudHttp::redacted(QString text) {
    const QString key = Config::instance().webApiKey();
    // Replacing an empty text would insert the stars around every character.
    if (!key.isEmpty())
        text.replace(key, QStringLiteral("***"));
    static const QRegularExpression bearer(QStringLiteral("Bearer\\s+[A-Za-z0-9._~+/=-]+"));
    text.replace(bearer, QStringLiteral("Bearer ***"));
    return text;
}

QCoro::Task<CloudReply> CloudHttp::send(QByteArray verb, QNetworkRequest request, QByteArray body) {
    request.setTransferTimeout(static_cast<int>(transferTimeout().count()));
    const QUrl url = request.url();
    // POST and PATCH pass their body even when it is empty; a GET or DELETE without one uses the
    // overload that sends none.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(body.isEmpty() && verb != "POST" && verb != "PATCH"
                                                          ? manager().sendCustomRequest(request, verb)
                                                          : manager().sendCustomRequest(request, verb, body));
    co_await reply.get();

    CloudReply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before error(), because Qt also reports statuses such as 404 as errors although an
    // answer arrived.
    if (status.isValid() && status.toInt() > 0) {
        result.status = status.toInt();
        result.body = reply->readAll();
        co_return result;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        result.error = QStringLiteral("No answer within %1 ms").arg(transferTimeout().count());
        co_return result;
    }
    // Qt's error texts may quote the whole address; keep only its path so the key stays out of logs.
    QString text = reply->errorString();
    // The text may quote the address encoded or readable, so both spellings are cut: /v1/x?key=abc
    // becomes /v1/x.
    text.replace(url.toString(QUrl::FullyEncoded), url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded));
    text.replace(url.toString(), url.toString(QUrl::RemoveQuery));
    result.error = redacted(text);
    if (result.error.isEmpty())
        result.error = QStringLiteral("Network error %1").arg(int(reply->error()));
    co_return result;
}
