#include "web/HttpDate.h"

#include <array>
#include <charconv>
#include <cstdint>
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
    // The civil date of the day count, by arithmetic: the C library's conversion takes a lock
    // shared by every thread, and this goes on every file answer.
    const std::int64_t seconds = when;
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const std::int64_t shifted = days + 719468;                  // days since 0000-03-01
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);  // 1-12
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // "Sun, 06 Nov 1994 08:49:37 GMT", written digit by digit.
    std::string text = "Ddd, 00 Mmm 0000 00:00:00 GMT";
    const auto put = [&text](std::size_t at, std::int64_t value, int digits) {
        for (int d = digits - 1; d >= 0; --d, value /= 10)
            text[at + static_cast<std::size_t>(d)] = static_cast<char>('0' + value % 10);
    };
    text.replace(0, 3, kDays[static_cast<std::size_t>(weekday)]);
    put(5, day, 2);
    text.replace(8, 3, kMonths[static_cast<std::size_t>(month - 1)]);
    put(12, ((year % 10000) + 10000) % 10000, 4);
    put(17, secondOfDay / 3600, 2);
    put(20, secondOfDay / 60 % 60, 2);
    put(23, secondOfDay % 60, 2);
    return text;
}

namespace {

struct CivilTime {
    std::optional<int> day, month, year, hour, minute, second;
};

// "08:49:37" into `time`.
bool ReadClock(std::string_view text, CivilTime& time) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    time.hour = Number(text.substr(0, 2));
    time.minute = Number(text.substr(3, 2));
    time.second = Number(text.substr(6, 2));
    return true;
}

std::optional<std::time_t> SecondsOf(const CivilTime& time) {
    if (!time.day || !time.month || !time.year || !time.hour || !time.minute || !time.second ||
        *time.day < 1 || *time.day > 31 || *time.hour < 0 || *time.hour > 23 || *time.minute < 0 ||
        *time.minute > 59 || *time.second < 0 || *time.second > 60)
        return std::nullopt;
    std::tm utc{};
    utc.tm_mday = *time.day;
    utc.tm_mon = *time.month;
    utc.tm_year = *time.year - 1900;
    utc.tm_hour = *time.hour;
    utc.tm_min = *time.minute;
    utc.tm_sec = *time.second;
    return ::timegm(&utc);
}

// "Sun, 06 Nov 1994 08:49:37 GMT": every field at a fixed place.
std::optional<std::time_t> ParseFixdate(std::string_view text) {
    CivilTime time;
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text.substr(25) != " GMT" || !ReadClock(text.substr(17, 8), time))
        return std::nullopt;
    time.day = Number(text.substr(5, 2));
    time.month = MonthIndex(text.substr(8, 3));
    time.year = Number(text.substr(12, 4));
    return SecondsOf(time);
}

// "Sunday, 06-Nov-94 08:49:37 GMT" (RFC 850): a two-digit year that would be more than 50
// years ahead of `now` is of the century before.
std::optional<std::time_t> ParseRfc850(std::string_view text, std::time_t now) {
    const auto comma = text.find(", ");
    if (comma == std::string_view::npos || comma < 6 || comma > 9)
        return std::nullopt;
    const auto rest = text.substr(comma + 2);
    CivilTime time;
    if (rest.size() != 22 || rest[2] != '-' || rest[6] != '-' || rest[9] != ' ' || rest.substr(18) != " GMT" ||
        !ReadClock(rest.substr(10, 8), time))
        return std::nullopt;
    time.day = Number(rest.substr(0, 2));
    time.month = MonthIndex(rest.substr(3, 3));
    const auto twoDigits = Number(rest.substr(7, 2));
    if (!twoDigits)
        return std::nullopt;
    std::tm today{};
    ::gmtime_r(&now, &today);
    const int thisYear = today.tm_year + 1900;
    int year = thisYear - thisYear % 100 + *twoDigits;
    if (year > thisYear + 50)
        year -= 100;
    time.year = year;
    return SecondsOf(time);
}

// "Sun Nov  6 08:49:37 1994" (the C library's asctime), the day padded with a space.
std::optional<std::time_t> ParseAsctime(std::string_view text) {
    CivilTime time;
    if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' || text[19] != ' ' ||
        !ReadClock(text.substr(11, 8), time))
        return std::nullopt;
    time.month = MonthIndex(text.substr(4, 3));
    time.day = Number(text[8] == ' ' ? text.substr(9, 1) : text.substr(8, 2));
    time.year = Number(text.substr(20, 4));
    return SecondsOf(time);
}

} // namespace

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    if (auto fixed = ParseFixdate(text))
        return fixed;
    if (auto older = ParseRfc850(text, std::time(nullptr)))
        return older;
    return ParseAsctime(text);
}

} // namespace platform::web
