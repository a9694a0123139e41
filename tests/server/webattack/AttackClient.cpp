#include "AttackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace attack {

RawConnection::RawConnection(int port, const std::string& from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Hundreds of these take ports from the range that free ports for servers come from; with
    // address reuse on both sides a server may still bind a port one of them holds.
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string RawConnection::ReadAll(std::chrono::milliseconds timeout) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return out;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::uint64_t RawConnection::Drain(std::string& head, std::chrono::milliseconds quiet) {
    std::vector<char> buffer(1 << 20);
    std::uint64_t body = 0;
    bool inBody = false;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
            return body;
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return body;
        if (inBody) {
            body += static_cast<std::uint64_t>(n);
            continue;
        }
        head.append(buffer.data(), static_cast<std::size_t>(n));
        const auto end = head.find("\r\n\r\n");
        if (end != std::string::npos) {
            body = head.size() - end - 4;
            head.resize(end + 4);
            inBody = true;
        }
    }
}

bool RawConnection::PeerClosed(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    return n <= 0;
}

std::string RawConnection::Trickle(std::string_view head, std::string_view body,
                                   std::chrono::milliseconds pace, std::chrono::milliseconds limit) {
    using Steady = std::chrono::steady_clock;
    std::string answer;
    if (!Send(head))
        return answer;
    const auto end = Steady::now() + limit;
    auto nextByte = Steady::now() + pace;
    std::size_t sent = 0;
    char buffer[65536];
    while (Steady::now() < end) {
        // Reading waits until the next byte is due: the pace is the client's, the answer is
        // taken the moment it comes.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(nextByte, end) - Steady::now());
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(wait.count(), 0))) > 0) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return answer;
            answer.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (Steady::now() >= nextByte && sent < body.size()) {
            if (::send(fd_, body.data() + sent, 1, MSG_NOSIGNAL) != 1)
                return answer + ReadAll(std::chrono::seconds(2));
            ++sent;
            nextByte += pace;
        }
    }
    return answer;
}

std::string RawConnection::SendWhileReading(std::string_view head, std::string_view body,
                                            std::uint64_t bodyBytes, std::uint64_t* sent) {
    std::string answer;
    std::string pending(head);
    std::uint64_t bodySent = 0;
    std::uint64_t total = 0;
    bool writing = true;
    char buffer[65536];
    for (;;) {
        if (writing && pending.empty() && bodySent < bodyBytes) {
            const auto size = std::min<std::uint64_t>(body.size(), bodyBytes - bodySent);
            pending.assign(body.substr(0, size));
            bodySent += size;
        }
        if (pending.empty())
            writing = false;
        pollfd p{fd_, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 10000) <= 0)
            break;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
            const auto end = answer.find("\r\n\r\n");
            if (end != std::string::npos) {
                // Complete once the body its Content-Length names is in.
                const auto at = answer.find("Content-Length: ");
                const std::size_t length =
                    at == std::string::npos || at > end ? 0 : std::stoul(answer.substr(at + 16));
                if (answer.size() >= end + 4 + length)
                    break;
            }
        } else if (p.revents & (POLLERR | POLLHUP)) {
            break;
        }
        if (writing && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) {
                writing = false;
            } else if (n > 0) {
                pending.erase(0, static_cast<std::size_t>(n));
                total += static_cast<std::uint64_t>(n);
            }
        }
    }
    if (sent != nullptr)
        *sent = total;
    return answer;
}

int StatusOf(std::string_view answer) {
    if (answer.size() < 12 || answer.substr(0, 5) != "HTTP/")
        return 0;
    return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

bool HasHeader(std::string_view answer, std::string_view line) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    const std::string head = "\r\n" + lower(answer.substr(0, answer.find("\r\n\r\n"))) + "\r\n";
    return head.find("\r\n" + lower(line) + "\r\n") != std::string::npos;
}

std::uint64_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

PeakMemory::PeakMemory(pid_t pid) : pid_(pid) {
    peak_ = ResidentBytes(pid_);
    thread_ = std::thread([this] {
        while (!stop_) {
            peak_ = std::max<std::uint64_t>(peak_, ResidentBytes(pid_));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

PeakMemory::~PeakMemory() {
    stop_ = true;
    thread_.join();
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace attack
