#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

// One message of the support chat, read from a "support_chats/<uid>/messages" document.
struct SupportMessage {
    QString id;
    QString sender = QStringLiteral("user"); // "user": the pharmacy; anything else: support staff
    QString text;
    QDateTime timestamp;        // now when missing or unreadable
    bool timestampRead = false; // the document's own timestamp was read

    bool fromPharmacy() const { return sender == QLatin1String("user"); }
    // The time under the bubble: 24-hour HH:mm in local time.
    QString timeText() const;

    static SupportMessage fromMap(const Json& map);
    // The documents as messages, oldest first (ties keep the listed order).
    static QList<SupportMessage> sorted(const std::vector<Json>& documents);

    bool operator==(const SupportMessage& other) const = default;
};
