#include "Clock.h"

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

void setNowForTesting(std::optional<QDateTime> moment) { pinned() = std::move(moment); }

} // namespace Clock
