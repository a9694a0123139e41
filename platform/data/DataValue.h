#pragma once
// The text forms in which a datapacket stores its typed values, and their conversions.

#include "data/DatasetTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::data {

// A decimal 32-bit integer; blanks around it are allowed, nothing else.
std::optional<std::int32_t> ParseInteger(std::string_view text) noexcept;

// "TRUE" or "FALSE" in any case.
std::optional<bool> ParseBoolean(std::string_view text) noexcept;
std::string_view FormatBoolean(bool value) noexcept;

// "YYYYMMDDTHH:MM:SSmmm"; the milliseconds may be missing.
std::optional<DateTimeValue> ParseDateTime(std::string_view text) noexcept;
std::string FormatDateTime(DateTimeValue value);
// "YYYY-MM-DD HH:MM:SS", how the value reads as text.
std::string DisplayDateTime(DateTimeValue value);

// How a stored value reads as text: booleans "True"/"False", dates DisplayDateTime, the rest
// as stored.
std::string DisplayValue(FieldType type, std::string_view stored);
// The same without a copy where the value reads as stored: a view of `stored`, of a constant,
// or of `converted`, which holds a converted date.
std::string_view DisplayText(FieldType type, std::string_view stored, std::string& converted);

// Orders two stored values of one column: numbers by value, dates by time, text as people
// read it sorted (text/Collation.h: letters, then accents, case only as a tie-break).
int CompareStoredValues(FieldType type, std::string_view a, std::string_view b);

} // namespace platform::data
