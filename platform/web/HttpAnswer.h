#pragma once
// An answer's head as it goes on the wire. The status line and Date change with every
// answer; the rest (length, type, our headers) is the same for every answer of one response,
// so a file's kept answer holds it once.

#include "web/WebRequest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::web {

// "Not Found" for 404; "" for a status without a known phrase.
std::string_view ReasonPhrase(int status) noexcept;

// Whether an answer with `status` carries no body and no length (1xx, 204, 304).
bool StatusHasNoBody(int status) noexcept;

// "HTTP/1.1 200 OK\r\nDate: ...\r\n", plus the Connection line that goes with `keepAlive`:
// "close" when it ends the connection (unless `response` names it already), "keep-alive" when
// an HTTP/1.0 client asked for it. Appended to `out`.
void AppendStatusLines(std::string& out, int status, bool keepAlive, bool http10, bool namesConnection);

// The head's other lines and its blank line: Content-Length (`length`), Content-Type, the
// response's own headers and the security headers every answer carries. Appended to `out`.
void AppendAnswerFields(std::string& out, const WebResponse& response, std::uint64_t length);

// Whether the response's own headers name a Connection line.
bool NamesConnection(const WebResponse& response) noexcept;

// Whether the response's own headers ask to end the connection ("Connection: close").
bool AsksToClose(const WebResponse& response) noexcept;

} // namespace platform::web
