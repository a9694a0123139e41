#include "CaptureRoutingV4l2.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using platform::capture::V4l2AudioInput;
using platform::capture::V4l2Input;

// A card as a bttv board presents it: Television, Composite1, S-Video; audio Tuner, Line, Mic.
class FakeCard : public platform::capture::V4l2Card {
public:
    std::vector<V4l2Input> inputs{{0, "Television", true, 0}, {1, "Composite1"}, {2, "S-Video"}};
    std::vector<V4l2AudioInput> audio{{0, "Tuner"}, {1, "Line"}, {2, "Microphone"}};
    std::vector<std::string> done;

    std::vector<V4l2Input> Inputs() override { return inputs; }
    std::vector<V4l2AudioInput> AudioInputs() override { return audio; }
    void SelectInput(std::uint32_t index) override { done.push_back("input " + std::to_string(index)); }
    void SelectAudioInput(std::uint32_t index) override { done.push_back("audio " + std::to_string(index)); }
    void SetFrequencyKHz(std::uint32_t tuner, std::uint32_t kHz) override {
        done.push_back("tune " + std::to_string(tuner) + " " + std::to_string(kHz));
    }
};

struct RoutingCase {
    const char* tvInput;
    std::int32_t audioType;
    std::vector<std::string> expected;
};

class V4l2Routing : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(V4l2Routing, TvInputNamesReachTheCardsInputs) {
    FakeCard card;
    V4l2Crossbar crossbar(card);
    RouteCrossbarInput(&crossbar, GetParam().audioType);
    SelectTVInput(&crossbar, GetParam().tvInput);
    EXPECT_EQ(card.done, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, V4l2Routing,
    ::testing::Values(
        // Tuner audio brings the tuner picture with it.
        RoutingCase{"TV Tuner", PhysConn_Audio_Tuner, {"audio 0", "input 0", "input 0"}},
        RoutingCase{"S Video", PhysConn_Audio_Line, {"audio 1", "input 2"}},
        RoutingCase{"COMPOSIT VIDEO", PhysConn_Audio_Line, {"audio 1", "input 1"}},
        RoutingCase{"", PhysConn_Audio_Mic, {"audio 2"}}),
                         testsupport::NumberedBy<&RoutingCase::tvInput>{});

TEST(V4l2Routing, CameraWithoutTunerOrAudioRoutesOnlyWhatItHas) {
    FakeCard card;
    card.inputs = {{0, "Camera 1"}};
    card.audio.clear();
    V4l2Crossbar crossbar(card);
    EXPECT_EQ(RouteCrossbarInput(&crossbar, PhysConn_Audio_Line), kEFail);
    SelectTVInput(&crossbar, "TV Tuner");
    SelectTVInput(&crossbar, "S Video");
    EXPECT_TRUE(card.done.empty());
    SelectTVInput(&crossbar, "Composit");
    EXPECT_EQ(card.done, std::vector<std::string>{"input 0"});
}

struct ChannelCase {
    std::int32_t channel;
    std::uint32_t kHz;
};

class UsBroadcastChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(UsBroadcastChannels, PictureCarrierOfTheChannel) {
    EXPECT_EQ(platform::capture::ChannelFrequencyKHz("us-bcast", GetParam().channel), GetParam().kHz);
}

INSTANTIATE_TEST_SUITE_P(Channels, UsBroadcastChannels,
                         ::testing::Values(ChannelCase{2, 55250}, ChannelCase{4, 67250},
                                           ChannelCase{5, 77250}, ChannelCase{7, 175250},
                                           ChannelCase{13, 211250}, ChannelCase{14, 471250},
                                           ChannelCase{83, 885250}, ChannelCase{1, 0},
                                           ChannelCase{84, 0}),
                         testsupport::NamedByIndex{});

TEST(V4l2Tuner, TunesTheTunerInputsTunerAndRefusesUnknownChannels) {
    FakeCard card;
    card.inputs[0].tuner = 3;
    V4l2Tuner tuner(card, "us-bcast");
    EXPECT_EQ(tuner.AutoTune(7), kSOk);
    EXPECT_EQ(tuner.AutoTune(99), kEFail);
    EXPECT_EQ(V4l2Tuner(card, "moon-bcast").AutoTune(7), kEFail);
    EXPECT_EQ(card.done, std::vector<std::string>{"tune 3 175250"});
}

} // namespace
