// Expiry texts as typed, read from an invoice photo or restored from the cloud: every reading of
// them agrees with the others and none crashes.
#include "FuzzInput.h"
#include "core/Clock.h"
#include "core/Formatters.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Readings against "today" are the same on every run.
    Clock::setNowForTesting(QDateTime(QDate(2025, 3, 14), QTime(10, 30)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzInput::text(data, size);
    const auto parsed = Formatters::parseExpiryDate(text);
    // A real expiry is a readable one.
    if (Formatters::isRealExpiry(text) && !parsed)
        std::abort();
    const int days = Formatters::daysUntilExpiry(text);
    if (!parsed && days != 999)
        std::abort();
    const Formatters::ExpiryStatus status = Formatters::expiryStatus(text, QDate(2025, 3, 14), QTime(10, 30));
    if (status.daysLeft != days || status.expired != Formatters::isExpired(text))
        std::abort();
    (void)Formatters::formatExpiry(text);
    return 0;
}
