// A personal stream is its user's while any of the user's sessions holds it, stays down (its
// port silent) when the user signs in again, and plays again at the next Play. Browser A plays a
// song; browser B signs in as the same user; A signs out and the stream plays on for B; B signs
// out, which tells the stream to stop; browser C signs in and plays: C's player gets the
// stream header within 3 s of the click, and the stream plays on, with the system profiles and
// with custom ones.
#include "WebSessionFixture.h"
#include "OneToneLibrary.h"

#include "AsfHeaderProbe.h"
#include "CustomProfileTexts.h"
#include "MmshTestClient.h"
#include "StreamHeaderProbe.h"
#include "StationGraphWriter.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

#include <algorithm>
#include <iostream>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kHeaderWithin = 3s;
// How often the stations look at their requests, and how long a stop lets the old stream's
// players see it end (the writer sends silence meanwhile).
constexpr StationTimings kTimings{250ms, 1000ms};
// Longer than a poll and a stop's pause: an old stream on its way out ends within it.
constexpr auto kPlaysOnFor = 1500ms;
constexpr int kRounds = 10;
const std::string kLibrary = "RegionMain.RegionClient.IWRegion1.IWDBGrid1";

struct StreamUser {
    std::string name;
    int port = 0;
    std::uint32_t sampleRate = 0; // what the user's audio profile streams
};

// Does a player on `port` get a data packet within `window`? A port that refuses, or serves
// nothing, is asked again until the window ends.
bool DataPacketWithin(unsigned short port, std::chrono::milliseconds window) {
    const auto deadline = Clock::now() + window;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), 1ms);
    };
    while (Clock::now() < deadline) {
        std::unique_ptr<testsupport::MmshTestClient> player;
        try {
            player = std::make_unique<testsupport::MmshTestClient>(port);
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(20ms);
            continue;
        }
        player->Send(testsupport::PlayRequest());
        if (player->ReadHead(left()).empty())
            continue;
        while (Clock::now() < deadline) {
            const auto chunk = player->ReadChunk(left());
            if (!chunk)
                break;
            if (chunk->type == 0x4424)
                return true;
        }
    }
    return false;
}

std::optional<Clock::duration> HeaderOfAStreamThatPlaysOn(unsigned short port, Clock::time_point clicked,
                                                          std::uint32_t sampleRate) {
    return streamprobe::HeaderOfAStreamThatPlaysOn(port, clicked, sampleRate, kHeaderWithin, kPlaysOnFor);
}

class PersonalStreamRestart : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlayOneToneOnTheRealWriter(*objects, folder, kTimings));
        users = {{"alice", testsupport::FreeLoopbackPort(), 44100}, {"carol", testsupport::FreeLoopbackPort(), 22050}};
        std::vector<UserRow> rows;
        for (const auto& user : users)
            rows.push_back({.name = user.name, .password = "pw", .port = user.port, .access = {"AudioAccess"}});
        Start(rows);
        // carol streams on custom profiles of her own.
        folder.Write("radio.prx", stationtest::kAudioProfile);
        folder.Write("clip.prx", stationtest::kVideoProfile);
        auto xml = UsersXml(rows);
        const auto carol = xml.find("Username=\"carol\"");
        xml.insert(xml.find("AudioProfile=", carol),
                   "CustomAudProfile=\"" + XmlAttribute((folder / "radio.prx").string()) + "\" CustomVidProfile=\"" +
                       XmlAttribute((folder / "clip.prx").string()) + "\" ");
        folder.Write("Users.xml", xml);
    }

    // Signs in and plays the song, the way a browser clicks it in the library.
    std::unique_ptr<Browser> SignedInAndPlaying(const StreamUser& user) {
        auto browser = SignedIn(user.name, "pw");
        const auto song = LinkArgument(browser->Page(), kLibrary, "Tone");
        EXPECT_TRUE(song) << "the library shows no song";
        if (song)
            EXPECT_EQ(browser->Click(kLibrary, *song), 200);
        return browser;
    }

    std::vector<StreamUser> users;
};

TEST_F(PersonalStreamRestart, APlayAfterAnotherSessionOfTheUserSignedOutStartsTheStreamWithinThreeSeconds) {
    for (int round = 0; round < kRounds; ++round) {
        // System profiles and custom ones take turns.
        const auto& user = users[round % users.size()];
        auto a = SignedInAndPlaying(user);
        auto b = SignedIn(user.name, "pw");
        ASSERT_EQ(a->Menu("Sign Out"), 303);
        ASSERT_EQ(b->Menu("Sign Out"), 303);
        auto c = SignedIn(user.name, "pw");
        const auto song = LinkArgument(c->Page(), kLibrary, "Tone");
        ASSERT_TRUE(song);
        const auto clicked = Clock::now();
        ASSERT_EQ(c->Click(kLibrary, *song), 200);
        const auto took = HeaderOfAStreamThatPlaysOn(static_cast<unsigned short>(user.port), clicked, user.sampleRate);
        EXPECT_TRUE(took) << "round " << round << " (" << user.name << "): no stream within 3 s of the click";
        if (took)
            std::cerr << "round " << round << " (" << user.name << "): header "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(*took).count()
                      << " ms after the click\n";
    }
}

// Signed out, the port closed, signed in again: the port stays silent until the user plays.
TEST_F(PersonalStreamRestart, SigningInAgainKeepsThePortSilentUntilPlay) {
    const auto& user = users[0];
    const auto port = static_cast<unsigned short>(user.port);
    auto first = SignedInAndPlaying(user);
    ASSERT_TRUE(HeaderOfAStreamThatPlaysOn(port, Clock::now(), user.sampleRate)) << "the first play did not play";
    ASSERT_EQ(first->Menu("Sign Out"), 303);
    ASSERT_TRUE(Eventually([&] { return streamprobe::PortRefuses(port); }, 10s)) << "the port stayed open";

    auto again = SignedIn(user.name, "pw");
    // Several polls and a stop's pause: time enough for a station built again to play.
    EXPECT_FALSE(DataPacketWithin(port, 3s)) << "the sign-in played the stream without a Play";
    const auto song = LinkArgument(again->Page(), kLibrary, "Tone");
    ASSERT_TRUE(song);
    const auto clicked = Clock::now();
    ASSERT_EQ(again->Click(kLibrary, *song), 200);
    EXPECT_TRUE(HeaderOfAStreamThatPlaysOn(port, clicked, user.sampleRate)) << "Play did not play";
}

enum class SessionEnd { SignOut, TimeOut };

class NewerSessionEnds : public PersonalStreamRestart, public ::testing::WithParamInterface<SessionEnd> {};

// Alice plays in one browser and signs in again in another; the newer session signing out or
// timing out leaves the older session's stream playing, heard by a player.
TEST_P(NewerSessionEnds, TheOlderSessionsStreamPlaysOn) {
    const auto& user = users[0];
    const auto port = static_cast<unsigned short>(user.port);
    auto older = SignedInAndPlaying(user);
    ASSERT_TRUE(HeaderOfAStreamThatPlaysOn(port, Clock::now(), user.sampleRate)) << "the play did not play";
    auto newer = SignedIn(user.name, "pw");
    if (GetParam() == SessionEnd::SignOut) {
        ASSERT_EQ(newer->Menu("Sign Out"), 303);
    } else {
        // The older page's keep-alive posts keep it; the newer one is left idle.
        clock.Advance(std::chrono::minutes(11));
        server->SweepNow();
        ASSERT_EQ(older->Click("RegionMain.framMenu1.IWTimer1"), 200);
        clock.Advance(std::chrono::minutes(11));
        server->SweepNow();
        ASSERT_EQ(newer->Click("RegionMain.framMenu1.IWTimer1"), 200);
        ASSERT_TRUE(newer->Shows("expired")) << "the newer session did not time out";
    }
    // Longer than a poll and a stop's pause: a stream told to stop would have ended.
    EXPECT_TRUE(streamprobe::HeaderOfAStreamThatPlaysOn(port, Clock::now(), user.sampleRate, 3000ms, 2500ms))
        << "the newer session's end stopped the older session's stream";
    ASSERT_EQ(older->Menu("Sign Out"), 303);
    EXPECT_TRUE(Eventually([&] { return streamprobe::PortRefuses(port); }, 10s))
        << "the last session's end left the stream on";
}

INSTANTIATE_TEST_SUITE_P(Table, NewerSessionEnds, ::testing::Values(SessionEnd::SignOut, SessionEnd::TimeOut),
                         [](const ::testing::TestParamInfo<SessionEnd>& info) {
                             return info.param == SessionEnd::SignOut ? std::string("SignOut") : std::string("TimeOut");
                         });

} // namespace
