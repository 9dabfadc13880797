#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// What came back from one cloud request.
struct CloudReply {
    int status = 0;  // the HTTP status; 0 when no answer arrived
    QByteArray body; // the answer's body as received
    QString error;   // for status 0: what went wrong, without the address's query, key or token

    bool answered() const { return status != 0; }
};

// The process's one QNetworkAccessManager and the one way cloud requests are sent: every request gets
// the transfer time limit, and a failure comes back as a CloudReply, never as an exception.
class CloudHttp {
public:
    static QNetworkAccessManager& manager();

    // Sends `verb` (GET, POST, PATCH, DELETE) with the body (empty: none) and waits for the answer.
    static QCoro::Task<CloudReply> send(QByteArray verb, QNetworkRequest request, QByteArray body = {});

    // 30 s unless a test shortened it.
    static std::chrono::milliseconds transferTimeout();
    static void setTransferTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);

    // The text with the web API key and any bearer token replaced by "***", for log lines.
    static QString redacted(QString text);
};
