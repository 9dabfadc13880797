#pragma once

#include "core/Json.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Reading fields of records that come from the shared cloud collections (announcements, support chat,
// legal texts): written by other tools, so a field may be missing or of another kind.
namespace CloudFields {

// The field's text; none when the key is missing or its value is not text.
inline std::optional<QString> text(const Json& record, const char* key) {
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace CloudFields
