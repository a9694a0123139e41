#pragma once
// The sockets and the wake-up event of the stream server.

#include "files/FileDescriptor.h"
#include "files/OpenFileLimit.h"

#include <string>

namespace platform::media {

// A non-blocking IPv4 TCP socket listening on `address`:`port`. Throws std::runtime_error with
// the system's text when it cannot be bound.
files::FileDescriptor ListenTcp(const std::string& address, unsigned short port);

// A non-blocking event counter for waking a poll loop. Throws std::runtime_error on failure.
files::FileDescriptor MakeWakeEvent();
void SignalWakeEvent(int fd) noexcept;
void DrainWakeEvent(int fd) noexcept;

// Every player holds a socket: the stream server raises the open-file limit.
using files::RaiseOpenFileLimit;

// A descriptor held in reserve (on /dev/null), to be given up when the process runs out.
files::FileDescriptor OpenReserveDescriptor() noexcept;

} // namespace platform::media
