#pragma once
// A plain HTTP(S) GET of one address, for the few places where the server asks the outside
// world something (the public-IP lookup). Redirects are followed and gzip bodies inflated.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

struct HttpGetOptions {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds readTimeout{5000};
    // The whole exchange, redirects included: a server that trickles never waits out the
    // read time-out.
    std::chrono::milliseconds totalTimeout{10000};
    // Of the body as decoded: a small gzip answer can inflate to gigabytes.
    std::size_t maxBodyBytes = 1 << 20;
};

struct HttpGetResult {
    int status = 0;   // the final response's status (after redirects)
    std::string body; // decoded from gzip or deflate when the server sent it so
};

// GETs `url` ("http://host[:port]/path", "https://...", or "host/path", read as http).
// Returns nothing when no response came: bad address, refused or timed-out connection, TLS
// or transfer failure, an exchange past `totalTimeout` or a body past `maxBodyBytes`. Any
// other response, whatever its status, is a result.
std::optional<HttpGetResult> HttpGet(std::string_view url, const HttpGetOptions& options = {});

} // namespace platform::net
