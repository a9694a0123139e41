#pragma once
// Dates as HTTP writes them ("Sun, 06 Nov 1994 08:49:37 GMT"), independent of the locale the
// application runs under.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

std::string FormatHttpDate(std::time_t when);

// The seconds since the epoch of a date in any of the three forms HTTP recipients must read:
// IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT", the one today's browsers send), RFC 850
// ("Sunday, 06-Nov-94 08:49:37 GMT") and asctime ("Sun Nov  6 08:49:37 1994"); nullopt for
// anything else.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

} // namespace platform::web
