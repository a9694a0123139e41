// The listener's connections at their edges, on the real server over 127.0.0.1: downloads cut
// off at random points by many clients at once (the server as its own process, which must
// live on with its descriptors back where they were), starts while a client keeps connecting,
// a request whose end comes with it, clients that never read their answers, and what comes on
// the wrong port or in a TLS version the server does not speak.

#include "DemoServer.h"
#include "RawHttp.h"

#include "web/ListenerLimits.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace demo {
namespace {

using namespace std::chrono_literals;

// The demo server as a child process: its port and program folder, ended with the test.
class ServerProcess {
public:
    ServerProcess() {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close_range(3, ~0U, 0);
            ::execl(DEMO_SERVER_BINARY, DEMO_SERVER_BINARY, nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        FILE* lines = ::fdopen(output[0], "r");
        char line[4096];
        for (int i = 0; i < 2 && std::fgets(line, sizeof line, lines) != nullptr; ++i) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            if (text.rfind("port ", 0) == 0)
                port_ = std::stoi(text.substr(5));
            else if (text.rfind("folder ", 0) == 0)
                folder_ = text.substr(7);
        }
        std::fclose(lines);
    }
    ~ServerProcess() {
        if (stdin_ >= 0)
            ::close(stdin_);  // the server's cue to end
        if (pid_ > 0 && Alive()) {
            if (!WaitUntil([this] { return !Alive(); }, 10s))
                ::kill(pid_, SIGKILL);
        }
        if (pid_ > 0 && !reaped_)
            ::waitpid(pid_, &status_, 0);
    }

    int Port() const noexcept { return port_; }
    const std::string& Folder() const noexcept { return folder_; }
    bool Alive() {
        if (reaped_)
            return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_)
            reaped_ = true;
        return !reaped_;
    }
    // How the process ended, for a failure's message.
    std::string Ending() const {
        if (!reaped_)
            return "running";
        if (WIFSIGNALED(status_))
            return "killed by signal " + std::to_string(WTERMSIG(status_));
        return "exit status " + std::to_string(WEXITSTATUS(status_));
    }
    int OpenDescriptors() const {
        int count = 0;
        DIR* folder = ::opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str());
        if (folder == nullptr)
            return -1;
        while (const dirent* entry = ::readdir(folder))
            count += entry->d_name[0] != '.';
        ::closedir(folder);
        return count;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    std::string folder_;
    bool reaped_ = false;
    int status_ = 0;
};

// A plain socket connected to 127.0.0.1:`port` from the loopback address `from`, or -1.
int Connect(int port, const char* from = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (fd >= 0)
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Requests `target` and reads `cut` bytes of the answer (fewer if it ends first), then goes:
// with unread bytes left, the close is a reset the server meets in the middle of its writes.
void DownloadAndAbort(int port, const std::string& target, std::size_t cut, bool reset) {
    const int fd = Connect(port);
    if (fd < 0)
        return;
    const std::string request = RawRequestHead("GET", target);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char bytes[64 * 1024];
        std::size_t got = 0;
        while (got < cut) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(fd, bytes, std::min(sizeof bytes, cut - got), 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    if (reset) {
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(fd);
}

TEST(ConnectionEdges, DownloadsAbortedAtRandomPointsByManyClientsLeaveTheServerAsItWas) {
    ServerProcess server;
    ASSERT_GT(server.Port(), 0);
    ASSERT_FALSE(server.Folder().empty());
    constexpr std::size_t kFileBytes = 8 * 1024 * 1024;
    {
        std::ofstream file(server.Folder() + "/Files/big.bin", std::ios::binary);
        const std::string block(64 * 1024, 'b');
        for (std::size_t written = 0; written < kFileBytes; written += block.size())
            file << block;
    }
    // One whole download first: whatever the server keeps open for good is open by now, and
    // the download's own connection is gone once the count holds still.
    DownloadAndAbort(server.Port(), "/files/big.bin", kFileBytes + 4096, false);
    int before = -1;
    ASSERT_TRUE(WaitUntil([&] {
        const int now = server.OpenDescriptors();
        std::this_thread::sleep_for(200ms);
        before = server.OpenDescriptors();
        return now == before;
    }));
    ASSERT_GT(before, 0);

    constexpr int kClients = 8;
    constexpr int kDownloadsEach = 25;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&server, c] {
            std::mt19937 random(static_cast<unsigned>(c) * 7919u + 1);
            std::uniform_int_distribution<std::size_t> cut(0, kFileBytes / 2);
            for (int i = 0; i < kDownloadsEach; ++i)
                DownloadAndAbort(server.Port(), "/files/big.bin", cut(random), i % 2 == 1);
        });
    for (auto& client : clients)
        client.join();

    ASSERT_TRUE(server.Alive()) << server.Ending();
    EXPECT_TRUE(WaitUntil([&] { return server.OpenDescriptors() == before; }, 15s))
        << server.OpenDescriptors() << " descriptors open, " << before << " before";
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
}

TEST(ConnectionEdges, StartsWhileAClientConnectsAsFastAsItCanAllServe) {
    // The servers run in this process, which ignores a write to a gone peer as a program does.
    std::signal(SIGPIPE, SIG_IGN);
    int port = 0;
    {
        DemoServer probe;  // a port known to be free a moment ago
        port = probe.Port();
    }
    std::atomic<bool> done{false};
    std::thread client([&] {
        // From an address of its own: its many connections leave the test's own a place.
        while (!done) {
            const int fd = Connect(port, "127.0.0.2");
            if (fd < 0)
                continue;
            const std::string request = RawRequestHead("GET", "/files/help.htm");
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    });
    DemoController controller;
    FakeClock clock;
    testsupport::TempFolder folder;
    WriteDemoFiles(folder);
    platform::web::WebServerSettings settings;
    settings.folders = {folder / "Files", folder / "Templates"};
    settings.host = "127.0.0.1";
    settings.listener.workers = 2;
    settings.listener.ioThreads = 8;  // more loops, more room for a connection to come between
    int served = 0;
    for (int start = 0; start < 50; ++start) {
        platform::web::WebServer server(controller, settings, &clock);
        ASSERT_EQ(server.StartHttp(port), port);
        served += RawGet(port, "/files/help.htm").status == 200;
        server.Stop();
    }
    done = true;
    client.join();
    EXPECT_EQ(served, 50);
}

TEST(ConnectionEdges, ARequestWhoseEndComesWithItIsClosedRightAfterItsAnswer) {
    DemoServer server;
    for (int round = 0; round < 5; ++round) {
        RawConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(RawRequestHead("GET", "/files/help.htm")));
        connection.EndSending();
        const auto answer = connection.Read();
        ASSERT_TRUE(answer && answer->status == 200);
        // Well before the head's deadline, which would otherwise end it.
        EXPECT_TRUE(connection.EndsWithin(2s)) << "round " << round;
    }
}

// The bytes the server holds for the connection from client port `clientPort` to `serverPort`,
// written and not yet taken by the client (the kernel's send queue of that socket).
long ServerSendQueue(int serverPort, int clientPort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const int localPort = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
        const int remotePort = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
        if (localPort == serverPort && remotePort == clientPort)
            return std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return -1;
}

TEST(ConnectionEdges, ClientsThatNeverReadTheirAnswersHoldNoMoreThanTheBound) {
    DemoServer server;
    server.Folder().Write("Files/page.txt", std::string(2000, 'p'));
    // Each pipelines far more answers than the bound and reads none of them.
    constexpr int kClients = 4;
    constexpr int kRequests = 4000;  // about 8 MB of answers each
    std::string requests;
    for (int i = 0; i < kRequests; ++i)
        requests += RawRequestHead("GET", "/files/page.txt");
    std::vector<std::unique_ptr<RawConnection>> clients;
    std::vector<std::thread> senders;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.1", 4096));
        ASSERT_TRUE(clients.back()->Connected());
    }
    for (auto& client : clients)
        senders.emplace_back([&requests, connection = client.get()] { connection->Send(requests); });
    // The queues stop growing once the server stops writing.
    auto total = [&] {
        long sum = 0;
        for (auto& client : clients)
            sum += std::max(0L, ServerSendQueue(server.Port(), client->LocalPort()));
        return sum;
    };
    long last = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::this_thread::sleep_for(300ms);
            const long now = total();
            const bool settled = now > 0 && now == last;
            last = now;
            return settled;
        },
        20s));
    // The kernel may take one more write past the bound.
    const long bound = platform::web::kMaxUnsentAnswerBytes + 64 * 1024;
    for (auto& client : clients) {
        const long held = ServerSendQueue(server.Port(), client->LocalPort());
        EXPECT_GT(held, 0);
        EXPECT_LE(held, bound);
    }
    // Another client is served meanwhile.
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
    for (auto& client : clients)
        client->Reset();
    for (auto& sender : senders)
        sender.join();
}

// The wrong protocol on a port, or a TLS version the server does not speak.
class ConnectionEdgesTls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeCertificate(server.Folder(), "pass"));
        httpsPort = server.Server().StartHttps(0, {server.Folder() / "cert.pem", server.Folder() / "key.pem", {}, "pass"});
    }
    DemoServer server;
    int httpsPort = 0;
};

// A ClientHello of `version` (0x0301 for TLS 1.0, 0x0302 for 1.1) offering common suites.
std::string ClientHello(unsigned version) {
    std::string body;
    body += static_cast<char>(version >> 8);
    body += static_cast<char>(version & 0xff);
    body += std::string(32, '\x42');  // random
    body += '\0';                     // no session id
    const unsigned char suites[] = {0xc0, 0x2f, 0xc0, 0x13, 0x00, 0x2f, 0x00, 0x35};
    body += '\0';
    body += static_cast<char>(sizeof suites);
    body.append(reinterpret_cast<const char*>(suites), sizeof suites);
    body += '\x01';
    body += '\0';  // null compression only
    std::string handshake = "\x01";
    handshake += '\0';
    handshake += static_cast<char>(body.size() >> 8);
    handshake += static_cast<char>(body.size() & 0xff);
    handshake += body;
    std::string record = "\x16\x03\x01";
    record += static_cast<char>(handshake.size() >> 8);
    record += static_cast<char>(handshake.size() & 0xff);
    return record + handshake;
}

TEST_F(ConnectionEdgesTls, OldTlsVersionsAreRefusedWithAProtocolVersionAlert) {
    for (const unsigned version : {0x0301u, 0x0302u}) {
        RawConnection connection(httpsPort);
        ASSERT_TRUE(connection.Send(ClientHello(version)));
        std::string reply;
        EXPECT_TRUE(connection.EndsWithin(5s, &reply)) << std::hex << version;
        // An alert record: fatal (2), protocol_version (70).
        ASSERT_GE(reply.size(), 7u) << std::hex << version;
        EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0x15) << std::hex << version;
        EXPECT_EQ(static_cast<unsigned char>(reply[5]), 2) << std::hex << version;
        EXPECT_EQ(static_cast<unsigned char>(reply[6]), 70) << std::hex << version;
    }
}

TEST_F(ConnectionEdgesTls, APlainRequestOnTheHttpsPortIsAnswered400AndEnded) {
    RawConnection connection(httpsPort);
    ASSERT_TRUE(connection.Send(RawRequestHead("GET", "/")));
    const auto answer = connection.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << answer->head;
    EXPECT_TRUE(connection.EndsWithin(5s));
}

TEST_F(ConnectionEdgesTls, AClientHelloOnThePlainPortIsAnswered400AtOnce) {
    RawConnection connection(server.Port());
    ASSERT_TRUE(connection.Send(ClientHello(0x0303)));
    // At once: well before the head's deadline.
    const auto answer = connection.Read(false, 2s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << answer->head;
    EXPECT_TRUE(connection.EndsWithin(5s));
}

TEST_F(ConnectionEdgesTls, ALargeAnswerThatEndsItsConnectionEndsWithTheCloseNotice) {
    std::string large(3 * 1024 * 1024, 'z');
    server.Folder().Write("Files/big.bin", large);
    // A slow reader: the end waits for room behind the answer.
    RawConnection connection(httpsPort, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(connection.StartTls());
    ASSERT_TRUE(connection.Send(RawRequestHead("GET", "/files/big.bin", "Connection: close\r\n")));
    const auto answer = connection.Read();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->body == large);
    EXPECT_TRUE(connection.EndsWithin(5s));
    EXPECT_TRUE(connection.EndedWithCloseNotice());
}

} // namespace
} // namespace demo
