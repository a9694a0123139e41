#include "desktop/VncPlatform.h"

#include "files/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform::desktop {

namespace {

constexpr std::string_view kPortParameter = "port=";

bool NamesVnc(std::string_view name) {
    return name.size() == 3 && std::equal(name.begin(), name.end(), "vnc", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Calls `visit(parameter)` for each `:`-separated parameter after the platform name.
template <class Visit>
void ForEachParameter(std::string_view entry, Visit&& visit) {
    auto at = entry.find(':');
    while (at != std::string_view::npos) {
        const auto next = entry.find(':', at + 1);
        visit(entry.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
        at = next;
    }
}

bool IsPortParameter(std::string_view parameter) {
    return parameter.substr(0, kPortParameter.size()) == kPortParameter;
}

// Binds the way Qt's VNC server does: both address families on one socket, address reuse on.
files::FileDescriptor BoundEverywhere(int port) {
    files::FileDescriptor socket(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int yes = 1;
    const int no = 0;
    if (socket.valid()) {
        ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return {};
        return socket;
    }
    // A machine without IPv6: Qt then listens on IPv4 alone.
    socket = files::FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return {};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {};
    return socket;
}

} // namespace

bool IsVncPlatform(std::string_view entry) {
    return NamesVnc(entry.substr(0, entry.find(':')));
}

int VncPort(std::string_view entry) {
    int port = kDefaultVncPort;
    ForEachParameter(entry, [&](std::string_view parameter) {
        if (!IsPortParameter(parameter))
            return;
        const auto digits = parameter.substr(kPortParameter.size());
        unsigned long value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (end == digits.data())
            return;
        // Qt reads an overflowing number as 0 and keeps the low 16 bits of the rest.
        port = error == std::errc() ? static_cast<std::uint16_t>(value) : 0;
    });
    return port;
}

std::string WithVncPort(std::string_view entry, int port) {
    std::string result(entry.substr(0, entry.find(':')));
    ForEachParameter(entry, [&](std::string_view parameter) {
        if (!IsPortParameter(parameter))
            result.append(":").append(parameter);
    });
    return result + ":port=" + std::to_string(port);
}

std::string TcpPortProblem(int port) {
    errno = 0;
    const auto socket = BoundEverywhere(port);
    if (socket.valid() && ::listen(socket.get(), 1) == 0)
        return {};
    return std::strerror(errno != 0 ? errno : EADDRINUSE);
}

std::optional<int> FirstFreeTcpPort(int first) {
    for (int port = std::max(first, 1); port <= 65535; ++port)
        if (TcpPortProblem(port).empty())
            return port;
    return std::nullopt;
}

} // namespace platform::desktop
