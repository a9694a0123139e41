#include "support/WhoisServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <stdexcept>

namespace testsupport {

WhoisServer::WhoisServer(Answer answer) : answer_(std::move(answer)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("WHOIS test server cannot listen");
    port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
}

WhoisServer::~WhoisServer() {
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(listen_);
    ::close(wake_);
}

std::vector<std::string> WhoisServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void WhoisServer::Serve() {
    while (!stopping_) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0)
            continue;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Handle(client);
        ::close(client);
    }
}

void WhoisServer::Handle(int client) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Up to the first line end; whatever else is already there is recorded with it.
    while (bytes.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        if ((fds[1].revents & POLLIN) != 0)
            return;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    for (char buffer[4096];;) {
        const ssize_t more = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (more <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(more));
    }
    {
        std::lock_guard lock(mutex_);
        received_.push_back(bytes);
    }
    const auto answer = answer_(bytes.substr(0, bytes.find("\r\n")));
    if (!answer) {
        pollfd wait{wake_, POLLIN, 0};
        ::poll(&wait, 1, -1);
        return;
    }
    std::string_view rest = *answer;
    while (!rest.empty()) {
        const ssize_t sent = ::send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
}

} // namespace testsupport
