#include "MmshSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace platform::media {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

files::FileDescriptor ListenTcp(const std::string& address, unsigned short port) {
    files::FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        ThrowSystemError("socket");
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        ThrowSystemError("bind to port " + std::to_string(port));
    // A burst of players (a household, or every player reconnecting after a profile change)
    // waits in the kernel's queue rather than retrying its connect a second later.
    if (::listen(fd.get(), SOMAXCONN) != 0)
        ThrowSystemError("listen on port " + std::to_string(port));
    return fd;
}

files::FileDescriptor MakeWakeEvent() {
    files::FileDescriptor fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!fd.valid())
        ThrowSystemError("eventfd");
    return fd;
}

void SignalWakeEvent(int fd) noexcept {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
}

void DrainWakeEvent(int fd) noexcept {
    std::uint64_t count = 0;
    [[maybe_unused]] auto read = ::read(fd, &count, sizeof count);
}

files::FileDescriptor OpenReserveDescriptor() noexcept {
    return files::FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace platform::media
