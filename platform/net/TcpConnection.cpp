/*
 * Opens a client TCP connection over a non-blocking socket and moves bytes through it with
 * poll-based waits. The constructor resolves the host, then tries each resolved address in turn
 * through ConnectOne until one connects. SendAll and Receive take an absolute deadline rather than
 * a duration, so a caller can share one deadline across many calls. Every failure surfaces as
 * std::runtime_error.
 */
#include "net/TcpConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace platform::net {

namespace {

struct AddressListDeleter {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

AddressList Resolve(const std::string& host, unsigned short port) {
    addrinfo hints{};
    // AF_UNSPEC asks for IPv4 and IPv6 addresses alike.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error != 0)
        throw std::runtime_error("Cannot resolve " + host + ": " + gai_strerror(error));
    return AddressList(found);
}

std::runtime_error SystemError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::generic_category().message(error));
}

int MillisecondsUntil(TcpConnection::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - TcpConnection::Clock::now());
    // A deadline that has passed gives 0, not a negative count, which poll would take as waiting
    // forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until `deadline`; false on time-out.
bool WaitFor(int fd, short events, TcpConnection::Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        // The wait is recomputed on each pass, so retries after EINTR never run past the deadline.
        const int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            throw SystemError("poll", errno);
    }
}

// A non-blocking socket connected to `address`, or the error that stopped it.
files::FileDescriptor ConnectOne(const addrinfo& address, std::chrono::milliseconds timeout,
                                 int& error) {
    files::FileDescriptor socket(::socket(address.ai_family,
                                          address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                          address.ai_protocol));
    if (!socket.valid()) {
        error = errno;
        return {};
    }
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0)
        return socket;
    if (errno != EINPROGRESS) {
        error = errno;
        return {};
    }
    // The socket turns writable when the connection attempt ends either way; SO_ERROR then tells
    // success from failure.
    if (!WaitFor(socket.get(), POLLOUT, TcpConnection::Clock::now() + timeout)) {
        error = ETIMEDOUT;
        return {};
    }
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    return error == 0 ? std::move(socket) : files::FileDescriptor();
}

} // namespace

TcpConnection::TcpConnection(const std::string& host, unsigned short port,
                             std::chrono::milliseconds timeout) {
    const AddressList addresses = Resolve(host, port);
    // Reported only if no address was tried; otherwise the last address's error is thrown.
    int error = EHOSTUNREACH;
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        // Each address gets the full timeout, so two addresses that do not answer at 5000 ms cost
        // about 10 s in all.
        socket_ = ConnectOne(*address, timeout, error);
        if (socket_.valid())
            return;
    }
    throw SystemError("Cannot connect to " + host + ":" + std::to_string(port), error);
}

void TcpConnection::SendAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error here instead of a SIGPIPE signal.
        const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(socket_.get(), POLLOUT, deadline))
                throw std::runtime_error("Send timed out");
            continue;
        }
        throw SystemError("Send failed", errno);
    }
}

std::size_t TcpConnection::Receive(std::string& out, std::size_t limit, Clock::time_point deadline) {
    // Returns without waiting; 0 is also what a closed peer gives.
    if (limit == 0)
        return 0;
    for (;;) {
        if (!WaitFor(socket_.get(), POLLIN, deadline))
            throw std::runtime_error("Read timed out");
        const std::size_t before = out.size();
        // The string grows by `limit` for recv to write into, then shrinks to what arrived: with
        // 10 bytes held, limit 100 and 40 received, it ends at 50.
        out.resize(before + limit);
        const ssize_t got = ::recv(socket_.get(), out.data() + before, limit, 0);
        out.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // EAGAIN after poll reported readiness loops back to wait again.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            throw SystemError("Read failed", errno);
    }
}

} // namespace platform::net
