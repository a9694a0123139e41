#include "support/HeldPort.h"

#include "support/Loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace testsupport {

namespace {

platform::files::FileDescriptor ListenEverywhere(unsigned short port) {
    platform::files::FileDescriptor socket(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return {};
    const int no = 0;
    ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 4) != 0)
        return {};
    return socket;
}

} // namespace

HeldPort::HeldPort() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = FreeLoopbackPort();
        if (auto socket = ListenEverywhere(port); socket.valid()) {
            socket_ = std::move(socket);
            port_ = port;
            return;
        }
    }
    throw std::runtime_error("no port to hold");
}

std::unique_ptr<HeldPort> HeldPort::Hold(unsigned short port) {
    auto socket = ListenEverywhere(port);
    if (!socket.valid())
        return nullptr;
    return std::unique_ptr<HeldPort>(new HeldPort(std::move(socket), port));
}

} // namespace testsupport
