#pragma once
// What one internet client can make a web listener hold. Every limit is met before any page
// code runs, so a client that is slow, large or many costs a little memory and nothing else.

#include <chrono>
#include <cstddef>

namespace platform::web {

// Pages post small forms; nothing larger is ever needed. A body is counted while it arrives,
// chunked or not, so no client can make us hold more than this per request.
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;

// A browser's request head is a few kilobytes; 64 KB leaves room for long cookies and bounds
// what a connection holds before its request is even known.
// A body must keep arriving: the whole of it within 30 s of the head, and after the first
// 10 s at no less than 1 KB/s on average. A form of a few kilobytes needs a fraction of a
// second; a body trickled a byte at a time would otherwise hold its connection for as long as
// the client likes, since each byte resets the idle time-out.
inline constexpr std::chrono::seconds kBodyTimeout{30};
inline constexpr std::chrono::seconds kBodyGracePeriod{10};
inline constexpr std::size_t kMinBodyBytesPerSecond = 1024;

// After our own answer to a body past the limit, what the client still sends is read and
// dropped this long before the connection ends: ending it with unread bytes resets it, and a
// reset can overtake the answer in the client's receive buffer.
inline constexpr std::chrono::seconds kRefusedBodyLinger{2};

inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// A request line longer than a whole head may be is refused for its target (414) as soon as
// that much of it has come.
inline constexpr std::size_t kMaxRequestLineBytes = kMaxHeadBytes;

// Browsers send 10 to 20 header lines; many short lines cost bookkeeping far beyond their bytes.
inline constexpr std::size_t kMaxHeaderLines = 100;

// A whole request head must arrive within this time of the connection's start (or of its last
// answer, on a kept-alive connection): a head trickled a byte at a time, in plain text or as a
// TLS handshake, must not hold a connection for long.
inline constexpr std::chrono::seconds kHeadTimeout{10};

// A browser opens 6 to 8 connections to a server; 32 leaves room for a household behind one
// address while no single client can take the listener's connections.
inline constexpr unsigned kMaxConnectionsPerAddress = 32;

// Open connections per listener, each a file descriptor and a few kilobytes. At the limit a
// connection from an address holding few takes the place of one still waiting for its head
// from an address holding the most (ConnectionTable), so 32 addresses cannot hold them all.
inline constexpr unsigned kMaxConnections = 1000;

// What the HTTP library itself allows: room beyond kMaxConnections for the connections just
// cut to make room, which stay open until their I/O thread notices, and for those refused.
inline constexpr unsigned kMaxOpenSockets = 2 * kMaxConnections;

// A connection on which nothing moves in either direction this long is closed: an upload
// that stalled, or a download whose reader stopped reading.
inline constexpr unsigned kIdleTimeoutSeconds = 30;

} // namespace platform::web
