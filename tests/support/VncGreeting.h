#pragma once
// Whether a program shows its window over Qt's VNC platform: a VNC server greets every client
// with its protocol version ("RFB 003.003\n") before anything else.

#include <chrono>
#include <string>

namespace testsupport {

// The twelve bytes a VNC server on 127.0.0.1:`port` sends first, once one answers within
// `timeout`; empty otherwise.
std::string VncGreeting(int port, std::chrono::milliseconds timeout);

} // namespace testsupport
