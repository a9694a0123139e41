#pragma once
// On every answer: no content sniffing, framing by our own pages only (the HTML viewer frames
// same-origin pages), and no page address leaves for another site.

#include <utility>

namespace platform::web {

inline constexpr std::pair<const char*, const char*> kSecurityHeaders[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "SAMEORIGIN"},
    {"Referrer-Policy", "same-origin"},
};

} // namespace platform::web
