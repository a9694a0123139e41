#include "MmshTestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

sockaddr_in Loopback(unsigned short port, const std::string& address = "127.0.0.1") {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    return where;
}

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

MmshTestClient::MmshTestClient(unsigned short port, const std::string& localAddress) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!localAddress.empty()) {
        auto local = Loopback(0, localAddress);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("bind to " + localAddress + " failed");
    }
    auto where = Loopback(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        ::close(fd_);
        throw std::runtime_error(std::string("connect failed: ") + std::strerror(errno));
    }
}

MmshTestClient::~MmshTestClient() { ::close(fd_); }

void MmshTestClient::Send(const std::string& bytes) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void MmshTestClient::SetReceiveBuffer(int bytes) {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

MmshTestClient::Received MmshTestClient::ReceiveSome(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return Received::TimedOut;
    pollfd watched{fd_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0)
        return Received::TimedOut;
    char chunk[65536];
    const auto got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0)
        return Received::Closed;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return Received::Data;
}

bool MmshTestClient::Fill(std::size_t wanted, std::chrono::steady_clock::time_point deadline) {
    while (buffer_.size() < wanted) {
        if (ReceiveSome(deadline) != Received::Data)
            return false;
    }
    return true;
}

std::string MmshTestClient::ReadHead(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto end = buffer_.find("\r\n\r\n");
        if (end != std::string::npos) {
            auto head = buffer_.substr(0, end + 4);
            buffer_.erase(0, end + 4);
            return head;
        }
        if (!Fill(buffer_.size() + 1, deadline))
            return {};
    }
}

std::string MmshTestClient::ReadBytes(std::size_t count, std::chrono::milliseconds timeout) {
    Fill(count, std::chrono::steady_clock::now() + timeout);
    auto bytes = buffer_.substr(0, count);
    buffer_.erase(0, bytes.size());
    return bytes;
}

std::optional<ParsedChunk> MmshTestClient::ReadChunk(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!Fill(4, deadline))
        return std::nullopt;
    ParsedChunk chunk;
    chunk.type = U16(buffer_, 0);
    chunk.length = U16(buffer_, 2);
    const bool control = chunk.type == 0x4524 || chunk.type == 0x4324;
    const std::size_t total = control ? 4 + chunk.length : 4 + chunk.length;
    if (!Fill(total, deadline))
        return std::nullopt;
    chunk.sequence = static_cast<std::uint32_t>(U16(buffer_, 4)) |
                     static_cast<std::uint32_t>(U16(buffer_, 6)) << 16;
    if (!control) {
        chunk.flags = static_cast<std::uint8_t>(buffer_[9]);
        chunk.length2 = U16(buffer_, 10);
        chunk.payload = buffer_.substr(12, total - 12);
    }
    buffer_.erase(0, total);
    return chunk;
}

bool MmshTestClient::WaitForClose(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        switch (ReceiveSome(deadline)) {
        case Received::Data: continue;
        case Received::Closed: return true;
        case Received::TimedOut: return false;
        }
    }
}

bool MmshTestClient::IsClosed() {
    for (;;) {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, 0) <= 0)
            return false;
        char chunk[65536];
        const auto got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return true;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string DescribeRequest() {
    return "GET / HTTP/1.0\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\n"
           "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,max-duration=0\r\n"
           "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";
}

std::string PlayRequest() {
    return "GET / HTTP/1.0\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\n"
           "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
           "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
           "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n\r\n";
}

} // namespace testsupport
