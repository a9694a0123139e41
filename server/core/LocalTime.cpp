/*
 * Builds the current local time from the calendar fields of localtime_r and adds the sub-second
 * milliseconds from the system clock.
 */
#include "LocalTime.h"

#include <ctime>

platform::data::DateTimeValue LocalNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto day = local_days{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    // The remainder is negative for times before the epoch, so a second is added to bring it into
    // 0..999; e.g. -250 ms becomes 750 ms.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    return day + hours{local.tm_hour} + minutes{local.tm_min} + std::chrono::seconds{local.tm_sec} +
           (millis < milliseconds::zero() ? millis + std::chrono::seconds{1} : millis);
}
