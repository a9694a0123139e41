// A personal stream belongs to its user's port for as long as the user has a session. Alice
// plays and signs out; Bob signs in (and takes the client entry Alice left); Alice signs in
// again and plays: her stream's header reaches her player within 3 s of the click, on her port
// as it stands now, and Bob's port carries no stream unless Bob played one himself. The same
// with Bob playing, with Bob signing out while Alice's stream still keeps its stop pause, and
// with Alice's port changed in between. The stations keep the shipped poll, and a stop pause
// longer than the 3 s, so that a play that waited for either would be too late.
#include "WebSessionFixture.h"
#include "OneToneLibrary.h"

#include "StationGraphWriter.h"
#include "StreamHeaderProbe.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

#include <cstdlib>
#include <iostream>

using namespace sessiontest;
using namespace std::chrono_literals;
using streamprobe::Clock;

namespace {

constexpr StationTimings kTimings{5000ms, 3500ms};
constexpr auto kHeaderWithin = 3s;
const std::string kLibrary = "RegionMain.RegionClient.IWRegion1.IWDBGrid1";
// Rounds of the four orders; HALVIK_OWNER_ROUNDS asks for more (the figures of a release note).
constexpr int kDefaultRounds = 1;

struct StreamUser {
    std::string name;
    int port = 0;
    std::string audioProfile;
    std::uint32_t sampleRate = 0; // what the profile streams
};

enum class BobDoes { Nothing, Plays, LeavesDuringThePause, NothingWhileAlicesPortChanges };

struct Order {
    const char* name;
    BobDoes bob;
};

const Order kOrders[] = {
    {"Bob signs in", BobDoes::Nothing},
    {"Bob signs in and plays", BobDoes::Plays},
    {"Bob signs in and out during Alice's stop pause", BobDoes::LeavesDuringThePause},
    {"Alice's port changes, Bob signs in", BobDoes::NothingWhileAlicesPortChanges},
};

class PersonalStreamOwner : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlayOneToneOnTheRealWriter(*objects, folder, kTimings));
        alice = {"alice", 0, "128StereoAudio", 44100};
        bob = {"bob", 0, "32StereoAudio", 32000};
        NewPorts();
    }

    void WriteUsers() {
        std::vector<UserRow> rows;
        for (const auto* user : {&alice, &bob})
            rows.push_back({.name = user->name, .password = "pw", .port = user->port, .access = {"AudioAccess"},
                            .audioProfile = user->audioProfile});
        if (!started) {
            Start(rows);
            started = true;
        } else {
            folder.Write("Users.xml", UsersXml(rows));
        }
    }

    // Signs in and plays the song; the time of the click.
    Clock::time_point Play(Browser& browser) {
        const auto song = LinkArgument(browser.Page(), kLibrary, "Tone");
        EXPECT_TRUE(song) << "the library shows no song";
        const auto clicked = Clock::now();
        if (song) {
            EXPECT_EQ(browser.Click(kLibrary, *song), 200);
        }
        return clicked;
    }

    // How soon after `clicked` the user's player got the header of the user's stream; the
    // failure is reported with `what`.
    void ExpectHeader(const StreamUser& user, Clock::time_point clicked, const std::string& what) {
        const auto took = streamprobe::HeaderOfAStreamThatPlaysOn(static_cast<unsigned short>(user.port), clicked,
                                                                  user.sampleRate, kHeaderWithin);
        EXPECT_TRUE(took) << what << ": no stream of " << user.name << " within 3 s of the click";
        if (took) {
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(*took).count();
            worst = std::max(worst, ms);
            std::cerr << what << ": " << user.name << "'s header " << ms << " ms after the click\n";
        }
    }

    // Every order starts on ports of its own: the streams of the order before may still be
    // on their way out on theirs.
    void NewPorts() {
        alice.port = testsupport::FreeLoopbackPort();
        bob.port = testsupport::FreeLoopbackPort();
        spare = testsupport::FreeLoopbackPort();
        WriteUsers();
    }

    void RunOrder(const Order& order, int round) {
        const std::string what = "round " + std::to_string(round) + ", " + order.name;
        NewPorts();
        auto first = SignedIn(alice.name, "pw");
        ExpectHeader(alice, Play(*first), what + " (first play)");
        ASSERT_EQ(first->Menu("Sign Out"), 303);
        const int alicesOldPort = alice.port;
        if (order.bob == BobDoes::NothingWhileAlicesPortChanges) {
            std::swap(alice.port, spare);
            WriteUsers();
        }
        auto bobs = SignedIn(bob.name, "pw");
        if (order.bob == BobDoes::Plays)
            ExpectHeader(bob, Play(*bobs), what + " (Bob's play)");
        if (order.bob == BobDoes::LeavesDuringThePause) {
            ASSERT_EQ(bobs->Menu("Sign Out"), 303);
        }
        auto again = SignedIn(alice.name, "pw");
        ExpectHeader(alice, Play(*again), what);
        if (order.bob != BobDoes::Plays) {
            EXPECT_TRUE(streamprobe::PortRefuses(static_cast<unsigned short>(bob.port)))
                << what << ": Bob's port carries a stream he did not ask for";
        }
        if (alicesOldPort != alice.port) {
            EXPECT_TRUE(Eventually([&] { return streamprobe::PortRefuses(static_cast<unsigned short>(alicesOldPort)); }))
                << what << ": Alice's old port still carries a stream";
        }
        for (auto* browser : {again.get(), bobs.get()})
            browser->Menu("Sign Out");
        used.insert(used.end(), {alice.port, bob.port, alicesOldPort});
    }

    StreamUser alice, bob;
    int spare = 0; // Alice's other port
    std::vector<int> used; // every port a user had
    bool started = false;
    long long worst = 0;
};

TEST_F(PersonalStreamOwner, EachPlayGetsTheUsersStreamOnTheUsersPortWithinThreeSeconds) {
    const char* asked = std::getenv("HALVIK_OWNER_ROUNDS");
    const int rounds = asked != nullptr ? std::max(1, std::atoi(asked)) : kDefaultRounds;
    for (int round = 0; round < rounds; ++round)
        for (const auto& order : kOrders)
            RunOrder(order, round);
    // Every session has signed out: the streams end, and no port is left held.
    for (const int port : used)
        EXPECT_TRUE(Eventually([&] { return streamprobe::PortRefuses(static_cast<unsigned short>(port)); }, 15s))
            << "port " << port << " still serves a stream after every session ended";
    std::cerr << rounds << " round(s) of " << std::size(kOrders) << " orders: slowest header " << worst
              << " ms after its click\n";
}

} // namespace
