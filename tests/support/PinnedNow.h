#pragma once

#include <QDateTime>

// The moment tests pin "now" to with Clock::setNowForTesting: 14 March 2025, 10:00 local time.
inline QDateTime pinnedNow() {
    return QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime);
}
