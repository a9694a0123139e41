// Capture graphs on the real writer without players: which devices they open, the channel
// table their tuners use, and the tuner of the test video source.

#include "StationGraphCapture.h"
#include "TestTuner.h"

#include "server/core/CoreTestSupport.h"

#include "capture/CaptureDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StationGraphCaptureTest : public coretest::ProgramFolderTest {
protected:
    static CaptureDevice Device(platform::capture::DeviceKind kind) {
        const auto info = platform::capture::TestCaptureDevices(kind).front();
        return {info.displayName, info.source, info.v4l2Path, info.testTuner};
    }
    static GraphRequest Request() {
        GraphRequest request;
        request.record.ServerType = "Camera";
        request.record.StationName = "Cam";
        return request;  // port 0: no network sink
    }
};

TEST_F(StationGraphCaptureTest, ChannelTableComesFromMainIniWithUsBroadcastAsDefault) {
    struct Case {
        const char* mainIni;  // null: no main.ini at all
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "us-bcast"},
        {"[TV]\r\nOther=1\r\n", "us-bcast"},
        {"[TV]\r\nChannelTable=europe-west\r\n", "europe-west"},
        {"[Main]\r\nChannelTable=japan-bcast\r\n", "us-bcast"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(AppPaths().MainIniFile);
        if (c.mainIni != nullptr)
            Write("main.ini", c.mainIni);
        EXPECT_EQ(ConfiguredChannelTable(), c.expected) << (c.mainIni ? c.mainIni : "(none)");
    }
}

TEST_F(StationGraphCaptureTest, TestDevicesPlayAndStopAndPlayAgain) {
    WriterCaptureGraph graph(Request(), Device(platform::capture::DeviceKind::Audio),
                              Device(platform::capture::DeviceKind::Video), "127.0.0.1");
    EXPECT_TRUE(graph.IsActive());
    EXPECT_EQ(graph.VideoCrossbar(), nullptr);  // a test source has no V4L2 node
    graph.Stop();
    EXPECT_NO_THROW(graph.Run());
    EXPECT_TRUE(graph.IsActive());
}

TEST_F(StationGraphCaptureTest, TheTestVideoSourceHasATunerThatKeepsItsChannel) {
    WriterCaptureGraph graph(Request(), std::nullopt, Device(platform::capture::DeviceKind::Video), "127.0.0.1");
    auto* tuner = dynamic_cast<TestTuner*>(graph.Tuner());
    ASSERT_NE(tuner, nullptr);
    SetTunerChannel(tuner, 7);
    EXPECT_EQ(tuner->Channel(), 7);

    WriterCaptureGraph audioOnly(Request(), Device(platform::capture::DeviceKind::Audio), std::nullopt,
                                 "127.0.0.1");
    EXPECT_EQ(audioOnly.Tuner(), nullptr);
    CaptureDevice plain = Device(platform::capture::DeviceKind::Video);
    plain.testTuner = false;
    EXPECT_EQ(WriterCaptureGraph(Request(), std::nullopt, plain, "127.0.0.1").Tuner(), nullptr);
}

TEST_F(StationGraphCaptureTest, TheTestTunerWritesItsChannelsDownOnlyWhenAskedTo) {
    const auto log = Folder() / "tuner.log";
    TestTuner tuner;
    ::unsetenv("HALVIK_TEST_TUNER_LOG");
    EXPECT_EQ(tuner.AutoTune(3), kSOk);
    EXPECT_FALSE(std::filesystem::exists(log));
    ::setenv("HALVIK_TEST_TUNER_LOG", log.c_str(), 1);
    tuner.AutoTune(7);
    tuner.AutoTune(8);
    ::unsetenv("HALVIK_TEST_TUNER_LOG");
    EXPECT_EQ(Read("tuner.log"), "7\n8\n");
    EXPECT_EQ(tuner.Channel(), 8);
}

TEST_F(StationGraphCaptureTest, ADeviceThatDoesNotOpenLeavesTheOtherPlaying) {
    const CaptureDevice broken{"Broken", "nosuchsourceelement", ""};
    EXPECT_NO_THROW(WriterCaptureGraph(Request(), broken,
                                        Device(platform::capture::DeviceKind::Video), "127.0.0.1"));
    EXPECT_NO_THROW(WriterCaptureGraph(Request(), Device(platform::capture::DeviceKind::Audio),
                                        broken, "127.0.0.1"));
}

TEST_F(StationGraphCaptureTest, NoDeviceThatOpensFailsTheBuild) {
    const CaptureDevice broken{"Broken", "nosuchsourceelement", ""};
    EXPECT_THROW(WriterCaptureGraph(Request(), broken, std::nullopt, "127.0.0.1"), std::runtime_error);
    EXPECT_THROW(WriterCaptureGraph(Request(), broken, broken, "127.0.0.1"), std::runtime_error);
}

TEST_F(StationGraphCaptureTest, AFileCannotBePlayedOnACaptureGraph) {
    WriterCaptureGraph graph(Request(), Device(platform::capture::DeviceKind::Audio), std::nullopt,
                              "127.0.0.1");
    std::string file = "x.wav";
    EXPECT_EQ(graph.ApplyFileProfile(file), kEFail);
    EXPECT_THROW(graph.RenderFile(file), std::runtime_error);
}

} // namespace
