/*
 * Converts between typed values and the text a datapacket stores them as: decimal integers,
 * TRUE/FALSE booleans, and fixed-width date-times with a T. It also compares stored values by
 * column type. Parsers return an empty optional instead of throwing. Both date formatters split
 * the value through Split, and DisplayValue builds on DisplayText, which allocates only for a
 * date.
 */
#include "data/DataValue.h"

#include "text/CaseFold.h"
#include "text/Collation.h"

#include <charconv>
#include <cstdio>

namespace platform::data {
namespace {

// Only spaces and tabs count as blanks, so a line break around a number leaves it unreadable.
std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) noexcept {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) noexcept {
    // Ids are checked on every load: up to nine plain digits cannot overflow and need no more.
    if (!text.empty() && text.size() <= 9) {
        std::int32_t value = 0;
        std::size_t i = 0;
        // unsigned(c - '0') <= 9 accepts only '0' to '9', because anything below '0' wraps to a
        // huge value; nine digits reach at most 999999999, inside int32.
        for (; i < text.size() && unsigned(text[i] - '0') <= 9; ++i) value = value * 10 + (text[i] - '0');
        if (i == text.size()) return value;
    }
    text = TrimBlanks(text);
    // from_chars takes a leading minus but not a plus, so the plus is removed first: " +42 " reads
    // as 42.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value outside int32 as an error, and stopping before the end means
    // trailing text, so both give no value.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> ParseBoolean(std::string_view text) noexcept {
    if (text::EqualsIgnoreCase(text, "TRUE")) return true;
    if (text::EqualsIgnoreCase(text, "FALSE")) return false;
    return std::nullopt;
}

std::string_view FormatBoolean(bool value) noexcept { return value ? "TRUE" : "FALSE"; }

std::optional<DateTimeValue> ParseDateTime(std::string_view text) noexcept {
    using namespace std::chrono;
    int y, mo, d, h, mi, s, ms = 0;
    // 17 characters without milliseconds, 20 with three digits of them.
    if (text.size() != 17 && text.size() != 20) return std::nullopt;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 4, 2, mo) || !ReadDigits(text, 6, 2, d) ||
        text[8] != 'T' || !ReadDigits(text, 9, 2, h) || text[11] != ':' ||
        !ReadDigits(text, 12, 2, mi) || text[14] != ':' || !ReadDigits(text, 15, 2, s))
        return std::nullopt;
    if (text.size() == 20 && !ReadDigits(text, 17, 3, ms)) return std::nullopt;
    year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // date.ok() rejects month 13 or day 30 of month 2; the time fields are checked by hand, since
    // chrono durations accept any count.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return local_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

namespace {
struct Parts {
    int year;
    unsigned month, day;
    long long hour, minute, second, millisecond;
};

Parts Split(DateTimeValue value) {
    using namespace std::chrono;
    // floor keeps a time before the epoch in its own day, so the remainder ms always lies from 0
    // to 86399999.
    auto days = floor<std::chrono::days>(value);
    year_month_day date{days};
    long long ms = (value - days).count();
    // 45296789 ms splits into 12 h, 754 min % 60 = 34, 45296 s % 60 = 56 and 789 ms.
    return {int(date.year()), unsigned(date.month()), unsigned(date.day()), ms / 3600000,
            ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}
} // namespace

std::string FormatDateTime(DateTimeValue value) {
    Parts p = Split(value);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02uT%02lld:%02lld:%02lld%03lld", p.year, p.month,
                  p.day, p.hour, p.minute, p.second, p.millisecond);
    return buffer;
}

std::string DisplayDateTime(DateTimeValue value) {
    Parts p = Split(value);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02lld:%02lld:%02lld", p.year, p.month,
                  p.day, p.hour, p.minute, p.second);
    return buffer;
}

std::string DisplayValue(FieldType type, std::string_view stored) {
    std::string converted;
    const std::string_view text = DisplayText(type, stored, converted);
    // The pointers tell whether the view lies in converted, so a date is moved out and anything
    // else is copied.
    return text.data() == converted.data() ? std::move(converted) : std::string(text);
}

std::string_view DisplayText(FieldType type, std::string_view stored, std::string& converted) {
    if (type == FieldType::Boolean)
        if (auto value = ParseBoolean(stored)) return *value ? "True" : "False";
    if (type == FieldType::DateTime)
        if (auto value = ParseDateTime(stored)) {
            converted = DisplayDateTime(*value);
            return converted;
        }
    return stored;
}

int CompareStoredValues(FieldType type, std::string_view a, std::string_view b) {
    switch (type) {
    case FieldType::Integer: {
        // Nulls and unreadable values sort before every number.
        auto x = ParseInteger(a), y = ParseInteger(b);
        if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
        // Two values that are both unreadable compare equal.
        return x ? 1 : (y ? -1 : 0);
    }
    case FieldType::DateTime:
        // The stored form is fixed-width from the year down, so text order is time order.
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    case FieldType::Boolean:
        // Unreadable booleans count as false, so the result is -1, 0 or 1, with false before true.
        return int(ParseBoolean(a).value_or(false)) - int(ParseBoolean(b).value_or(false));
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return text::CompareForSort(a, b);
}

} // namespace platform::data
