/*
 * Turns chat documents from the cloud into messages for display: sorted() converts each document
 * through fromMap() and puts the results in time order, and timeText() renders a message's time.
 */
#include "SupportMessage.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "services/CloudFields.h"

#include <algorithm>

QString SupportMessage::timeText() const {
    return timestamp.toLocalTime().toString(QStringLiteral("HH:mm"));
}

SupportMessage SupportMessage::fromMap(const Json& map) {
    SupportMessage message;
    message.id = CloudFields::text(map, "id").value_or(QString());
    // Without a sender text the struct's default "user" stays, so the message counts as the
    // pharmacy's own.
    if (auto sender = CloudFields::text(map, "sender"))
        message.sender = *sender;
    message.text = CloudFields::text(map, "text").value_or(QString());
    std::optional<QDateTime> read;
    if (auto timestamp = CloudFields::text(map, "timestamp"))
        read = DateTimeText::read(*timestamp);
    message.timestampRead = read.has_value();
    // The current time makes such a message sort after those with past times.
    message.timestamp = read.value_or(Clock::now());
    return message;
}

QList<SupportMessage> SupportMessage::sorted(const std::vector<Json>& documents) {
    QList<SupportMessage> messages;
    messages.reserve(static_cast<qsizetype>(documents.size()));
    for (const Json& document : documents)
        messages.append(fromMap(document));
    std::stable_sort(messages.begin(), messages.end(), [](const SupportMessage& a, const SupportMessage& b) {
        return a.timestamp < b.timestamp;
    });
    return messages;
}
