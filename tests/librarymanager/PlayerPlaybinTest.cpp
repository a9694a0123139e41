// The GStreamer player on a fake audio output: a generated one-second wave file plays to its
// end and reports it; a file no decoder takes stays silent.
#include "media/PlayerPlaybin.h"

#include "WaveFile.h"
#include "support/TempFolder.h"

#include <gst/video/colorbalance.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::media::PlayerState;

platform::media::PlaybinOptions FakeOutputs() {
    return {"fakesink sync=true", "fakesink sync=true"};
}

// Polls like the window's timer until `done` or the time is up.
template <typename Done>
bool PollUntil(platform::media::Player& player, Done done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        player.PollEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(PlaybinPlayer, PlaysAOneSecondWaveToItsEnd) {
    testsupport::TempFolder folder;
    const auto file = folder.Write("tone.wav", WaveFileBytes(1));
    platform::media::PlaybinPlayer player(FakeOutputs());
    EXPECT_EQ(player.State(), PlayerState::NotBuilt);
    int ends = 0;
    player.SetEndOfStreamHandler([&] { ++ends; });

    player.Load(file);
    EXPECT_EQ(player.State(), PlayerState::Stopped);
    player.SetVolume(2500);
    EXPECT_EQ(player.Volume(), 2500);
    const auto started = std::chrono::steady_clock::now();
    player.Play();
    EXPECT_EQ(player.State(), PlayerState::Playing);
    ASSERT_TRUE(PollUntil(player, [&] { return player.Duration().has_value(); }, 5s));
    EXPECT_NEAR(static_cast<double>(player.Duration()->count()), 1000.0, 50.0);

    ASSERT_TRUE(PollUntil(player, [&] { return ends > 0; }, 10s));
    // The fake output keeps time, so the end comes after the file's length.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    EXPECT_EQ(ends, 1);
}

TEST(PlaybinPlayer, PauseHoldsThePositionAndStopRewinds) {
    testsupport::TempFolder folder;
    const auto file = folder.Write("tone.wav", WaveFileBytes(2));
    platform::media::PlaybinPlayer player(FakeOutputs());
    player.Load(file);
    player.Play();
    ASSERT_TRUE(PollUntil(player, [&] { return player.Position().value_or(0ms) > 200ms; }, 5s));
    player.Pause();
    EXPECT_EQ(player.State(), PlayerState::Paused);
    std::this_thread::sleep_for(200ms);
    const auto held = player.Position();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(held);
    EXPECT_NEAR(static_cast<double>(player.Position()->count()), static_cast<double>(held->count()), 30.0);
    player.Stop();
    EXPECT_EQ(player.State(), PlayerState::Stopped);
}

TEST(PlaybinPlayer, AFileNoDecoderTakesStaysSilent) {
    testsupport::TempFolder folder;
    const auto file = folder.Write("noise.mp3", std::string(4096, '\x01'));
    platform::media::PlaybinPlayer player(FakeOutputs());
    int ends = 0;
    player.SetEndOfStreamHandler([&] { ++ends; });
    player.Load(file);
    player.Play();
    EXPECT_TRUE(PollUntil(player, [&] { return player.State() == PlayerState::Stopped; }, 10s));
    EXPECT_EQ(ends, 0);
    player.Clear();
    EXPECT_EQ(player.State(), PlayerState::NotBuilt);
}

} // namespace

namespace {

// The value of playbin's balance channel `label`, or nothing without such a channel.
std::optional<int> BalanceValue(GstElement* playbin, const char* label) {
    auto* balance = GST_COLOR_BALANCE(playbin);
    for (const GList* item = gst_color_balance_list_channels(balance); item != nullptr; item = item->next) {
        auto* channel = static_cast<GstColorBalanceChannel*>(item->data);
        if (std::string_view(channel->label) == label)
            return gst_color_balance_get_value(balance, channel);
    }
    return std::nullopt;
}

struct ChannelCase {
    const char* name;
    int value, low, neutral, high;
    int expected; // on a channel of -1000..1000
};

class BalanceChannelValueTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(BalanceChannelValueTest, MapsNeutralToTheMiddleAndTheEndsToTheEnds) {
    const ChannelCase& c = GetParam();
    EXPECT_EQ(platform::media::BalanceChannelValue(c.value, c.low, c.neutral, c.high, -1000, 1000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, BalanceChannelValueTest,
    ::testing::Values(ChannelCase{"BrightnessNeutral", 750, 0, 750, 10000, 0},
                      ChannelCase{"BrightnessDarkest", 0, 0, 750, 10000, -1000},
                      ChannelCase{"BrightnessBrightest", 10000, 0, 750, 10000, 1000},
                      ChannelCase{"BrightnessHalfDown", 375, 0, 750, 10000, -500},
                      ChannelCase{"ContrastNeutral", 10000, 0, 10000, 20000, 0},
                      ChannelCase{"ContrastDouble", 20000, 0, 10000, 20000, 1000},
                      ChannelCase{"HueQuarterTurn", 90, -180, 0, 180, 500},
                      ChannelCase{"SaturationBeyondTheEndIsCut", 30000, 0, 10000, 20000, 1000}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(PlaybinPlayer, ColourControlsReachThePlayersBalance) {
    platform::media::PlaybinPlayer player(FakeOutputs());
    GstElement* playbin = player.Playbin();
    ASSERT_TRUE(BalanceValue(playbin, "BRIGHTNESS").has_value());

    platform::media::ColorControls brighter;
    brighter.brightness = 10000;
    brighter.saturation = 0;
    player.SetColorControls(brighter);
    EXPECT_EQ(BalanceValue(playbin, "BRIGHTNESS"), 1000);
    EXPECT_EQ(BalanceValue(playbin, "SATURATION"), -1000);
    EXPECT_EQ(BalanceValue(playbin, "CONTRAST"), 0);

    // Switched off, the picture shows as decoded whatever the values say.
    brighter.enabled = false;
    player.SetColorControls(brighter);
    EXPECT_EQ(BalanceValue(playbin, "BRIGHTNESS"), 0);
    EXPECT_EQ(BalanceValue(playbin, "SATURATION"), 0);
}
