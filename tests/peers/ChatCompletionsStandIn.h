#pragma once

#include "StandInServer.h"

// A local stand-in for the OpenRouter chat-completions endpoint (POST /api/v1/chat/completions):
// answers every such request with the configured status and body and records it. Point the program
// at baseUrl() (KESTORA_OPENROUTER_BASE_URL). Other paths get 404.
class ChatCompletionsStandIn : public StandInServer {
    Q_OBJECT

public:
    explicit ChatCompletionsStandIn(QObject* parent = nullptr);

    // The answer to every chat-completions request from now on.
    void setAnswer(int status, QByteArray body);
    // A 200 answer whose first choice's message content is `content` (text, as models answer).
    void setAssistantContent(const QString& content);
    // When set, a request without "Authorization: Bearer <key>" gets 401 as OpenRouter answers it.
    void setRequiredApiKey(const QString& key) { _requiredKey = key; }

    static QByteArray openRouterErrorBody(int status, const QString& message);

protected:
    StandInResponse answer(const RecordedRequest& request) override;
    QByteArray faultBody(int status) const override;

private:
    int _status = 200;
    QByteArray _body;
    QString _requiredKey;
};
