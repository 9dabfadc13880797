/*
 * Turns record fields into the JSON values of a row form. An optional without a value becomes
 * null, while an empty string stays an empty string, so a reader can tell the two apart.
 */
#pragma once

// Helpers for writing row forms; included by record sources only.
#include "core/DateTimeText.h"
#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace RowForm {

inline Json text(const QString& value) {
    return value.toStdString();
}

inline Json text(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

inline Json dateTime(const QDateTime& value) {
    return DateTimeText::write(value).toStdString();
}

inline Json dateTime(const std::optional<QDateTime>& value) {
    return value ? dateTime(*value) : Json(nullptr);
}

} // namespace RowForm
