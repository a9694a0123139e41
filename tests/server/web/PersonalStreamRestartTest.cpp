// A personal stream starts again at every sign-in of its user. Browser A plays a song; browser
// B signs in as the same user and signs out, which tells the stream to stop; browser C signs
// in and plays: C's player gets the stream header within 3 s of the click, and the stream
// plays on, with the system profiles and with custom ones.
#include "WebSessionFixture.h"
#include "OneToneLibrary.h"

#include "AsfHeaderProbe.h"
#include "CustomProfileTexts.h"
#include "MmshTestClient.h"
#include "StreamHeaderProbe.h"
#include "StationGraphWriter.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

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

} // namespace
