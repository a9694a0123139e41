#include "CaptureRouting.h"
#include "support/CaseName.h"
#include "StationThread.h"
#include "StationTestSupport.h"

#include <gtest/gtest.h>

namespace {

using stationtest::FakeCrossbar;
using Routes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A card with S-Video 0, tuner video 1 (related: tuner audio 4), composite 2, line audio 3,
// tuner audio 4 (related: tuner video 1); output 0 takes video, output 1 audio.
FakeCrossbar TvCard() {
    FakeCrossbar card;
    card.inputs = {{PhysConn_Video_SVideo}, {PhysConn_Video_Tuner, 4}, {PhysConn_Video_Composite},
                   {PhysConn_Audio_Line}, {PhysConn_Audio_Tuner, 1}};
    card.routable = {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}};
    return card;
}

TEST(RouteCrossbarInput, RoutesTheRelatedPinToo) {
    auto card = TvCard();
    EXPECT_EQ(RouteCrossbarInput(&card, PhysConn_Audio_Tuner), kSOk);
    EXPECT_EQ(card.routed, (Routes{{1, 4}, {0, 1}}));
}

TEST(RouteCrossbarInput, MissingInputFailsAndRoutesNothing) {
    FakeCrossbar card;
    card.inputs = {{PhysConn_Audio_Tuner}};
    EXPECT_EQ(RouteCrossbarInput(&card, PhysConn_Audio_Line), kEFail);
    EXPECT_TRUE(card.routed.empty());
    EXPECT_EQ(RouteCrossbarInput(nullptr, PhysConn_Audio_Line), kEFail);
}

TEST(RouteCrossbarInput, NoOutputTakingTheInputFails) {
    auto card = TvCard();
    card.routable = {{0, 0}};
    EXPECT_EQ(RouteCrossbarInput(&card, PhysConn_Audio_Line), kEFail);
    EXPECT_TRUE(card.routed.empty());
}

struct InputCase {
    const char* name;
    Routes expected;
};

class SelectTVInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(SelectTVInputTest, RoutesTheFixedInputOfTheName) {
    auto card = TvCard();
    SelectTVInput(&card, GetParam().name);
    EXPECT_EQ(card.routed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SelectTVInputTest,
                         ::testing::Values(InputCase{"TV Tuner", {{0, 1}}}, InputCase{"S Video", {{0, 0}}},
                                           InputCase{"Super Video", {{0, 0}}},
                                           InputCase{"s video", {}}, InputCase{"tv tuner", {}},
                                           InputCase{"composit video", {{0, 2}}},
                                           InputCase{"Composit", {{0, 2}}}, InputCase{"Cable", {}}),
                         testsupport::NumberedBy<&InputCase::name>{});

TEST(SelectTVInput, NoCrossbarOrUnroutablePairDoesNothing) {
    SelectTVInput(nullptr, "TV Tuner");
    auto card = TvCard();
    card.routable = {{1, 3}};
    SelectTVInput(&card, "TV Tuner");
    EXPECT_TRUE(card.routed.empty());
}

struct ChoiceCase {
    const char* name;
    std::int32_t deviceIndex;
    std::optional<std::size_t> expected;
};

class VideoDeviceChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VideoDeviceChoice, ChoosesByNameAndIndex) {
    const std::vector<CaptureDevice> devices{
        {"USB CAMERA", "a"}, {"Test Video Source", "b"}, {"USB Camera", "c"}};
    EXPECT_EQ(ChooseVideoDevice(devices, GetParam().name, GetParam().deviceIndex), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, VideoDeviceChoice,
                         ::testing::Values(ChoiceCase{"usb camera", 1, 0}, ChoiceCase{"USB Camera", 2, 2},
                                           ChoiceCase{"USB Camera", 0, 2}, ChoiceCase{"USB Camera", 3, 2},
                                           ChoiceCase{"Test Video Source", 0, 1},
                                           ChoiceCase{"Other", 1, std::nullopt}),
                         testsupport::NumberedBy<&ChoiceCase::name>{});

TEST(AudioDeviceChoice, FirstOfTheNameIgnoringCase) {
    const std::vector<CaptureDevice> devices{{"Line", "a"}, {"MIC", "b"}, {"Mic", "c"}};
    EXPECT_EQ(ChooseAudioDevice(devices, "mic"), 1u);
    EXPECT_EQ(ChooseAudioDevice(devices, "none"), std::nullopt);
}

// Capture stations built against a fake card.
class CaptureStation : public ::testing::Test {
protected:
    void SetUp() override {
        factory_->videoDevices = {{"Cam", "v1"}, {"Cam", "v2"}, {"TV Card", "tv"}};
        factory_->audioDevices = {{"Line In", "a1"}};
        factory_->prepare = [this](stationtest::FakeGraph& graph) {
            graph.tuner = tunerPresent_ ? &tuner_ : nullptr;
            graph.videoCrossbar = &video_;
            graph.audioCrossbarUpstream = &audioUpstream_;
            graph.audioCrossbar = &audio_;
        };
        runtime_.graphs = factory_;
        thread_ = std::make_unique<TStationThread>(runtime_);
    }
    void Build(const char* type, const char* videoIn, const char* audioIn, const char* tvInput = "") {
        thread_->FRecord.ServerType = type;
        thread_->FRecord.VideoIn = videoIn;
        thread_->FRecord.AudioIn = audioIn;
        thread_->FRecord.TVInput = tvInput;
        thread_->FRecord.TVStation = 7;
        thread_->StartStation();
    }

    std::shared_ptr<stationtest::FakeGraphFactory> factory_ = std::make_shared<stationtest::FakeGraphFactory>();
    StationRuntime runtime_;
    std::unique_ptr<TStationThread> thread_;
    bool tunerPresent_ = true;
    stationtest::FakeTuner tuner_;
    FakeCrossbar video_ = TvCard(), audioUpstream_, audio_;
};

TEST_F(CaptureStation, SecondOfTwoSameNamedCamerasAndNoAudioDevice) {
    thread_->FRecord.DeviceIndex = 2;
    Build("Camera", "cam", "Missing Mic");
    ASSERT_TRUE(factory_->lastVideo);
    EXPECT_EQ(factory_->lastVideo->id, "v2");
    EXPECT_FALSE(factory_->lastAudio);
    EXPECT_TRUE(thread_->FStation->record.Active);
    EXPECT_FALSE(thread_->FHasTuner);
}

TEST_F(CaptureStation, TvTunerTunesAndRoutesTheTunerInputs) {
    Build("TV Tuner", "TV Card", "Line In", "TV Tuner");
    EXPECT_TRUE(thread_->FHasTuner);
    EXPECT_EQ(tuner_.tuned, std::vector<std::int32_t>{7});
    EXPECT_EQ(video_.routed, (Routes{{1, 4}, {0, 1}, {0, 1}}));
}

TEST_F(CaptureStation, TvTunerWithSVideoRoutesLineAudioAndSVideo) {
    Build("TV Tuner", "TV Card", "", "S Video");
    EXPECT_EQ(video_.routed, (Routes{{1, 3}, {0, 0}}));
}

TEST_F(CaptureStation, TvTunerWithoutTunerHasNone) {
    tunerPresent_ = false;
    Build("TV Tuner", "TV Card", "");
    EXPECT_FALSE(thread_->FHasTuner);
    EXPECT_TRUE(tuner_.tuned.empty());
}

TEST_F(CaptureStation, ScRoutesMicUpstreamAndLineButNoVideoInput) {
    audioUpstream_.inputs = {{PhysConn_Audio_Mic}};
    audio_.inputs = {{PhysConn_Audio_Line}};
    Build("SC", "", "Line In", "TV Tuner");
    EXPECT_EQ(audioUpstream_.routed, (Routes{{0, 0}}));
    EXPECT_EQ(audio_.routed, (Routes{{0, 0}}));
    EXPECT_TRUE(video_.routed.empty());
}

TEST_F(CaptureStation, NoDeviceFoundBuildsNoGraphAndDoesNotCountAsStarted) {
    Build("Camera", "Nothing", "Nothing");
    EXPECT_EQ(factory_->captureGraphs, 0);
    ASSERT_NE(thread_->FStation, nullptr);
    EXPECT_FALSE(thread_->FStation->record.Active);
    EXPECT_TRUE(thread_->FStopped);
}

} // namespace
