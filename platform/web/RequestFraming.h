#pragma once
// What a request head must be before anything else reads it: within the size and line limits,
// naming its host when it speaks HTTP/1.1, and plain about where its body ends. Two readers of
// the same bytes (a proxy in front of us and we) must never place that end differently, or a
// client can slip a second request past the first of them.

#include "web/WebRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::web {

// A head as ScanHead read it: the request line's parts and the header lines in order.
struct RequestHead {
    std::string_view method;
    std::string_view target;   // as sent (OriginForm gives its path and query)
    std::string_view version;  // "HTTP/1.1", "HTTP/1.0"
    std::vector<std::pair<std::string_view, std::string_view>> fields;
};

// The head's size in bytes as its lines add up: the request line and each "name: value" line
// with their line ends, and the empty line that ends the head.
std::size_t HeadBytes(const RequestHead& head) noexcept;

// A message page that ends the connection after it ("Connection: close").
WebResponse ClosingPage(int status, const std::string& title, const std::string& text);

// The one answer for a head that cannot be served, which also ends the connection: 431 past
// the size or line limit; 400 for a host not named plainly (no Host in HTTP/1.1, two Host
// lines, a Host or an absolute-form target's authority that is no valid host), for a coding
// in HTTP/1.0 and for a body end that is not plain (two lengths, a length and a coding, a space
// before a colon); 501 for a coding other than chunked. Nothing for a head that may go on.
std::optional<WebResponse> RefuseHead(const RequestHead& head);

// Whether `value` is a host as HTTP names it: a registered name or an IP literal in brackets,
// with an optional port ("example.org", "127.0.0.1:8080", "[::1]:80"). An empty one names none.
bool IsValidHost(std::string_view value) noexcept;

// Where the body of a head that RefuseHead let through ends: chunked, or after `length` bytes
// (0 when it names none). A length that is no number is unreadable: nobody knows its end.
struct BodyFraming {
    bool chunked = false;
    std::uint64_t length = 0;
    bool lengthUnreadable = false;
};
BodyFraming BodyFramingOf(const RequestHead& head);

} // namespace platform::web
