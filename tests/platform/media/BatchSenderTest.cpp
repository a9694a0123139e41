#include "media/BatchSender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

using platform::media::BatchSender;
using platform::media::OutgoingMessage;

namespace {

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    void Close() { Socket().operator=(std::move(*this)); }

private:
    int fd_;
};

// Connected loopback TCP pairs: the near ends non-blocking (as the stream server's), with the
// given send buffer, the far ends with the given receive buffer.
struct Pairs {
    Socket listener;
    std::vector<Socket> near;
    std::vector<Socket> far;

    Pairs(int count, int sendBuffer = 0, int receiveBuffer = 0) : listener(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof where;
        if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&where), size) != 0 ||
            ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&where), &size) != 0 ||
            ::listen(listener.get(), 512) != 0)
            throw std::runtime_error("cannot listen on loopback");
        for (int i = 0; i < count; ++i) {
            Socket client(::socket(AF_INET, SOCK_STREAM, 0));
            if (receiveBuffer > 0)
                ::setsockopt(client.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            if (::connect(client.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
                throw std::runtime_error("cannot connect on loopback");
            Socket accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK));
            if (sendBuffer > 0)
                ::setsockopt(accepted.get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            near.push_back(std::move(accepted));
            far.push_back(std::move(client));
        }
    }
};

std::string ReadExactly(int fd, std::size_t size) {
    std::string got(size, '\0');
    std::size_t at = 0;
    while (at < size) {
        const auto read = ::recv(fd, got.data() + at, size - at, 0);
        if (read <= 0)
            break;
        at += static_cast<std::size_t>(read);
    }
    got.resize(at);
    return got;
}

// Whether this kernel (and whatever sandbox the tests run in) lets a process set up a
// submission ring, asked directly rather than through the code under test.
bool KernelAllowsRing() {
    io_uring_params params{};
    const Socket ring(static_cast<int>(::syscall(__NR_io_uring_setup, 8, &params)));
    return ring.get() >= 0;
}

class BatchSenderWays : public testing::TestWithParam<BatchSender::Way> {
protected:
    // After a round: the ring was used wherever the kernel allows it, and kept (a round the
    // ring could not carry would have dropped it for good).
    void ExpectTheWayAskedFor(const BatchSender& sender) {
        if (GetParam() == BatchSender::Way::OneCallEach)
            EXPECT_FALSE(sender.Batched());
        else
            EXPECT_EQ(sender.Batched(), KernelAllowsRing()) << "the ring was not used where the kernel allows it";
    }
};

// More sockets than one kernel call takes, each with its own two-slice message.
TEST_P(BatchSenderWays, EverySocketGetsItsOwnBytesWhole) {
    constexpr int kSockets = 300;
    Pairs pairs(kSockets);
    std::vector<std::string> heads;
    const std::string body(3200, 'b');
    for (int i = 0; i < kSockets; ++i)
        heads.push_back("head " + std::to_string(i) + ";");
    std::vector<std::vector<iovec>> slices;
    std::vector<OutgoingMessage> messages;
    for (int i = 0; i < kSockets; ++i)
        slices.push_back({{heads[i].data(), heads[i].size()}, {const_cast<char*>(body.data()), body.size()}});
    for (int i = 0; i < kSockets; ++i)
        messages.push_back({pairs.near[i].get(), slices[i], 0});

    BatchSender sender(GetParam());
    sender.SendAll(messages);
    ExpectTheWayAskedFor(sender);

    for (int i = 0; i < kSockets; ++i) {
        const auto whole = heads[i].size() + body.size();
        ASSERT_EQ(messages[i].result, static_cast<ssize_t>(whole)) << "socket " << i;
        EXPECT_EQ(ReadExactly(pairs.far[i].get(), whole), heads[i] + body) << "socket " << i;
    }
}

// A player that stopped reading: its socket takes part of a send and then nothing, at once,
// while the others in the same round take everything.
TEST_P(BatchSenderWays, AFullSocketTakesWhatItCanWithoutWaiting) {
    Pairs pairs(2, 4096, 4096);
    const std::string chunk(64 * 1024, 'x');
    const std::string small = "hello";
    BatchSender sender(GetParam());
    ssize_t stuck = 1;
    for (int round = 0; round < 64 && stuck > 0; ++round) {
        const iovec big{const_cast<char*>(chunk.data()), chunk.size()};
        const iovec little{const_cast<char*>(small.data()), small.size()};
        std::vector<OutgoingMessage> messages{{pairs.near[0].get(), std::span(&big, 1), 0},
                                              {pairs.near[1].get(), std::span(&little, 1), 0}};
        sender.SendAll(messages);
        stuck = messages[0].result;
        ASSERT_TRUE(stuck == -EAGAIN || (stuck > 0 && stuck <= static_cast<ssize_t>(chunk.size()))) << stuck;
        ASSERT_EQ(messages[1].result, static_cast<ssize_t>(small.size()));
        ASSERT_EQ(ReadExactly(pairs.far[1].get(), small.size()), small);
    }
    EXPECT_EQ(stuck, -EAGAIN);
    ExpectTheWayAskedFor(sender);
}

// A player that left: the send fails with the system's error, and no signal ends the process.
TEST_P(BatchSenderWays, APeerThatLeftFailsItsSendOnly) {
    Pairs pairs(2);
    pairs.far[0].Close();
    const std::string bytes(3200, 'z');
    const iovec slice{const_cast<char*>(bytes.data()), bytes.size()};
    BatchSender sender(GetParam());
    ssize_t failed = 0;
    for (int round = 0; round < 50 && failed >= 0; ++round) {
        std::vector<OutgoingMessage> messages{{pairs.near[0].get(), std::span(&slice, 1), 0},
                                              {pairs.near[1].get(), std::span(&slice, 1), 0}};
        sender.SendAll(messages);
        failed = messages[0].result;
        ASSERT_EQ(messages[1].result, static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(ReadExactly(pairs.far[1].get(), bytes.size()), bytes);
    }
    EXPECT_TRUE(failed == -EPIPE || failed == -ECONNRESET) << failed;
    ExpectTheWayAskedFor(sender);
}

INSTANTIATE_TEST_SUITE_P(Ways, BatchSenderWays,
                         testing::Values(BatchSender::Way::RingWhereAllowed, BatchSender::Way::OneCallEach),
                         [](const testing::TestParamInfo<BatchSender::Way>& info) {
                             return std::string(info.param == BatchSender::Way::OneCallEach ? "OneCallEach"
                                                                                           : "RingWhereAllowed");
                         });

} // namespace
