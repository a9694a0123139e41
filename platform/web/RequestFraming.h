#pragma once
// What a request head must be before anything else reads it: within the size and line limits,
// naming its host when it speaks HTTP/1.1, and plain about where its body ends. Two readers of
// the same bytes (a proxy in front of us and we) must never place that end differently, or a
// client can slip a second request past the first of them.

#include "web/WebRequest.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::web {

// A head as the HTTP library parsed it: the request line's parts and the header lines in order.
struct RequestHead {
    std::string_view method;
    std::string_view target;
    std::string_view version;  // "HTTP/1.1", "HTTP/1.0"
    std::vector<std::pair<std::string_view, std::string_view>> fields;
};

// The head's size in bytes as its lines add up: the request line and each "name: value" line
// with their line ends, and the empty line that ends the head.
std::size_t HeadBytes(const RequestHead& head) noexcept;

// A message page that ends the connection after it ("Connection: close").
WebResponse ClosingPage(int status, const std::string& title, const std::string& text);

// The one answer for a head that cannot be served, which also ends the connection: 431 past
// the size or line limit, 400 for an HTTP/1.1 head without Host, 400 for a body end that is not
// plain (two lengths, a length and a coding, a space before a colon, a fold into a length or a
// coding), 501 for a coding other than chunked. Nothing for a head that may go on.
std::optional<WebResponse> RefuseHead(const RequestHead& head);

} // namespace platform::web
