#pragma once
// A client TCP connection with time-outs, for the small line protocols the server speaks to
// the outside world (WHOIS). Owns its socket; every call that fails throws std::runtime_error
// with the system's (or the resolver's) text.

#include "files/FileDescriptor.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::net {

class TcpConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Resolves `host` (a name or an address) and connects to the first of its addresses that
    // answers within `timeout` each.
    TcpConnection(const std::string& host, unsigned short port, std::chrono::milliseconds timeout);

    // Sends all of `bytes` before `deadline`.
    void SendAll(std::string_view bytes, Clock::time_point deadline);
    // Appends what arrives to `out`, at most `limit` bytes; returns the count, 0 when the peer
    // has closed. Throws when nothing arrives before `deadline`.
    std::size_t Receive(std::string& out, std::size_t limit, Clock::time_point deadline);

private:
    files::FileDescriptor socket_;
};

} // namespace platform::net
