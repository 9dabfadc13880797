#pragma once

#include "core/Json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// One announcement of the service's operator, read from a "platform_broadcasts" document. Fields
// that are missing or not of their kind take their defaults.
struct BroadcastItem {
    enum class Style { Danger, Warning, Success, Info };

    QString title = QStringLiteral("Announcement");
    QString message;
    QString priority = QStringLiteral("info");
    std::optional<QDateTime> createdAt; // none: missing or unreadable
    bool active = true;                 // false only for the boolean false

    static BroadcastItem fromMap(const Json& map);
    // The active items of the listed documents, newest first; an undated item counts as dated
    // 1 January 2000, local time.
    static QList<BroadcastItem> shown(const std::vector<Json>& documents);

    // By priority, compared without regard to case: "danger", "warning", "success", anything else.
    Style style() const;
    static QColor color(Style style);
    // The badge text: the priority in capitals.
    QString badge() const { return priority.toUpper(); }
};
