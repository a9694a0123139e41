#pragma once
// A bare TCP client for talking to a stream server on loopback the way a player does, and
// reading back what it sends: response head, then chunks.

#include "support/Loopback.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct ParsedChunk {
    std::uint16_t type = 0;
    std::uint16_t length = 0;  // first length field
    std::uint32_t sequence = 0; // $H/$D only
    std::uint8_t flags = 0;     // $H/$D only
    std::uint16_t length2 = 0;  // $H/$D only
    std::string payload;
};

class MmshTestClient {
public:
    // Connects to 127.0.0.1:port, from `localAddress` when given. Throws on failure.
    explicit MmshTestClient(unsigned short port, const std::string& localAddress = {});
    ~MmshTestClient();
    MmshTestClient(const MmshTestClient&) = delete;
    MmshTestClient& operator=(const MmshTestClient&) = delete;

    void Send(const std::string& bytes);
    // Reads until the blank line; "" when the connection closed first.
    std::string ReadHead(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads one framed chunk; nothing when the connection closed or the time ran out.
    std::optional<ParsedChunk> ReadChunk(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads exactly `count` bytes; fewer when the connection closed or the time ran out.
    std::string ReadBytes(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server closed the connection within the time.
    bool WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server has closed the connection by now; does not wait.
    bool IsClosed();
    // Stops reading but keeps the connection open (a stalled player).
    void SetReceiveBuffer(int bytes);

private:
    enum class Received { Data, Closed, TimedOut };
    // Waits until `deadline` for bytes and appends them to the buffer.
    Received ReceiveSome(std::chrono::steady_clock::time_point deadline);
    bool Fill(std::size_t wanted, std::chrono::steady_clock::time_point deadline);
    int fd_ = -1;
    std::string buffer_;
};

// The request lines a player sends.
std::string DescribeRequest();
std::string PlayRequest();

} // namespace testsupport
