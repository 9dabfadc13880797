#pragma once

#include <QDateTime>
#include <optional>

// The one source of "now" for the whole program, so tests can pin the time of day.
namespace Clock {

QDateTime now();

// Pins now() to the given moment (or releases it with std::nullopt). For tests only.
void setNowForTesting(std::optional<QDateTime> moment);

} // namespace Clock
