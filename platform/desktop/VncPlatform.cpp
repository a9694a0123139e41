#include "desktop/VncPlatform.h"

#include "files/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/time.h>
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
    return FirstFreeTcpPort(first, 65535);
}

std::optional<int> FirstFreeTcpPort(int first, int count) {
    const int start = std::max(first, 1);
    for (int port = start; port <= 65535 && port - start < count; ++port)
        if (TcpPortProblem(port).empty())
            return port;
    return std::nullopt;
}

std::optional<int> VncPortOfList(std::string_view platformList) {
    while (!platformList.empty()) {
        const auto end = platformList.find(';');
        if (const auto entry = platformList.substr(0, end); IsVncPlatform(entry))
            return VncPort(entry);
        platformList =
            end == std::string_view::npos ? std::string_view{} : platformList.substr(end + 1);
    }
    return std::nullopt;
}

bool VncServerGreets(int port, std::chrono::milliseconds timeout) {
    const files::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    const timeval wait{static_cast<time_t>(micros / 1000000),
                       static_cast<suseconds_t>(micros % 1000000)};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    char greeting[12];
    if (::recv(socket.get(), greeting, sizeof greeting, MSG_WAITALL) != sizeof greeting)
        return false;
    return std::string_view(greeting, 4) == "RFB ";
}

} // namespace platform::desktop
