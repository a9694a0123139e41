#pragma once
// Where a request's body ends, as its head says. Two readers of the same bytes (a proxy in
// front of us and we) must never place that end differently, or a client can slip a second
// request past the first of them.

#include "web/WebRequest.h"

#include <microhttpd.h>

#include <optional>

namespace platform::web {

// The refusal of a head whose body end is not plain (two lengths, a length and a coding, a
// coding other than chunked, a space before a colon, a fold into a length or a coding), which
// also ends the connection; nothing for a head that is plain.
std::optional<WebResponse> AmbiguousFraming(MHD_Connection& connection);

} // namespace platform::web
