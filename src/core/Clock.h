#pragma once

#include <QDateTime>
#include <optional>

// The one source of "now" for the whole program, so tests can pin the time of day.
namespace Clock {

QDateTime now();

// Call once at start-up, before any thread starts. With TZ unset, the C library looks at
// /etc/localtime again on every local-time conversion (a file lookup per date read from the store);
// naming that same file in TZ lets it keep the zone it has loaded. Does nothing when TZ is set.
void keepSystemZoneLoaded();

// Pins now() to the given moment (or releases it with std::nullopt). For tests only.
void setNowForTesting(std::optional<QDateTime> moment);

} // namespace Clock
