#pragma once
// A TCP port a test holds with a listening socket on every address, IPv6 and IPv4 (as Qt's VNC
// server listens), so that a program under test finds it taken, whichever family it binds.

#include "files/FileDescriptor.h"

#include <memory>

namespace testsupport {

class HeldPort {
public:
    // Holds a free port from FreeLoopbackPort's range.
    HeldPort();
    // Holds `port`; null when something else has it.
    static std::unique_ptr<HeldPort> Hold(unsigned short port);

    unsigned short Port() const noexcept { return port_; }

private:
    HeldPort(platform::files::FileDescriptor socket, unsigned short port) noexcept
        : socket_(std::move(socket)), port_(port) {}

    platform::files::FileDescriptor socket_;
    unsigned short port_ = 0;
};

} // namespace testsupport
