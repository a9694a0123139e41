#pragma once
// A WHOIS query (RFC 3912): one line to TCP port 43 of the server, the answer is whatever it
// sends until it closes the connection.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::net {

struct WhoisOptions {
    std::chrono::milliseconds connectTimeout{5000};
    // For the whole answer, not per read: a server that trickles must not hold a page.
    std::chrono::milliseconds readTimeout{10000};
    // A longer answer is cut here; no WHOIS record comes near it.
    std::size_t maxAnswerBytes = 1024 * 1024;
};

inline constexpr unsigned short kWhoisPort = 43;

// The server's answer to `query`, as UTF-8 (bytes that are not UTF-8 read as Windows-1252).
// `server` is a host name or address, optionally followed by ":port". CR and LF are taken out
// of the query, so it stays one command. Throws std::runtime_error when the server cannot be
// reached or does not answer in time.
std::string WhoisQuery(std::string_view server, std::string_view query, const WhoisOptions& options = {});

// The query as it is sent: `query` without CR and LF.
std::string WhoisQueryLine(std::string_view query);

} // namespace platform::net
