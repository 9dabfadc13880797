#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>
#include <chrono>
#include <functional>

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

// One fault for one request.
struct RequestFault {
    enum class Kind {
        None,   // answered normally
        Status, // answered with `status` and an error body; changes nothing
        Drop,   // the connection is closed unanswered; changes nothing
        Delay,  // applied at once, answered `delay` later
        Hold,   // neither applied nor answered until `delay` has passed (0: until releaseHeld());
                // then applied, and answered if the client still listens
        Answer, // answered with `status`, `body` and `contentType` as given; changes nothing
    };
    Kind kind = Kind::None;
    int status = 0;
    std::chrono::milliseconds delay{0};
    QByteArray body = {};
    QByteArray contentType = {};

    static RequestFault failWith(int status) { return {Kind::Status, status, {}, {}, {}}; }
    static RequestFault drop() { return {Kind::Drop, 0, {}, {}, {}}; }
    static RequestFault delayBy(std::chrono::milliseconds by) { return {Kind::Delay, 0, by, {}, {}}; }
    static RequestFault hold(std::chrono::milliseconds by = {}) { return {Kind::Hold, 0, by, {}, {}}; }
    static RequestFault answer(int status, QByteArray body, QByteArray contentType) {
        return {Kind::Answer, status, {}, std::move(body), std::move(contentType)};
    }
};

// Base of the local HTTP stand-ins: listens on a free loopback port, records every request, and can
// inject faults — an error status for the next N requests, a delay before every answer, or a dropped
// connection for the next N requests; or, per request, any RequestFault (queued for the next
// requests in order, or chosen by a plan for every request). Lives in the thread that made it (tests: the
// test's own thread, served while the test waits on its coroutine).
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
    // The next requests get these faults, one each, in order (before failNext and dropNext count).
    void queueFaults(const QList<RequestFault>& faults) { _queuedFaults += faults; }
    // Every request not taken by a queued fault gets the fault the plan picks (none: no plan).
    void setFaultPlan(std::function<RequestFault(const RecordedRequest&)> plan) { _plan = std::move(plan); }
    // Applies every held request now (in arrival order) and answers those whose client still listens.
    void releaseHeld();
    int heldCount() const { return static_cast<int>(_held.size()); }

    // {"error": {"code", "message", "status"}} as Google's REST interfaces answer.
    static QByteArray googleErrorBody(int status, const QString& message, const QString& statusName = {});
    // The canonical status name Google uses for an HTTP status (404: "NOT_FOUND").
    static QString statusNameFor(int status);

protected:
    virtual StandInResponse answer(const RecordedRequest& request) = 0;
    // The body of an injected error answer.
    virtual QByteArray faultBody(int status) const;

private:
    struct Held {
        RecordedRequest request;
        qsizetype index; // in _requests (unless they were cleared meanwhile)
        QPointer<QTcpSocket> socket;
        quint64 serial;
    };
    RequestFault nextFault(const RecordedRequest& request);
    void applyHeld(quint64 serial);
    void answerLater(QTcpSocket* socket, const StandInResponse& response, std::chrono::milliseconds delay);

    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;
    static void writeResponse(QTcpSocket* socket, const StandInResponse& response);

    quint16 _port = 0;
    QList<RecordedRequest> _requests;
    int _failCount = 0;
    int _failStatus = 0;
    int _dropCount = 0;
    std::chrono::milliseconds _delay{0};
    QList<RequestFault> _queuedFaults;
    std::function<RequestFault(const RecordedRequest&)> _plan;
    QList<Held> _held;
    quint64 _nextSerial = 0;
};
