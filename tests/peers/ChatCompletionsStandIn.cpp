/*
 * Serves POST requests for chat completions from one stored status and body, after checking the
 * route and, when one is required, the bearer key. setAssistantContent wraps a text in a full
 * completion and stores it through setAnswer, so whichever of the two ran last decides what later
 * requests get. Refused routes, refused keys and injected faults share the error body built by
 * openRouterErrorBody.
 */
#include "ChatCompletionsStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ChatCompletionsStandIn::ChatCompletionsStandIn(QObject* parent) : StandInServer(parent) {
    // An empty JSON object as the model's text, so a request that comes before any set-up still
    // gets a well-formed 200 answer.
    setAssistantContent(QStringLiteral("{}"));
}

void ChatCompletionsStandIn::setAnswer(int status, QByteArray body) {
    _status = status;
    _body = std::move(body);
}

void ChatCompletionsStandIn::setAssistantContent(const QString& content) {
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    const QJsonObject answer{{QStringLiteral("id"), QStringLiteral("gen-standin")},
                             {QStringLiteral("object"), QStringLiteral("chat.completion")},
                             {QStringLiteral("choices"), QJsonArray{choice}}};
    setAnswer(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QByteArray ChatCompletionsStandIn::openRouterErrorBody(int status, const QString& message) {
    const QJsonObject error{{QStringLiteral("message"), message}, {QStringLiteral("code"), status}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
}

QByteArray ChatCompletionsStandIn::faultBody(int status) const {
    return openRouterErrorBody(status, QStringLiteral("Injected fault."));
}

StandInResponse ChatCompletionsStandIn::answer(const RecordedRequest& request) {
    // The route is checked before the key, so a wrong path or method gets 404 even when the key is
    // missing too.
    if (request.method != "POST" || request.rawPath != "/api/v1/chat/completions")
        return StandInResponse{.status = 404, .body = openRouterErrorBody(404, QStringLiteral("Not Found"))};
    if (!_requiredKey.isEmpty() && request.header("Authorization") != "Bearer " + _requiredKey.toUtf8())
        return StandInResponse{.status = 401,
                               .body = openRouterErrorBody(401, QStringLiteral("No auth credentials found"))};
    return StandInResponse{.status = _status, .body = _body};
}
