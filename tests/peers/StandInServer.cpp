#include "StandInServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString decodedQueryPart(QByteArray part) {
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RecordedRequest::queryValue(const QString& name) const {
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList RecordedRequest::queryValues(const QString& name) const {
    QStringList values;
    for (const auto& [key, value] : query) {
        if (key == name)
            values << value;
    }
    return values;
}

StandInServer::StandInServer(QObject* parent) : QAbstractHttpServer(parent) {}

bool StandInServer::listenOnLoopback(quint16 port) {
    _port = listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

QUrl StandInServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

void StandInServer::failNext(int count, int status) {
    _failCount = count;
    _failStatus = status;
}

void StandInServer::dropNext(int count) {
    _dropCount = count;
}

QString StandInServer::statusNameFor(int status) {
    switch (status) {
    case 400:
        return QStringLiteral("INVALID_ARGUMENT");
    case 401:
        return QStringLiteral("UNAUTHENTICATED");
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    case 409:
        return QStringLiteral("ABORTED");
    case 429:
        return QStringLiteral("RESOURCE_EXHAUSTED");
    case 500:
        return QStringLiteral("INTERNAL");
    case 501:
        return QStringLiteral("UNIMPLEMENTED");
    case 503:
        return QStringLiteral("UNAVAILABLE");
    case 504:
        return QStringLiteral("DEADLINE_EXCEEDED");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QByteArray StandInServer::googleErrorBody(int status, const QString& message, const QString& statusName) {
    const QJsonObject error{
        {QStringLiteral("code"), status},
        {QStringLiteral("message"), message},
        {QStringLiteral("status"), statusName.isEmpty() ? statusNameFor(status) : statusName}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Indented);
}

QByteArray StandInServer::faultBody(int status) const {
    return googleErrorBody(status, QStringLiteral("Injected fault."));
}

bool StandInServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    recorded.rawPath = url.path(QUrl::FullyEncoded).toLatin1();
    // Empty segments stay (a doubled or trailing "/" must not quietly address something else).
    QList<QByteArray> parts = recorded.rawPath.split('/');
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    for (const QByteArray& part : parts)
        recorded.segments << QUrl::fromPercentEncoding(part);
    const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        const int equals = item.indexOf('=');
        if (equals < 0)
            recorded.query.append({decodedQueryPart(item), QString()});
        else
            recorded.query.append(
                {decodedQueryPart(item.left(equals)), decodedQueryPart(item.mid(equals + 1))});
    }
    recorded.headers = request.headers();
    recorded.body = request.body();

    if (_dropCount > 0) {
        --_dropCount;
        _requests.append(recorded);
        socket->abort();
        return true;
    }
    StandInResponse response;
    if (_failCount > 0) {
        --_failCount;
        response = StandInResponse{.status = _failStatus, .body = faultBody(_failStatus)};
    } else {
        response = answer(recorded);
    }
    recorded.status = response.status;
    _requests.append(recorded);

    if (_delay.count() <= 0) {
        writeResponse(socket, response);
        return true;
    }
    QTimer::singleShot(_delay, socket, [socket = QPointer<QTcpSocket>(socket), response] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            writeResponse(socket, response);
    });
    return true;
}

void StandInServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    writeResponse(socket,
                  StandInResponse{.status = 404, .body = googleErrorBody(404, QStringLiteral("Not found."))});
}

void StandInServer::writeResponse(QTcpSocket* socket, const StandInResponse& response) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head + response.body);
}
