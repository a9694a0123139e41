#include "StationThread.h"
#include "StationTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using stationtest::FakeGraphFactory;

// A file station over a playlist of three real files, driven pass by pass from the test.
class StationPasses : public ::testing::Test {
protected:
    // Three files each holding "x", and an m3u that names them relatively with CRLF line ends. The
    // zero timings keep each pass from pausing.
    void SetUp() override {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            files_.push_back(folder_.Write(name, "x").string());
        // runtime_ is completed before the thread is built from it.
        runtime_.graphs = factory_;
        runtime_.timings = {0ms, 0ms};
        thread_ = std::make_unique<TStationThread>(runtime_);
        thread_->FRecord.ServerType = "Audio";
        thread_->FRecord.Playlist = folder_.Write("list.m3u", "a.mp3\r\nb.mp3\r\nc.mp3\r\n").string();
        // The start position is a string; "0" is the first playlist entry.
        thread_->FStartIndex = "0";
    }

    std::vector<std::string> Calls() { return factory_->log->Calls(); }

    testsupport::TempFolder folder_;
    std::vector<std::string> files_;
    std::shared_ptr<FakeGraphFactory> factory_ = std::make_shared<FakeGraphFactory>();
    StationRuntime runtime_;
    std::unique_ptr<TStationThread> thread_;
};

// The sleeper copies the log when the pass reaches its sleep. This shows that the start request
// builds the file graph and plays the first file before that sleep, and that the flag is cleared
// once it is served.
TEST_F(StationPasses, StartBuildsBeforeTheSleepAndPlaysTheFirstFile) {
    thread_->FStartRequest = true;
    std::vector<std::string> atSleep;
    thread_->SetSleeper([&] { atSleep = Calls(); });
    ASSERT_TRUE(thread_->ServeOnePass());
    EXPECT_EQ(atSleep, (std::vector<std::string>{"file graph", "clear", "render " + files_[0], "run"}));
    EXPECT_FALSE(thread_->FStartRequest);
    EXPECT_FALSE(thread_->FStopped);
}

TEST_F(StationPasses, RequestsOfOnePassAreServedInTheirOrder) {
    thread_->FStartRequest = true;
    thread_->ServeOnePass();
    {
        // Written under the thread's mutex because the requested file is shared with the thread.
        std::lock_guard lock(thread_->Mutex());
        thread_->FRequestedFile = files_[2];
    }
    // Drops the calls from the first pass's start, so only the second pass is compared.
    factory_->log->calls.clear();
    // The ended track is posted first but served last: the expected calls follow the order in
    // which the pass serves requests, not the order in which they were set. Playing the requested
    // file leaves the list position at 0, which is why next lands on entry 1.
    thread_->PostTrackEnded();
    thread_->FPlayFileRequest = true;
    thread_->FStopGraphRequest = true;
    thread_->FPlayRequest = true;
    thread_->FNextRequest = true;
    thread_->FPriorRequest = true;
    thread_->ServeOnePass();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "clear", "render " + files_[2], "run",  // play file
                           "stop",                                 // stop graph
                           "clear", "render " + files_[2], "run",  // play from the current file
                           "clear", "render " + files_[1], "run",  // next: position 0 -> 1
                           "clear", "render " + files_[0], "run",  // prior: back to 0
                           "clear", "render " + files_[1], "run",  // the track that ended
                       }));
}

TEST_F(StationPasses, StopAndStartArrivingDuringTheSleepRebuildTheStation) {
    thread_->FStartRequest = true;
    thread_->ServeOnePass();
    thread_->SetSleeper([&] {
        // Set from inside the sleep, after the pass has already checked its requests.
        thread_->FStopRequest = true;
        thread_->FStartRequest = true;
    });
    thread_->ServeOnePass();  // the stop is served after this sleep
    EXPECT_TRUE(thread_->FStopped);
    EXPECT_EQ(thread_->FStation, nullptr);
    // A no-op sleeper, so the next pass does not request a stop again.
    thread_->SetSleeper([] {});
    thread_->ServeOnePass();  // and the start at the beginning of the next pass
    EXPECT_FALSE(thread_->FStopped);
    EXPECT_NE(thread_->FStation, nullptr);
    // The restart built a second file graph.
    EXPECT_EQ(factory_->fileGraphs, 2);
}

TEST_F(StationPasses, StopAndStartSetBeforeAPassLeaveTheStationStopped) {
    thread_->FStartRequest = true;
    thread_->ServeOnePass();
    thread_->FStopRequest = true;
    thread_->FStartRequest = true;
    // With both flags set before the pass, no second graph is built (one file graph). The stop
    // served in that pass leaves the graph stopped and then freed.
    thread_->ServeOnePass();
    EXPECT_EQ(thread_->FStation, nullptr);
    EXPECT_EQ(factory_->fileGraphs, 1);
    const auto calls = Calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"stop", "free"}));
}

TEST_F(StationPasses, PlayOnAStoppedStationDoesNothing) {
    // No start was requested, so there is no station and a play request makes no graph call for
    // either type. The type is streamed into the failure message so a failure names it.
    for (const char* type : {"Camera", "CD"}) {
        thread_->FRecord.ServerType = type;
        thread_->FPlayRequest = true;
        thread_->ServeOnePass();
        EXPECT_TRUE(Calls().empty()) << type;
    }
}

TEST_F(StationPasses, OtherServerTypeGetsAStationWithoutGraph) {
    // A Radio station is still created, with no graph but with its record marked Active.
    thread_->FRecord.ServerType = "Radio";
    thread_->FStartRequest = true;
    thread_->ServeOnePass();
    ASSERT_NE(thread_->FStation, nullptr);
    EXPECT_EQ(thread_->FStation->FGraph, nullptr);
    EXPECT_TRUE(thread_->FStation->record.Active);
}

TEST(StationThreadRunning, BuildsAtOnceAndEndsPromptlyWhenTerminatedFreeingTheGraph) {
    auto factory = std::make_shared<FakeGraphFactory>();
    // The CD type builds a file graph, so that is the first call logged.
    StationRuntime runtime{factory, nullptr, {10s, 10s}};
    auto thread = NewStationThread(runtime);
    thread->FRecord.ServerType = "CD";
    thread->FStartRequest = true;
    thread->Resume();
    // Waits at most 400 × 5 ms, about 2 s, for the thread's first graph call.
    for (int i = 0; i < 400 && factory->log->Calls().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(factory->log->Calls().empty());
    EXPECT_EQ(factory->log->Calls().front(), "file graph");
    StationThreadList list;
    list.Add(thread);
    // A stop and an end during a 10-second poll and a 10-second stop pause: neither waits.
    EXPECT_EQ(list.StopAndJoinAll(3s), 0u);
    // Ending the thread frees its graph as the last call.
    EXPECT_EQ(factory->log->Calls().back(), "free");
}

TEST(StationThreadRunning, NextRequestTakesEffectWithinOnePoll) {
    testsupport::TempFolder folder;
    folder.Write("a.mp3", "x");
    const auto second = folder.Write("b.mp3", "x").string();
    auto factory = std::make_shared<FakeGraphFactory>();
    // A 20 ms poll with no stop pause.
    auto thread = NewStationThread({factory, nullptr, {20ms, 0ms}});
    thread->FRecord.ServerType = "Audio";
    // A pls playlist whose two entries are relative to the list's folder.
    thread->FRecord.Playlist = folder.Write("l.pls", "[playlist]\nFile1=a.mp3\nFile2=b.mp3\nNumberOfEntries=2\n").string();
    thread->FStartIndex = "0";
    thread->FStartRequest = true;
    thread->Resume();
    for (int i = 0; i < 400 && factory->log->Rendered().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    // Set from the test thread while the station thread runs; the second render must be the next
    // entry.
    thread->FNextRequest = true;
    for (int i = 0; i < 400 && factory->log->Rendered().size() < 2; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(factory->log->Rendered().back(), second);
    thread->Terminate();
    // Ended here directly, since no list owns this thread.
    EXPECT_TRUE(thread->WaitFor(3s));
}

// Each request, set while the thread runs on its own, is served by the first poll that ends
// after it was set. The poll is the test's sleeper so that the polls can be counted exactly: a
// flag set during a poll's sleep is served at its end (no further poll), one set just after its
// check waits for the next one.
TEST(StationThreadRunning, EveryRequestTakesEffectWithinOnePoll) {
    testsupport::TempFolder folder;
    const auto first = folder.Write("a.mp3", "x").string();
    const auto second = folder.Write("b.mp3", "x").string();
    const auto chosen = folder.Write("c.mp3", "x").string();
    auto factory = std::make_shared<FakeGraphFactory>();
    // A handle to the call log, read by the test while the thread writes to it.
    const auto log = factory->log;

    std::mutex pollMutex;
    std::vector<std::size_t> callsAtPollStart;  // how much the graphs were asked when each poll began
    auto thread = NewStationThread({factory, nullptr, {50ms, 0ms}});
    thread->FRecord.ServerType = "Audio";
    thread->FRecord.Playlist = folder.Write("l.m3u", "a.mp3\nb.mp3\n").string();
    thread->FStartIndex = "0";
    // Each poll records, under pollMutex, how many calls had been logged when it began, then
    // sleeps 50 ms as the poll time.
    thread->SetSleeper([&] {
        {
            std::lock_guard lock(pollMutex);
            callsAtPollStart.push_back(log->Calls().size());
        }
        std::this_thread::sleep_for(50ms);
    });
    thread->Resume();  // idle: no station until the start request

    struct Case {
        const char* request;
        std::function<void(TStationThread&)> set;
        std::string effect;  // the call the graph must receive
    };
    // The cases run in this order and build on one another. Start builds the graph and plays the
    // first file, halt stops the graph, play renders the current first file again, next moves to
    // the second file, prior goes back to the first, play file renders the chosen file, and stop
    // frees the graph.
    const std::vector<Case> cases = {
        {"start", [](TStationThread& t) { t.FStartRequest = true; }, "file graph"},
        {"halt", [](TStationThread& t) { t.FStopGraphRequest = true; }, "stop"},
        {"play", [](TStationThread& t) { t.FPlayRequest = true; }, "render " + first},
        {"next", [](TStationThread& t) { t.FNextRequest = true; }, "render " + second},
        {"prior", [](TStationThread& t) { t.FPriorRequest = true; }, "render " + first},
        {"play file",
         [&](TStationThread& t) {
             {
                 std::lock_guard lock(t.Mutex());
                 t.FRequestedFile = chosen;
             }
             t.FPlayFileRequest = true;
         },
         "render " + chosen},
        {"stop", [](TStationThread& t) { t.FStopRequest = true; }, "free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        std::size_t mark = 0, pollsBefore = 0;
        {
            // Under the poll lock, so that no poll begins between counting and setting.
            std::lock_guard lock(pollMutex);
            // The effect is searched for only from this mark. An earlier identical call, such as
            // the first file rendered by start, is therefore not taken as this request's effect.
            mark = log->Calls().size();
            pollsBefore = callsAtPollStart.size();
            c.set(*thread);
        }
        const auto setAt = std::chrono::steady_clock::now();
        std::optional<std::size_t> effectAt;
        // Checks the log every 5 ms for up to 2 s.
        while (!effectAt && std::chrono::steady_clock::now() - setAt < 2s) {
            const auto calls = log->Calls();
            for (auto i = mark; i < calls.size() && !effectAt; ++i)
                if (calls[i] == c.effect)
                    effectAt = i;
            if (!effectAt)
                std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(effectAt) << "no \"" << c.effect << "\" within 2 s";
        EXPECT_LT(std::chrono::steady_clock::now() - setAt, 1500ms);
        std::size_t pollsBeforeEffect = 0;
        {
            std::lock_guard lock(pollMutex);
            // A poll whose recorded count is at most effectAt began before the effect was logged.
            // Every poll counted in pollsBefore began with at most mark calls, and mark is at most
            // effectAt, so the subtraction below cannot wrap.
            for (auto callsAtStart : callsAtPollStart)
                if (callsAtStart <= *effectAt)
                    ++pollsBeforeEffect;
        }
        // For example, a flag set during some poll's sleep is served at that poll's end, before
        // another poll begins, which gives 0. A flag set just after a poll's check is served at
        // the end of the following poll, which gives 1.
        EXPECT_LE(pollsBeforeEffect - pollsBefore, 1u);
    }
    // The last case was stop, so the station ends stopped.
    EXPECT_TRUE(thread->FStopped);
    thread->Terminate();
    EXPECT_TRUE(thread->WaitFor(3s));
}

} // namespace
