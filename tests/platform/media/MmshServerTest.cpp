#include "media/MmshServer.h"
#include "media/MmshSocket.h"

#include "MmshTestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <sys/resource.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::media;
using namespace std::chrono_literals;
using testsupport::DescribeRequest;
using testsupport::FreeLoopbackPort;
using testsupport::MmshTestClient;
using testsupport::PlayRequest;

namespace {

const std::string kHeader = std::string(80, 'H') + std::string(50, 'd');

std::string Packet(int number) { return std::string(100, static_cast<char>('a' + number % 26)); }

struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<MmshClientEvent, std::string>> events;
    void operator()(MmshClientEvent event, const std::string& address) {
        std::lock_guard lock(mutex);
        events.emplace_back(event, address);
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

class MmshServerTest : public testing::Test {
protected:
    void Start(std::uint32_t maxUsers = 5, std::chrono::milliseconds maxLag = 10s,
               MmshServer::AccessCheck access = nullptr) {
        StartWith([&](MmshServerOptions& options) {
            options.maxUsers = maxUsers;
            options.maxLag = maxLag;
        }, std::move(access));
    }

    template <typename Adjust>
    void StartWith(Adjust adjust, MmshServer::AccessCheck access = nullptr) {
        port = FreeLoopbackPort();
        MmshServerOptions options;
        options.port = port;
        options.maxUsers = 5;
        options.bindAddress = "127.0.0.1";
        adjust(options);
        server = std::make_unique<MmshServer>(options, std::move(access),
                                              [this](MmshClientEvent e, const std::string& a) { recorder(e, a); });
    }

    // Asks for the stream and reads the answer up to the header; the server then counts
    // `clients` players.
    void Join(MmshTestClient& client, int clients = 1) {
        client.Send(PlayRequest());
        ASSERT_NE(client.ReadHead().find("200 OK"), std::string::npos);
        ASSERT_TRUE(client.ReadChunk());
        ASSERT_TRUE(Eventually([&] { return server->ClientCount() == clients; }));
    }

    // Waits until the loop has seen what was handed in (the loop is asynchronous).
    template <typename Condition>
    static bool Eventually(Condition condition) {
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    unsigned short port = 0;
    Recorder recorder;
    std::unique_ptr<MmshServer> server;
};

} // namespace

TEST_F(MmshServerTest, DescribeGetsHeaderChunkWithBroadcastPragma) {
    Start();
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    client.Send(DescribeRequest());
    const auto head = client.ReadHead();
    EXPECT_EQ(head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Type: application/vnd.ms.wms-hdr.asfv1\r\n"), std::string::npos);
    EXPECT_NE(head.find("Pragma: no-cache\r\n"), std::string::npos);
    EXPECT_NE(head.find("Pragma: features=\"broadcast\"\r\n"), std::string::npos);
    // A player reads exactly the header chunk and does not wait for the connection to close.
    EXPECT_NE(head.find("Connection: Keep-Alive\r\n"), std::string::npos);
    const auto chunk = client.ReadChunk();
    ASSERT_TRUE(chunk);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(chunk->payload.size() + 12) + "\r\n"), std::string::npos)
        << head;
    EXPECT_EQ(chunk->type, 0x4824);
    EXPECT_EQ(chunk->length, chunk->payload.size() + 8);
    EXPECT_EQ(chunk->length2, chunk->payload.size() + 8);
    EXPECT_EQ(chunk->flags, 0x0C);
    EXPECT_EQ(chunk->payload, kHeader); // a header that is not ASF is sent as it is
    // The kept connection takes the next request.
    client.Send(DescribeRequest());
    EXPECT_NE(client.ReadHead().find("200 OK"), std::string::npos);
    EXPECT_EQ(client.ReadChunk()->payload, kHeader);
    EXPECT_EQ(recorder.Count(), 0u); // a describe takes no client place
}

TEST_F(MmshServerTest, PlayerWaitsForFirstHeaderThenGetsPacketsInOrder) {
    Start();
    MmshTestClient client(port);
    client.Send(PlayRequest());
    ASSERT_TRUE(Eventually([&] { return server->ClientCount() == 1; }));
    server->SetHeader(kHeader);
    const auto head = client.ReadHead();
    EXPECT_NE(head.find("Content-Type: application/x-mms-framed\r\n"), std::string::npos) << head;
    const auto header = client.ReadChunk();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, 0x4824);
    EXPECT_EQ(header->sequence, 0u);
    for (int i = 0; i < 3; ++i)
        server->PushPacket(Packet(i), true);
    for (int i = 0; i < 3; ++i) {
        const auto data = client.ReadChunk();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->type, 0x4424);
        EXPECT_EQ(data->flags, 0);
        EXPECT_EQ(data->sequence, static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(data->payload, Packet(i));
    }
    server->EndStream();
    const auto end = client.ReadChunk();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->type, 0x4524);
    EXPECT_EQ(end->length, 4);
    EXPECT_TRUE(client.WaitForClose());
    ASSERT_TRUE(Eventually([&] { return server->ClientCount() == 0; }));
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.events[0].first, MmshClientEvent::Connected);
    EXPECT_EQ(recorder.events[0].second, "127.0.0.1");
    EXPECT_EQ(recorder.events[1].first, MmshClientEvent::Disconnected);
}

TEST_F(MmshServerTest, NewPlayerStartsAtLatestKeyFrame) {
    Start();
    server->SetHeader(kHeader);
    server->PushPacket(Packet(0), true);
    server->PushPacket(Packet(1), false);
    server->PushPacket(Packet(2), true);
    server->PushPacket(Packet(3), false);
    MmshTestClient client(port);
    client.Send(PlayRequest());
    client.ReadHead();
    ASSERT_TRUE(client.ReadChunk());
    const auto first = client.ReadChunk();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, Packet(2));
    EXPECT_EQ(first->sequence, 1u); // sequences count per connection
    EXPECT_EQ(client.ReadChunk()->payload, Packet(3));
}

TEST_F(MmshServerTest, ClientLimitRefusesPlayButNotDescribe) {
    Start(1);
    server->SetHeader(kHeader);
    MmshTestClient first(port);
    first.Send(PlayRequest());
    EXPECT_NE(first.ReadHead().find("200 OK"), std::string::npos);
    MmshTestClient second(port);
    second.Send(PlayRequest());
    EXPECT_EQ(second.ReadHead().rfind("HTTP/1.0 503", 0), 0u);
    EXPECT_TRUE(second.WaitForClose());
    MmshTestClient describe(port);
    describe.Send(DescribeRequest());
    EXPECT_NE(describe.ReadHead().find("200 OK"), std::string::npos);
    EXPECT_EQ(server->ClientCount(), 1);
}

// Players of a burst beyond the client limit, all from one address and all at once: each
// hears "busy" (503 with its status line), none meets a bare close.
TEST_F(MmshServerTest, EveryPlayerOverTheLimitOfABurstGetsBusy) {
    constexpr int kPlaces = 3;
    constexpr int kPlayers = 40;
    Start(kPlaces);
    server->SetHeader(kHeader);
    std::vector<std::unique_ptr<MmshTestClient>> players(kPlayers);
    std::vector<std::string> answers(kPlayers);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kPlayers)
                std::this_thread::yield();
            players[i] = std::make_unique<MmshTestClient>(port);
            players[i]->Send(PlayRequest());
            const auto head = players[i]->ReadHead(5s);
            answers[i] = head.substr(0, head.find("\r\n"));
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "HTTP/1.0 200 OK"), kPlaces);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "HTTP/1.0 503 Service Unavailable"), kPlayers - kPlaces)
        << "a player over the limit got no status line";
}

TEST_F(MmshServerTest, OtherClientsGetPlainAsf) {
    Start();
    server->SetHeader(kHeader);
    server->PushPacket(Packet(0), true);
    MmshTestClient client(port);
    client.Send("GET / HTTP/1.1\r\nUser-Agent: Lavf/59\r\nRange: bytes=500-\r\n\r\n");
    const auto head = client.ReadHead();
    EXPECT_EQ(head.rfind("HTTP/1.0 200 OK", 0), 0u); // Range is ignored
    EXPECT_NE(head.find("Content-Type: video/x-ms-asf\r\n"), std::string::npos);
    EXPECT_EQ(client.ReadBytes(kHeader.size() + 100), kHeader + Packet(0));
}

TEST_F(MmshServerTest, PostIsAnsweredNoContent) {
    Start();
    MmshTestClient client(port);
    client.Send("POST / HTTP/1.0\r\nUser-Agent: NSPlayer/7.10\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_EQ(client.ReadHead().rfind("HTTP/1.0 204", 0), 0u);
    EXPECT_TRUE(client.WaitForClose());
}

TEST_F(MmshServerTest, BinaryFirstBytesCloseTheConnection) {
    Start();
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    client.Send(std::string("\x01\x00\x00\x00\xce\xfa\x0b\xb0", 8));
    EXPECT_TRUE(client.WaitForClose(2s));
}

TEST_F(MmshServerTest, NewHeaderSendsChangeThenHeaderToPlayers) {
    Start();
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    client.Send(PlayRequest());
    client.ReadHead();
    ASSERT_TRUE(client.ReadChunk());
    server->PushPacket(Packet(0), true);
    const std::string second = std::string(90, 'N') + std::string(50, 'e');
    server->SetHeader(second);
    server->PushPacket(Packet(1), true);
    EXPECT_EQ(client.ReadChunk()->payload, Packet(0));
    const auto change = client.ReadChunk();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->type, 0x4324);
    const auto header = client.ReadChunk();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, 0x4824);
    EXPECT_EQ(header->payload, second);
    EXPECT_EQ(client.ReadChunk()->payload, Packet(1));
    EXPECT_EQ(server->ClientCount(), 1);
}

TEST_F(MmshServerTest, StalledPlayerIsDroppedWhileOthersKeepUp) {
    Start(5, 1s);
    server->SetHeader(kHeader);
    MmshTestClient stalled(port);
    stalled.SetReceiveBuffer(4096);
    stalled.Send(PlayRequest());
    MmshTestClient reader(port);
    reader.Send(PlayRequest());
    reader.ReadHead();
    ASSERT_TRUE(reader.ReadChunk());
    ASSERT_TRUE(Eventually([&] { return server->ClientCount() == 2; }));
    const std::string big(30000, 'x');
    for (int i = 0; i < 400; ++i) {
        server->PushPacket(big, true);
        const auto chunk = reader.ReadChunk();
        ASSERT_TRUE(chunk) << "the reading player stalled at packet " << i;
        ASSERT_EQ(chunk->sequence, static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_TRUE(Eventually([&] { return server->ClientCount() == 1; }));
}

// Every packet goes out once per player: each gets the same payloads, framed with its own
// sequence numbers, and the end of the stream.
TEST_F(MmshServerTest, ManyPlayersGetTheSamePacketsEachWithItsOwnSequence) {
    constexpr int kPlayers = 50;
    constexpr int kPackets = 20;
    Start(kPlayers);
    server->SetHeader(kHeader);
    std::vector<std::unique_ptr<MmshTestClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<MmshTestClient>(port, "127.0.0." + std::to_string(1 + i % 5)));
        players.back()->Send(PlayRequest());
    }
    for (auto& player : players) {
        ASSERT_NE(player->ReadHead().find("200 OK"), std::string::npos);
        const auto header = player->ReadChunk();
        ASSERT_TRUE(header);
        ASSERT_EQ(header->payload, kHeader);
    }
    ASSERT_TRUE(Eventually([&] { return server->ClientCount() == kPlayers; }));
    // Sizes around the few bytes a connection keeps of its own.
    std::vector<std::string> sent;
    for (int i = 0; i < kPackets; ++i) {
        sent.push_back(std::string(static_cast<std::size_t>(1 + i * 7), static_cast<char>('a' + i)));
        server->PushPacket(sent.back(), true);
    }
    server->EndStream();
    for (auto& player : players) {
        for (int i = 0; i < kPackets; ++i) {
            const auto chunk = player->ReadChunk();
            ASSERT_TRUE(chunk);
            EXPECT_EQ(chunk->type, 0x4424);
            EXPECT_EQ(chunk->sequence, static_cast<std::uint32_t>(i + 1));
            EXPECT_EQ(chunk->length, sent[static_cast<std::size_t>(i)].size() + 8);
            EXPECT_EQ(chunk->payload, sent[static_cast<std::size_t>(i)]);
        }
        const auto end = player->ReadChunk();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->type, 0x4524);
        EXPECT_TRUE(player->WaitForClose());
    }
}

// A player whose socket is full waits for room and then gets everything it was owed, in order.
TEST_F(MmshServerTest, PlayerThatStopsReadingForAWhileGetsEveryPacketAfterwards) {
    Start();
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    client.SetReceiveBuffer(64 * 1024); // a window that fills, yet moves the packets quickly once read
    ASSERT_NO_FATAL_FAILURE(Join(client));
    // Far more than the socket buffers hold, while the player reads nothing.
    const auto packet = [](int i) { return std::string(30000, static_cast<char>('A' + i % 26)); };
    constexpr int kPackets = 60;
    for (int i = 0; i < kPackets; ++i)
        server->PushPacket(packet(i), true);
    for (int i = 0; i < kPackets; ++i) {
        const auto chunk = client.ReadChunk();
        ASSERT_TRUE(chunk) << "packet " << i;
        ASSERT_EQ(chunk->sequence, static_cast<std::uint32_t>(i + 1));
        ASSERT_EQ(chunk->payload, packet(i));
    }
    EXPECT_EQ(server->ClientCount(), 1);
}

// Packets a player has long taken are not held against it: it plays on well past the lag limit.
TEST_F(MmshServerTest, PlayerThatKeepsUpIsKeptLongPastTheLagLimit) {
    Start(5, 300ms);
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    ASSERT_NO_FATAL_FAILURE(Join(client));
    const auto started = std::chrono::steady_clock::now();
    std::uint32_t sequence = 0;
    while (std::chrono::steady_clock::now() - started < 1500ms) {
        server->PushPacket(Packet(static_cast<int>(sequence)), true);
        const auto chunk = client.ReadChunk();
        ASSERT_TRUE(chunk) << "dropped after " << sequence << " packets";
        ASSERT_EQ(chunk->sequence, ++sequence);
        std::this_thread::sleep_for(20ms); // packets come at a player's pace, not in one burst
    }
    EXPECT_EQ(server->ClientCount(), 1);
}

TEST_F(MmshServerTest, RefusedAddressIsClosedAtAccept) {
    std::vector<std::string> asked;
    Start(5, 10s, [&](const std::string& address) {
        asked.push_back(address);
        return address != "127.0.0.2";
    });
    server->SetHeader(kHeader);
    MmshTestClient refused(port, "127.0.0.2");
    refused.Send(PlayRequest());
    EXPECT_TRUE(refused.WaitForClose(2s));
    MmshTestClient allowed(port, "127.0.0.1");
    allowed.Send(PlayRequest());
    EXPECT_NE(allowed.ReadHead().find("200 OK"), std::string::npos);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "127.0.0.2");
}

TEST(MmshServerNoPortTest, PortOrLimitZeroListensNowhere) {
    for (auto [port, users] : {std::pair<unsigned short, std::uint32_t>{0, 5},
                               {FreeLoopbackPort(), 0}}) {
        MmshServerOptions options;
        options.port = port;
        options.maxUsers = users;
        MmshServer server(options, nullptr, nullptr);
        EXPECT_FALSE(server.Listening());
        server.SetHeader(kHeader); // ignored, no crash
        if (port != 0) {
            EXPECT_THROW(MmshTestClient client(port), std::runtime_error);
        }
    }
}

TEST_F(MmshServerTest, EndJustBeforeShutdownStillReachesPlayers) {
    Start();
    server->SetHeader(kHeader);
    MmshTestClient client(port);
    ASSERT_NO_FATAL_FAILURE(Join(client));
    server->EndStream();
    server.reset();
    const auto end = client.ReadChunk();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->type, 0x4524);
    EXPECT_EQ(recorder.Count(), 2u); // connected, then gone with the server
}

TEST_F(MmshServerTest, PlayerJoiningAfterAChangeGetsNoPacketOfTheOldHeader) {
    Start();
    server->SetHeader(kHeader);
    for (int i = 0; i < 3; ++i)
        server->PushPacket(Packet(i), true);
    const std::string second = std::string(90, 'N') + std::string(50, 'e');
    server->SetHeader(second);
    MmshTestClient client(port);
    client.Send(PlayRequest());
    client.ReadHead();
    const auto header = client.ReadChunk();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->payload, second);
    server->PushPacket(Packet(7), true);
    const auto first = client.ReadChunk();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, Packet(7));
}

TEST_F(MmshServerTest, NewPlayerSkipsToTheNextKeyFrameWhenNoneIsKept) {
    Start();
    server->SetHeader(kHeader);
    server->PushPacket(Packet(0), false);
    MmshTestClient client(port);
    client.Send(PlayRequest());
    client.ReadHead();
    ASSERT_TRUE(client.ReadChunk());
    server->PushPacket(Packet(1), false);
    server->PushPacket(Packet(2), true);
    server->PushPacket(Packet(3), false);
    EXPECT_EQ(client.ReadChunk()->payload, Packet(2));
    EXPECT_EQ(client.ReadChunk()->payload, Packet(3));
}

TEST_F(MmshServerTest, IdleConnectionsMakeRoomForNewOnesOldestFirst) {
    StartWith([](MmshServerOptions& options) {
        options.maxUnansweredPerAddress = 3;
        options.maxUnanswered = 4;
    });
    server->SetHeader(kHeader);
    std::vector<std::unique_ptr<MmshTestClient>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<MmshTestClient>(port, "127.0.0.1"));
        std::this_thread::sleep_for(20ms); // accepted in this order
    }
    // A fourth from the same address pushes out the oldest of its three.
    MmshTestClient fourth(port, "127.0.0.1");
    EXPECT_TRUE(idle[0]->WaitForClose(2s));
    EXPECT_FALSE(idle[1]->WaitForClose(100ms));
    // Over the total cap, the oldest of all goes, whatever its address.
    MmshTestClient other(port, "127.0.0.3");
    MmshTestClient another(port, "127.0.0.4");
    EXPECT_TRUE(idle[1]->WaitForClose(2s));
    // A player is served at once, however many idle connections there are.
    MmshTestClient player(port, "127.0.0.1");
    player.Send(PlayRequest());
    EXPECT_NE(player.ReadHead().find("200 OK"), std::string::npos);
}

// Before the stream's first header a describe gets no answer and holds no client place: a
// flood of them from one address is capped like connections that sent nothing, or it could
// hold descriptors without limit while a station has not begun.
TEST_F(MmshServerTest, DescribesWaitingForTheFirstHeaderAreCappedLikeIdleConnections) {
    StartWith([](MmshServerOptions& options) {
        options.maxUnansweredPerAddress = 3;
        options.maxUnanswered = 5;
    });
    std::vector<std::unique_ptr<MmshTestClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<MmshTestClient>(port, "127.0.0.1"));
        waiting.back()->Send(DescribeRequest());
        std::this_thread::sleep_for(20ms); // accepted in this order
    }
    MmshTestClient idle(port, "127.0.0.1");
    EXPECT_TRUE(waiting[0]->WaitForClose(2s));
    EXPECT_FALSE(waiting[1]->WaitForClose(100ms));
    // Players waiting for the stream keep their places, whatever else arrives.
    MmshTestClient player(port, "127.0.0.1");
    player.Send(PlayRequest());
    MmshTestClient more(port, "127.0.0.1");
    more.Send(DescribeRequest());
    MmshTestClient another(port, "127.0.0.3");
    MmshTestClient yetAnother(port, "127.0.0.4");
    EXPECT_FALSE(player.WaitForClose(300ms));
    server->SetHeader(kHeader);
    EXPECT_NE(player.ReadHead().find("200 OK"), std::string::npos);
    EXPECT_NE(more.ReadHead().find("200 OK"), std::string::npos);
}

TEST_F(MmshServerTest, RequestThatNeverCompletesIsClosedAfterTheTimeout) {
    StartWith([](MmshServerOptions& options) { options.requestTimeout = 300ms; });
    MmshTestClient slow(port);
    slow.Send("GET / HTTP/1.0\r\nUser-Agent: NSPl");
    EXPECT_TRUE(slow.WaitForClose(3s));
}

TEST_F(MmshServerTest, OpenFileLimitIsRaisedToTheHardLimit) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 256)
        GTEST_SKIP() << "hard limit too low to lower the soft one";
    const rlimit lowered{limit.rlim_max / 2, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    Start();
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_EQ(now.rlim_cur, limit.rlim_max);
}

namespace {

// Forgets the clients the server has closed by now.
void DropClosed(std::vector<std::unique_ptr<MmshTestClient>>& clients) {
    std::erase_if(clients, [](auto& client) { return client->IsClosed(); });
}

} // namespace

// A household behind one address (or players reconnecting together after a profile change)
// connects many players at once, each sending its request a moment after it connected: every
// one is served up to the client limit, while connections from one address that send nothing
// are still held to their cap.
TEST_F(MmshServerTest, BurstOfPlayersFromOneAddressIsServedWhileIdleOnesStayCapped) {
    constexpr int kPlayers = 200;
    constexpr std::size_t kIdle = 2000;
    // Both ends of every connection live in this process.
    const std::size_t needed = 2 * (kPlayers + kIdle) + 200;
    const auto openFiles = RaiseOpenFileLimit();
    if (openFiles < needed) {
        std::cerr << "skipped: the open-file limit of this process is " << openFiles
                  << " even raised to its hard limit; the burst needs " << needed << "\n";
        GTEST_SKIP() << "open-file limit " << openFiles << " below the " << needed << " needed";
    }
    StartWith([](MmshServerOptions& options) {
        options.maxUsers = 300;
        options.requestTimeout = 300s; // only the cap may close the idle ones here
        options.requestGrace = 5s;     // room for a loaded machine between connect and send
    });
    server->SetHeader(kHeader);

    std::vector<std::unique_ptr<MmshTestClient>> idle;
    for (std::size_t i = 0; i < kIdle; ++i)
        idle.push_back(std::make_unique<MmshTestClient>(port, "127.0.0.2"));

    // All of them connected before the first request arrives, as players started together do.
    std::vector<std::unique_ptr<MmshTestClient>> players;
    for (int i = 0; i < kPlayers; ++i)
        players.push_back(std::make_unique<MmshTestClient>(port, "127.0.0.1"));
    // Connections are taken in order: once a describe sent after them is answered, the server
    // holds every player's connection, none with a request yet.
    MmshTestClient last(port, "127.0.0.3");
    last.Send(DescribeRequest());
    ASSERT_NE(last.ReadHead(30s).find("200 OK"), std::string::npos);
    for (auto& player : players)
        player->Send(PlayRequest());

    int served = 0;
    for (auto& player : players) {
        const bool ok = player->ReadHead().find("200 OK") != std::string::npos;
        const auto header = ok ? player->ReadChunk() : std::nullopt;
        served += header && header->type == 0x4824 ? 1 : 0;
    }
    EXPECT_EQ(served, kPlayers);
    EXPECT_TRUE(Eventually([&] { return server->ClientCount() == kPlayers; }));

    // Those past the grace are closed, oldest first, down to the cap of their address.
    const auto cap = MmshServerOptions{}.maxUnansweredPerAddress;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (idle.size() > cap && std::chrono::steady_clock::now() < deadline) {
        DropClosed(idle);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(idle.size(), cap);
}

// While packets come steadily, a packet waits for the next one so that both go out in one
// write; the wait is bounded, and the end of the stream never leaves one behind.
namespace {

class MmshHoldTest : public MmshServerTest {
protected:
    // A player of a stream that got two packets at once: the first goes out (nothing came
    // before it to pair with), the second waits for a partner for up to `hold`.
    void JoinAndPushTwo(std::chrono::milliseconds hold) {
        StartWith([hold](MmshServerOptions& options) { options.sendHold = hold; });
        server->SetHeader(kHeader);
        client = std::make_unique<MmshTestClient>(port);
        Join(*client);
        pushedAt = std::chrono::steady_clock::now();
        server->PushPacket(Packet(0), true);
        server->PushPacket(Packet(1), true);
    }

    void ExpectPackets(int first, int last) {
        for (int i = first; i <= last; ++i) {
            const auto data = client->ReadChunk();
            ASSERT_TRUE(data) << "packet " << i << " never went out";
            EXPECT_EQ(data->payload, Packet(i));
        }
    }

    std::unique_ptr<MmshTestClient> client;
    std::chrono::steady_clock::time_point pushedAt;
};

} // namespace

TEST_F(MmshHoldTest, APacketHeldForItsPartnerGoesWithIt) {
    JoinAndPushTwo(1h); // only a partner frees it
    ExpectPackets(0, 0);
    EXPECT_FALSE(client->ReadChunk(300ms)) << "the second packet went out without its partner";
    server->PushPacket(Packet(2), true);
    ExpectPackets(1, 2);
}

// The held packet waits for the whole hold, and not much longer: players buffer seconds, but
// a hold that never ends would starve a stream whose packets come slowly.
TEST_F(MmshHoldTest, AHeldPacketGoesOutAloneWhenNoPartnerComes) {
    const auto hold = MmshServerOptions{}.sendHold; // the shipped hold
    JoinAndPushTwo(hold);
    ExpectPackets(0, 0);
    const auto second = client->ReadChunk(hold + 2s);
    const auto waited = std::chrono::steady_clock::now() - pushedAt;
    ASSERT_TRUE(second) << "the held packet never went out";
    EXPECT_EQ(second->payload, Packet(1));
    EXPECT_GE(waited, hold) << "the packet was not held";
    EXPECT_LT(waited, hold + 1500ms) << "the packet was held far past its hold";
}

TEST_F(MmshHoldTest, TheEndOfTheStreamSendsWhatWasHeld) {
    JoinAndPushTwo(1h);
    server->EndStream();
    ExpectPackets(0, 1);
    const auto end = client->ReadChunk();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->type, 0x4524);
}

TEST_F(MmshHoldTest, ANewHeaderSendsWhatTheOldStreamHeld) {
    JoinAndPushTwo(1h);
    server->SetHeader(kHeader);
    std::vector<std::uint16_t> types;
    std::vector<std::string> data;
    while (types.empty() || types.back() != 0x4824) {
        const auto chunk = client->ReadChunk();
        ASSERT_TRUE(chunk);
        types.push_back(chunk->type);
        if (chunk->type == 0x4424)
            data.push_back(chunk->payload);
    }
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data[0], Packet(0));
    EXPECT_EQ(data[1], Packet(1));
    EXPECT_EQ(types[types.size() - 2], 0x4324); // $C, then the new $H
}
