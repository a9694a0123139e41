// A signed-in user's personal stream played by ffprobe over mmsh:// on the user's port: it
// starts from a library selection, stops when the user signs out, and the user's next
// sign-in gets the same stream thread back.
#include "WebSessionFixture.h"

#include "StationGraphWriter.h"
#include "UserSettings.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

#include <cstdlib>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

class PersonalStreamPlayer : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        objects->Graphs = std::make_shared<WriterGraphFactory>("127.0.0.1");
        objects->Timings = {std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
        tone = folder / "Music" / "tone.wav";
        std::filesystem::create_directories(tone.parent_path());
        ASSERT_TRUE(testsupport::MakeTestMedia(tone, 20, false));
        folder.Write("Audio.xml", AudioLibraryXml({{"Test", "Tone", tone}}));
        userPort = testsupport::FreeLoopbackPort();
        Start({{.name = "alice", .password = "pw", .port = userPort, .access = {"AudioAccess"}}});
    }

    std::filesystem::path tone;
    int userPort = 0;
};

TEST_F(PersonalStreamPlayer, PlaysOnTheUsersPortStopsAtSignOutAndComesBack) {
    auto browser = SignedIn("alice", "pw");
    ClientObject& entry = *Entries().at(0);
    TUserSettings settings("alice");
    entry.StartLibraryStream(objects->Runtime(), "Audio", tone.string(), std::nullopt, "", "1", settings);
    ASSERT_TRUE(entry.FStationThread);
    TStationThread& stream = *entry.FStationThread;
    ASSERT_TRUE(Eventually([&] { return HasStation(stream); }, 10s));

    const std::string url = "mmsh://127.0.0.1:" + std::to_string(userPort) + "/";
    EXPECT_EQ(ProbeCodecs(folder.path(), url), "wmav2\n");

    ASSERT_EQ(browser->Menu("Sign Out"), 303);
    EXPECT_TRUE(Eventually([&] { return !HasStation(stream); }, 10s)) << "the stream did not stop";
    EXPECT_EQ(ProbeCodecs(folder.path(), url), "<failed>");

    // Back at the next play (a sign-in alone leaves the port closed), on the same thread.
    auto again = SignedIn("alice", "pw");
    EXPECT_EQ(entry.FStationThread.get(), &stream) << "a new thread was made";
    EXPECT_FALSE(HasStation(stream)) << "the sign-in started the stream";
    EXPECT_EQ(entry.ChangeLibraryStream("Audio", tone.string(), std::nullopt, "", "1"), 0);
    EXPECT_TRUE(Eventually([&] { return HasStation(stream); }, 10s));
    EXPECT_EQ(ProbeCodecs(folder.path(), url), "wmav2\n");
}

} // namespace
