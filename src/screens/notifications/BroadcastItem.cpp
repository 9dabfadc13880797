/*
 * Reads announcements from cloud documents and decides which are shown, in what order and in which
 * colour. fromMap() starts from the defaults and overwrites just the fields it can read, so a
 * damaged document still gives an item; shown() then drops the inactive ones and sorts the rest.
 */
#include "BroadcastItem.h"

#include "core/DateTimeText.h"
#include "services/CloudFields.h"

#include <algorithm>

BroadcastItem BroadcastItem::fromMap(const Json& map) {
    BroadcastItem item;
    if (auto title = CloudFields::text(map, "title"))
        item.title = *title;
    if (auto message = CloudFields::text(map, "message"))
        item.message = *message;
    if (auto priority = CloudFields::text(map, "priority"))
        item.priority = *priority;
    if (auto created = CloudFields::text(map, "created_at"))
        item.createdAt = DateTimeText::read(*created);
    if (map.is_object()) {
        const auto active = map.find("active");
        // The type is tested first because get<bool>() throws on any other kind. The text "false"
        // or the number 0 leaves the item active.
        item.active = !(active != map.end() && active->is_boolean() && !active->get<bool>());
    }
    return item;
}

QList<BroadcastItem> BroadcastItem::shown(const std::vector<Json>& documents) {
    QList<BroadcastItem> items;
    for (const Json& document : documents) {
        BroadcastItem item = fromMap(document);
        if (item.active)
            items.append(std::move(item));
    }
    static const QDateTime undated(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Stable, so items of equal date, all undated ones included, keep the order of the documents.
    // An undated item comes after one from 2024 but before one from 1999.
    std::stable_sort(items.begin(), items.end(), [](const BroadcastItem& a, const BroadcastItem& b) {
        return a.createdAt.value_or(undated) > b.createdAt.value_or(undated);
    });
    return items;
}

BroadcastItem::Style BroadcastItem::style() const {
    const QString kind = priority.toLower();
    if (kind == QLatin1String("danger"))
        return Style::Danger;
    if (kind == QLatin1String("warning"))
        return Style::Warning;
    if (kind == QLatin1String("success"))
        return Style::Success;
    // An unknown priority such as "notice" is styled as information, though its badge still reads
    // "NOTICE".
    return Style::Info;
}

QColor BroadcastItem::color(Style style) {
    switch (style) {
    case Style::Danger:
        return QColor(0xEF, 0x44, 0x44);
    case Style::Warning:
        return QColor(0xF5, 0x9E, 0x0B);
    case Style::Success:
        return QColor(0x10, 0xB9, 0x81);
    case Style::Info:
        break;
    }
    return QColor(0x1E, 0x1B, 0x4B);
}
