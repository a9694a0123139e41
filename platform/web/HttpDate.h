#pragma once
// Dates as HTTP writes them ("Sun, 06 Nov 1994 08:49:37 GMT"), independent of the locale the
// application runs under.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

std::string FormatHttpDate(std::time_t when);

// The seconds since the epoch of an IMF-fixdate, the only form today's browsers send; nullopt
// for anything else (an older form is simply not a date the server answers 304 to).
std::optional<std::time_t> ParseHttpDate(std::string_view text);

} // namespace platform::web
