#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// What the fuzz targets share: the input as bytes, text or JSON.
namespace FuzzInput {

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input as a JSON object, as the program parses outside JSON; none for anything else.
inline std::optional<Json> object(const std::uint8_t* data, std::size_t size) {
    const char* begin = reinterpret_cast<const char*>(data);
    Json value = Json::parse(begin, begin + size, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

} // namespace FuzzInput
