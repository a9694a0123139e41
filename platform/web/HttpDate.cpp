#include "web/HttpDate.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace platform::web {

namespace {

constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> MonthIndex(std::string_view name) {
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (name == kMonths[i])
            return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace

std::string FormatHttpDate(std::time_t when) {
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    // "Sun, 06 Nov 1994 08:49:37 GMT", written digit by digit: it goes on every file answer.
    std::string text = "Ddd, 00 Mmm 0000 00:00:00 GMT";
    const auto put = [&text](std::size_t at, int value, int digits) {
        for (int d = digits - 1; d >= 0; --d, value /= 10)
            text[at + static_cast<std::size_t>(d)] = static_cast<char>('0' + value % 10);
    };
    text.replace(0, 3, kDays[static_cast<std::size_t>(utc.tm_wday) % 7]);
    put(5, utc.tm_mday, 2);
    text.replace(8, 3, kMonths[static_cast<std::size_t>(utc.tm_mon) % 12]);
    put(12, (utc.tm_year + 1900) % 10000, 4);
    put(17, utc.tm_hour, 2);
    put(20, utc.tm_min, 2);
    put(23, utc.tm_sec, 2);
    return text;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": every field at a fixed place.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    const auto day = Number(text.substr(5, 2));
    const auto month = MonthIndex(text.substr(8, 3));
    const auto year = Number(text.substr(12, 4));
    const auto hour = Number(text.substr(17, 2));
    const auto minute = Number(text.substr(20, 2));
    const auto second = Number(text.substr(23, 2));
    if (!day || !month || !year || !hour || !minute || !second || *day < 1 || *day > 31 ||
        *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::tm utc{};
    utc.tm_mday = *day;
    utc.tm_mon = *month;
    utc.tm_year = *year - 1900;
    utc.tm_hour = *hour;
    utc.tm_min = *minute;
    utc.tm_sec = *second;
    return ::timegm(&utc);
}

} // namespace platform::web
