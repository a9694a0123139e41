#pragma once
// Loopback helpers for tests that run servers and clients on 127.0.0.1.

#include <string>

namespace testsupport {

// A TCP port that nothing listens on, bound for a moment and closed again. It lies below the
// ports the system hands to outgoing connections, so no client of a test running beside this
// one takes it before the server under test binds it.
unsigned short FreeLoopbackPort();

// `text` compressed in the gzip format, as a web server sends a gzip-encoded body.
std::string Gzip(const std::string& text);

} // namespace testsupport
