/*
 * Turns an incoming HTTP request into a RecordedRequest, lets a fault replace or postpone its
 * answer, and otherwise asks the derived class through answer(). handleRequest() is the entry: it
 * parses, calls nextFault(), and then drops, parks or answers the request. Parked requests wait in
 * _held until a timer or releaseHeld() passes their serial to applyHeld(), which also fills in the
 * status of the log entry made on arrival. The fault is chosen when the request arrives, so it
 * must be set up before that.
 */
#include "StandInServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// Plus signs are replaced before percent-decoding so that an encoded plus survives: "a+b%2Bc"
// becomes "a b+c". The other order would turn both into spaces.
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

// A status without an entry still gets a well-formed status line, for example "HTTP/1.1 418
// Status"; clients go by the number, not the phrase.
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

// Searches in arrival order, so a header sent twice yields its first value.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// An item sent without "=" is stored with a null value, so "?a" and a missing "a" look the same
// here. queryValues() tells them apart: one entry against an empty list.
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
    // The result of listen() is kept because with port 0 the system picks the number; 0 as a
    // result means failure. baseUrl() is therefore meaningful only after this has succeeded.
    _port = listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

QUrl StandInServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

// Replaces what is left of an earlier call instead of adding to it: failNext(2, 503) followed by
// failNext(1, 500) leaves one failure, with 500.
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

// An empty statusName is derived from the HTTP status, so 409 gives "ABORTED"; pass a name where
// one HTTP status stands for several error names.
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
    // The path starts with "/", so the split yields an empty first part that is no segment.
    // "/a//b/" ends up as "a", "", "b", "".
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    // Decoding after the split keeps an encoded slash inside its segment: "/x/a%2Fb" gives "x" and
    // "a/b", not three segments.
    for (const QByteArray& part : parts)
        recorded.segments << QUrl::fromPercentEncoding(part);
    const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    // Split while still encoded, for the same reason: "%26" and "%3D" in a value must not act as
    // separators. An empty query splits into one empty item, which is skipped.
    for (const QByteArray& item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" is the item "a" with the value "b=c".
        const int equals = item.indexOf('=');
        if (equals < 0)
            recorded.query.append({decodedQueryPart(item), QString()});
        else
            recorded.query.append(
                {decodedQueryPart(item.left(equals)), decodedQueryPart(item.mid(equals + 1))});
    }
    recorded.headers = request.headers();
    recorded.body = request.body();

    const RequestFault fault = nextFault(recorded);
    if (fault.kind == RequestFault::Kind::Drop) {
        _requests.append(recorded);
        socket->abort();
        return true;
    }
    if (fault.kind == RequestFault::Kind::Hold) {
        // Recorded now with status 0; applied (and its status filled in) when released.
        _requests.append(recorded);
        // The serial, not a position, identifies the entry, since positions in _held shift as
        // entries are removed. A timer that fires after releaseHeld() finds no such serial and
        // does nothing.
        const quint64 serial = _nextSerial++;
        _held.append(Held{recorded, _requests.size() - 1, QPointer<QTcpSocket>(socket), serial});
        if (fault.delay.count() > 0)
            QTimer::singleShot(fault.delay, this, [this, serial] { applyHeld(serial); });
        return true;
    }
    StandInResponse response;
    if (fault.kind == RequestFault::Kind::Status)
        response = StandInResponse{.status = fault.status, .body = faultBody(fault.status)};
    else if (fault.kind == RequestFault::Kind::Answer)
        response =
            StandInResponse{.status = fault.status, .body = fault.body, .contentType = fault.contentType};
    else
        response = answer(recorded);
    // Filled in before the request is logged, so a delayed request already shows its final status
    // while the client is still waiting.
    recorded.status = response.status;
    _requests.append(recorded);
    // A Delay fault's own time replaces the general delay and is not added to it: 50 ms against a
    // general 200 ms answers after 50 ms. Status and Answer faults wait the general delay.
    answerLater(socket, response, fault.kind == RequestFault::Kind::Delay ? fault.delay : _delay);
    return true;
}

// Takes one fault per request: queued, then drop, then fail, then plan. After dropNext(1) and
// failNext(2, 503), the first request is dropped, the next two get 503 and the fourth reaches the
// plan. A queued fault of kind None lets its request through without using up either count.
RequestFault StandInServer::nextFault(const RecordedRequest& request) {
    if (!_queuedFaults.isEmpty())
        return _queuedFaults.takeFirst();
    if (_dropCount > 0) {
        --_dropCount;
        return RequestFault::drop();
    }
    if (_failCount > 0) {
        --_failCount;
        return RequestFault::failWith(_failStatus);
    }
    return _plan ? _plan(request) : RequestFault{};
}

void StandInServer::answerLater(QTcpSocket* socket, const StandInResponse& response,
                                std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        writeResponse(socket, response);
        return;
    }
    // The response is captured by copy, as the caller's is gone when the timer fires. With the
    // socket as context object, the callback is not run once the socket is destroyed; the state
    // check covers one that is merely disconnected.
    QTimer::singleShot(delay, socket, [socket = QPointer<QTcpSocket>(socket), response] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            writeResponse(socket, response);
    });
}

void StandInServer::applyHeld(quint64 serial) {
    const auto it =
        std::find_if(_held.begin(), _held.end(), [&](const Held& held) { return held.serial == serial; });
    if (it == _held.end())
        return;
    // Copied first because erase() destroys the entry and invalidates the iterator.
    const Held held = *it;
    _held.erase(it);
    const StandInResponse response = answer(held.request);
    // The log may have been cleared since arrival, so the index is checked against the size and
    // the path before the status is written.
    if (held.index < _requests.size() && _requests[held.index].rawPath == held.request.rawPath)
        _requests[held.index].status = response.status;
    // The request has been applied by now even if the client has gone; only the reply is left out.
    if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState)
        writeResponse(held.socket, response);
}

void StandInServer::releaseHeld() {
    // Ends because applyHeld() removes the entry it is given; taking the first one each time keeps
    // arrival order.
    while (!_held.isEmpty())
        applyHeld(_held.first().serial);
}

void StandInServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    writeResponse(socket,
                  StandInResponse{.status = 404, .body = googleErrorBody(404, QStringLiteral("Not found."))});
}

void StandInServer::writeResponse(QTcpSocket* socket, const StandInResponse& response) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // The connection stays open after the answer, so the client needs this byte count to find the
    // end of the body.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head + response.body);
}
