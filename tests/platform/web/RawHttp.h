#pragma once
// A client connection that sends bytes exactly as written and reads answers as they come on
// the wire, for tests of how the listener frames requests and answers: pipelining, interim
// answers, bodies of known length, and when the server ends the connection.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// One answer as received.
struct RawAnswer {
    int status = 0;
    std::string head;  // the status line and header lines, with the blank line
    std::string body;
    // The first value of header `name` (in any case); "" when there is none.
    std::string Header(std::string_view name) const;
};

class RawConnection {
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kPatience{10000};

    // Connects to 127.0.0.1:`port` from the loopback address `from`; a `receiveBuffer` size
    // (bytes) makes a slow reader, whose answers wait in the server's buffers.
    explicit RawConnection(int port, const std::string& from = "127.0.0.1", int receiveBuffer = 0);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const noexcept { return fd_ >= 0; }
    // Speaks TLS from now on, the handshake made at once (the server's certificate is not
    // checked); false when it fails.
    bool StartTls();
    // Writes all of `bytes`; false when the connection fails first.
    bool Send(std::string_view bytes);
    // The next answer: its head, then as many body bytes as its Content-Length says (none for a
    // HEAD request, `bodiless`, or for 1xx, 204 and 304). Nothing when the connection ends or
    // time runs out before it is whole.
    std::optional<RawAnswer> Read(bool bodiless = false, Duration patience = kPatience);
    // Waits for more bytes (kept for Read): false when none came within `patience`.
    bool Receive(Duration patience = kPatience);
    // Whether the server ends the connection within `patience` (its end or a reset), having
    // sent nothing more than what is left in `extra`.
    bool EndsWithin(Duration patience, std::string* extra = nullptr);
    // Whether the server has ended the connection by now, without waiting.
    bool EndedByNow();
    // Whether the server's end was a reset (which may have thrown away what it sent last).
    bool EndedByReset() const noexcept { return reset_; }
    // Ends the connection with a reset instead of an orderly end.
    void Reset();
    void Close();
    // Bytes received and not yet taken by Read.
    const std::string& Pending() const noexcept { return buffer_; }

private:
    // Reads what has come within `patience`: false when nothing came (time out or the end).
    bool Fill(std::chrono::steady_clock::time_point deadline);

    class Tls;

    // Reads into `into`: bytes read, 0 at the server's end, -1 at a reset or failure.
    long ReadSocket(char* into, std::size_t size);

    int fd_ = -1;
    std::unique_ptr<Tls> tls_;
    bool ended_ = false;
    bool reset_ = false;
    std::string buffer_;
};

// A request head of `method` for `target` with Host and the given extra lines ("Name: value\r\n"
// each), its blank line included.
std::string RawRequestHead(std::string_view method, std::string_view target, std::string_view extra = "",
                        std::string_view version = "HTTP/1.1");

// Waits until `done` holds, looking again every few milliseconds, at most `patience`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(10));

} // namespace demo
