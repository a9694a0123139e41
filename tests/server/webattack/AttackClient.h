#pragma once
// What an attacking client needs: raw connections from any loopback address (so that many
// "clients" can be played from one machine), requests sent byte for byte, and the server's
// resident memory watched while it is attacked.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <sys/types.h>

namespace attack {

// A TCP connection to 127.0.0.1:`port` from the loopback address `from`.
class RawConnection {
public:
    RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const noexcept { return fd_ >= 0; }
    // Sends all of `bytes`; false when the peer refused them.
    bool Send(std::string_view bytes);
    // Reads until the peer closes or `timeout` passes.
    std::string ReadAll(std::chrono::milliseconds timeout);
    // Reads until the peer closes or nothing arrives for `quiet`; keeps only the head and
    // returns how many bytes followed it.
    std::uint64_t Drain(std::string& head, std::chrono::milliseconds quiet);
    // Has the peer closed (or reset) the connection? Waits up to `timeout` for it.
    bool PeerClosed(std::chrono::milliseconds timeout);
    // Sends `head`, then `body` repeatedly (up to `bodyBytes` in all) while reading the
    // answer; stops once the answer is complete or the connection ends. Returns the answer.
    std::string SendWhileReading(std::string_view head, std::string_view body,
                                 std::uint64_t bodyBytes, std::uint64_t* sent);
    // Sends `head`, then `body` one byte every `pace`, reading meanwhile; stops when the peer
    // closes the connection, or `limit` after the start. Returns what was read.
    std::string Trickle(std::string_view head, std::string_view body,
                        std::chrono::milliseconds pace, std::chrono::milliseconds limit);
    int Fd() const noexcept { return fd_; }

private:
    int fd_ = -1;
};

// The status code of an HTTP answer; 0 when there is none.
int StatusOf(std::string_view answer);
// Whether the answer's head carries `line` (e.g. "X-Frame-Options: SAMEORIGIN"), ignoring case.
bool HasHeader(std::string_view answer, std::string_view line);

// Resident memory of `pid` in bytes.
std::uint64_t ResidentBytes(pid_t pid);

// Samples a process's resident memory every few milliseconds while it lives.
class PeakMemory {
public:
    explicit PeakMemory(pid_t pid);
    ~PeakMemory();
    std::uint64_t Peak() const noexcept { return peak_; }

private:
    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> peak_{0};
    std::thread thread_;
};

// Raises this process's open-file limit to its hard limit (the attacks hold many sockets).
void RaiseOpenFileLimit();

} // namespace attack
