#pragma once
// Loopback helpers for tests that run servers and clients on 127.0.0.1.

#include <string>

namespace testsupport {

// A TCP port on 127.0.0.1 that nothing listens on: bound for a moment and closed again.
unsigned short FreeLoopbackPort();

// `text` compressed in the gzip format, as a web server sends a gzip-encoded body.
std::string Gzip(const std::string& text);

} // namespace testsupport
