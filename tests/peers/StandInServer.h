#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>

class QTcpSocket;

// One request as a stand-in received it.
struct RecordedRequest {
    QByteArray method;                    // "GET", "PATCH", …
    QByteArray rawPath;                   // the path as sent, still percent-encoded
    QStringList segments;                 // the path split at "/" and then decoded segment by segment
    QList<QPair<QString, QString>> query; // decoded query items in order ("+" reads as a space)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int status = 0; // what was answered; 0 when the connection was dropped unanswered

    // The header's value (name compared without case), or empty.
    QByteArray header(const QByteArray& name) const;
    // The first value of the query item, or a null QString.
    QString queryValue(const QString& name) const;
    QStringList queryValues(const QString& name) const;
};

// What a stand-in answers.
struct StandInResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=UTF-8");
};

// Base of the local HTTP stand-ins: listens on a free loopback port, records every request, and can
// inject faults — an error status for the next N requests, a delay before every answer, or a dropped
// connection for the next N requests. Lives in the thread that made it (tests: the test's own thread,
// served while the test waits on its coroutine).
class StandInServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit StandInServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: a free one). False when that failed.
    bool listenOnLoopback(quint16 port = 0);
    quint16 port() const { return _port; }
    // http://127.0.0.1:<port>
    QUrl baseUrl() const;

    const QList<RecordedRequest>& requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }

    // The next `count` requests are answered with `status` and an error body, and change nothing.
    void failNext(int count, int status);
    // The next `count` requests get their connection closed without an answer, and change nothing.
    void dropNext(int count);
    // Every answer is sent this long after its request arrived (0: at once).
    void setDelay(std::chrono::milliseconds delay) { _delay = delay; }

    // {"error": {"code", "message", "status"}} as Google's REST interfaces answer.
    static QByteArray googleErrorBody(int status, const QString& message, const QString& statusName = {});
    // The canonical status name Google uses for an HTTP status (404: "NOT_FOUND").
    static QString statusNameFor(int status);

protected:
    virtual StandInResponse answer(const RecordedRequest& request) = 0;
    // The body of an injected error answer.
    virtual QByteArray faultBody(int status) const;

private:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;
    static void writeResponse(QTcpSocket* socket, const StandInResponse& response);

    quint16 _port = 0;
    QList<RecordedRequest> _requests;
    int _failCount = 0;
    int _failStatus = 0;
    int _dropCount = 0;
    std::chrono::milliseconds _delay{0};
};
