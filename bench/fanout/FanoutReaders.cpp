/*
 * Simulates many players on one thread. Each reader opens a non-blocking loopback socket from its
 * own source address, sends the play request once the connect completes, then appends what arrives
 * to its buffer and parses it. Parse drops the response head once, then walks length-prefixed
 * chunks and hands each data chunk's send time to Note, which tracks the stream clock against wall
 * time. RunReaders calls the window callback once, after the settle time, and returns results in
 * connection order.
 */
#include "FanoutReaders.h"

#include "media/AsfPacket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kPlayRequest =
    "GET / HTTP/1.0\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\n"
    "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n\r\n";

// Reads `size` bytes at `at` as a little-endian number, last byte first: bytes 34 12 with size 2
// give 0x1234.
std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

struct Reader {
    int fd = -1;
    bool sent = false;
    bool headDone = false;
    std::string buffer;
    ReaderResult result;
    std::optional<std::uint32_t> firstSend;
    std::chrono::steady_clock::time_point firstWall;
    double firstLag = 0;

    void Parse() {
        // Until the first blank line has arrived nothing is parsed; the head and its four-byte
        // terminator are then dropped once.
        if (!headDone) {
            const auto end = buffer.find("\r\n\r\n");
            if (end == std::string::npos)
                return;
            headDone = true;
            buffer.erase(0, end + 4);
        }
        std::size_t at = 0;
        while (buffer.size() - at >= 4) {
            const auto type = Le(buffer, at, 2);
            const auto length = Le(buffer, at + 2, 2);
            const bool control = type == 0x4524 || type == 0x4324;
            // A chunk is a four-byte frame (type, then length) plus length bytes; one not fully
            // received stays at the front of buffer for the next call.
            const std::size_t total = 4 + length;
            if (buffer.size() - at < total)
                break;
            if (type == 0x4824) {
                result.gotHeader = true;
            } else if (type == 0x4424 && length >= 8) {
                ++result.dataChunks;
                // The payload starts 12 bytes into the chunk, past the frame and the first 8 bytes
                // that length counts, so lengths under 8 are not read as data.
                Note(platform::media::PacketSendTime(std::string_view(buffer).substr(at + 12, length - 8)));
            } else if (!control) {
                // Any other type stops the walk, and its bytes stay buffered.
                break;
            }
            at += total;
        }
        buffer.erase(0, at);
    }

    void Note(std::optional<std::uint32_t> send) {
        if (!send)
            return;
        const auto now = std::chrono::steady_clock::now();
        // The first send time and its arrival become the baseline for all later packets.
        if (!firstSend) {
            firstSend = send;
            firstWall = now;
            return;
        }
        // Send times are in milliseconds: a packet stamped 3000 ms after the first and arriving
        // 3.5 s after it gives 3.0 stream seconds and a lag growth of 0.5, kept if it is the
        // largest so far.
        const double stream = (*send - *firstSend) / 1000.0;
        const double wall = std::chrono::duration<double>(now - firstWall).count();
        result.streamSeconds = stream;
        if (wall - stream > result.worstLagGrowth)
            result.worstLagGrowth = wall - stream;
    }
};

// Players come from many homes: each from one of 100 loopback addresses.
int ConnectNonBlocking(unsigned short port, int index) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    const auto from = "127.0.1." + std::to_string(1 + index % 100);
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    // The connect finishes in the background; poll reporting the socket writable tells RunReaders
    // it is done.
    return fd;
}

} // namespace

std::vector<ReaderResult> RunReaders(unsigned short port, int players, std::chrono::milliseconds settle,
                                     std::chrono::milliseconds window, const std::function<void()>& atWindowStart) {
    std::vector<Reader> readers(static_cast<std::size_t>(players));
    for (std::size_t i = 0; i < readers.size(); ++i)
        readers[i].fd = ConnectNonBlocking(port, static_cast<int>(i));
    std::vector<pollfd> watched(readers.size());
    const auto windowStart = std::chrono::steady_clock::now() + settle;
    const auto deadline = windowStart + window;
    bool started = !atWindowStart;
    char chunk[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        if (!started && std::chrono::steady_clock::now() >= windowStart) {
            atWindowStart();
            started = true;
        }
        for (std::size_t i = 0; i < readers.size(); ++i)
            watched[i] = {readers[i].fd, static_cast<short>(readers[i].sent ? POLLIN : POLLOUT), 0};
        ::poll(watched.data(), watched.size(), 100);
        for (std::size_t i = 0; i < readers.size(); ++i) {
            auto& reader = readers[i];
            if (reader.fd < 0)
                continue;
            if (!reader.sent && (watched[i].revents & POLLOUT)) {
                reader.result.connected = true;
                ::send(reader.fd, kPlayRequest.data(), kPlayRequest.size(), MSG_NOSIGNAL);
                reader.sent = true;
            } else if (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const auto got = ::recv(reader.fd, chunk, sizeof chunk, 0);
                // A peer close (0) or an error ends that reader; its result so far is still
                // returned.
                if (got <= 0) {
                    ::close(reader.fd);
                    reader.fd = -1;
                    continue;
                }
                reader.buffer.append(chunk, static_cast<std::size_t>(got));
                reader.Parse();
            }
        }
    }
    std::vector<ReaderResult> results;
    for (auto& reader : readers) {
        if (reader.fd >= 0)
            ::close(reader.fd);
        results.push_back(reader.result);
    }
    return results;
}

bool KeptRealTime(const ReaderResult& result, std::chrono::milliseconds window) {
    const double seconds = std::chrono::duration<double>(window).count();
    // The first packet's arrival starts the reader's clock; allow for the connect.
    return result.gotHeader && result.streamSeconds >= 0.9 * (seconds - 1.5) && result.worstLagGrowth <= 2.0;
}
