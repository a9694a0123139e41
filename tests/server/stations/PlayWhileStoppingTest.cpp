// A play request that meets its personal stream stopping (the user's last session closed)
// starts the stream again with what was asked for as soon as the stop is done: it waits
// neither for the station's next poll nor for the pause a stop keeps for the old stream's
// players.
#include "ClientObject.h"
#include "StationThread.h"
#include "StationTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;
using stationtest::FakeGraphFactory;

// Far below the shipped poll and pause, which are 5 s each.
constexpr auto kStartedWithin = 2s;

struct StopCase {
    const char* name;
    StationTimings timings;
    bool playDuringThePause; // else while the stop is asked for and not yet taken
};

class PlayWhileStopping : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            files_.push_back(folder_.Write(name, "x").string());
        playlist_ = folder_.Write("list.m3u", "a.mp3\r\nb.mp3\r\nc.mp3\r\n").string();
        thread_ = NewStationThread({factory_, nullptr, GetParam().timings});
        thread_->FRecord.ServerType = "Audio";
        thread_->FRecord.Port = 8555; // the fake graphs listen nowhere
        thread_->FRecord.Playlist = playlist_;
        thread_->FStartIndex = "0";
        thread_->FStartRequest = true;
        entry_.FStationThread = thread_;
        thread_->Resume();
        ASSERT_TRUE(Called("render " + files_[0], 0, 5s));
    }

    void TearDown() override {
        thread_->Terminate();
        EXPECT_TRUE(thread_->WaitFor(10s));
    }

    // Whether the graphs were asked for `call` after the first `from` calls, within `limit`.
    bool Called(const std::string& call, std::size_t from, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto calls = factory_->log->Calls();
            if (calls.size() > from && std::find(calls.begin() + static_cast<long>(from), calls.end(), call) != calls.end())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    testsupport::TempFolder folder_;
    std::vector<std::string> files_;
    std::string playlist_;
    std::shared_ptr<FakeGraphFactory> factory_ = std::make_shared<FakeGraphFactory>();
    std::shared_ptr<TStationThread> thread_;
    ClientObject entry_;
};

TEST_P(PlayWhileStopping, ThePlayStartsTheStreamAgainAtOnce) {
    const auto mark = factory_->log->Calls().size();
    thread_->FStopRequest = true; // as a session's close asks
    if (GetParam().playDuringThePause)
        ASSERT_TRUE(Called("stop", mark, 5s)) << "the stop was not taken";
    entry_.ChangePersonalStream("Audio", files_[2], playlist_, "2");
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(Called("render " + files_[2], mark, kStartedWithin)) << "the play was lost or waited";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, kStartedWithin);
    // The old graph is freed before the new one is made: both would hold the user's port.
    auto calls = factory_->log->Calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<long>(mark));
    const auto freed = std::find(calls.begin(), calls.end(), "free");
    const auto rebuilt = std::find(calls.begin(), calls.end(), "file graph");
    EXPECT_NE(freed, calls.end()) << "the old station was never freed";
    EXPECT_NE(rebuilt, calls.end()) << "no new station was built";
    EXPECT_LT(freed, rebuilt) << "the old station was not stopped first";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "file graph"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayWhileStopping,
    testing::Values(StopCase{"WhileTheStopIsAskedFor", StationTimings{}, false},
                    StopCase{"DuringTheStopsPause", {100ms, StationTimings{}.stopPause}, true}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
