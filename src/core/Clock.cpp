/*
 * Hands out the current time from one shared optional: while that holds a moment, now() returns it
 * unchanged on each call, and once it is empty the system clock answers again.
 */
#include "Clock.h"

#include <QFileInfo>
#include <ctime>

namespace {
std::optional<QDateTime>& pinned() {
    static std::optional<QDateTime> moment;
    return moment;
}
} // namespace

namespace Clock {

QDateTime now() {
    const auto& moment = pinned();
    return moment ? *moment : QDateTime::currentDateTime();
}

void keepSystemZoneLoaded() {
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

void setNowForTesting(std::optional<QDateTime> moment) {
    pinned() = std::move(moment);
}

} // namespace Clock
