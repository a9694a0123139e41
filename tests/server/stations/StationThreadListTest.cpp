// The station list's shutdown: every thread asked to stop and end, from the last to the first,
// each joined with a bounded wait, and one faulty thread keeping none of the others running.
#include "StationThreadList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A real thread that runs until it is told to terminate (unless it is made to hang).
class FakeStation final : public OwnedThread {
public:
    // Starts its thread at once; the thread blocks on wake_ until terminated_ is set and hangs_ is
    // clear, so it ends only through Terminate or, for a hanging station, through the destructor.
    // All stations of one test append to the same journal under the same mutex.
    FakeStation(std::vector<std::string>& journal, std::mutex& journalMutex, std::string name,
                bool hangs = false, bool throwsOnStop = false)
        : journal_(journal), journalMutex_(journalMutex), name_(std::move(name)), hangs_(hangs),
          throwsOnStop_(throwsOnStop) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return terminated_ && !hangs_; });
        });
    }
    // Clearing hangs_ and setting terminated_ under the lock before notifying lets even a hung or
    // never-terminated thread leave its wait, so the join cannot block. joinable() is checked
    // because a successful WaitFor has already joined the thread.
    ~FakeStation() override {
        {
            std::lock_guard lock(mutex_);
            hangs_ = false;
            terminated_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // Only notes the request and sets the flag without waking the thread, so a station ends only
    // after Terminate.
    void RequestStop() noexcept override {
        Note("stop " + name_);
        stopRequested = true;
    }
    void Terminate() noexcept override {
        // The faulty station notes "fault" and leaves terminated_ unset, so its thread keeps
        // waiting and a later WaitFor times out.
        if (throwsOnStop_) {
            Note("fault " + name_);
            return;
        }
        Note("terminate " + name_);
        {
            std::lock_guard lock(mutex_);
            terminated_ = true;
        }
        wake_.notify_all();
    }
    // Returns false on timeout without joining. The lock's scope closes before the join because
    // the station thread must take mutex_ again to leave its wait, and joining while holding it
    // would deadlock.
    bool WaitFor(std::chrono::milliseconds timeout) noexcept override {
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, timeout, [this] { return terminated_ && !hangs_; }))
                return false;
        }
        thread_.join();
        Note("joined " + name_);
        return true;
    }

    std::atomic<bool> stopRequested{false};

private:
    // Several stations note into one journal, so each append takes the shared mutex.
    void Note(std::string line) {
        std::lock_guard lock(journalMutex_);
        journal_.push_back(std::move(line));
    }

    std::vector<std::string>& journal_;
    std::mutex& journalMutex_;
    std::string name_;
    bool hangs_;
    bool throwsOnStop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;
    std::thread thread_;
};

TEST(StationThreadList, StopsFromTheLastToTheFirstAndJoinsEveryThread) {
    // Declared before the list so that they outlive the stations, which hold references to them.
    std::vector<std::string> journal;
    std::mutex journalMutex;
    StationThreadList list;
    for (const char* name : {"a", "b", "c"})
        list.Add(std::make_shared<FakeStation>(journal, journalMutex, name));

    // The result counts the threads that did not end in time. The journal then shows each station
    // asked to stop and terminated before the next, from c back to a, and every join coming after
    // all the terminations.
    EXPECT_EQ(list.StopAndJoinAll(5s), 0u);
    const std::vector<std::string> expected{"stop c", "terminate c", "stop b", "terminate b",
                                            "stop a", "terminate a", "joined c", "joined b",
                                            "joined a"};
    EXPECT_EQ(journal, expected);
}

TEST(StationThreadList, AThreadThatDoesNotEndIsCountedAndTheOthersAreStillJoined) {
    std::vector<std::string> journal;
    std::mutex journalMutex;
    StationThreadList list;
    list.Add(std::make_shared<FakeStation>(journal, journalMutex, "a"));
    list.Add(std::make_shared<FakeStation>(journal, journalMutex, "hung", true));
    list.Add(std::make_shared<FakeStation>(journal, journalMutex, "c"));

    const auto started = std::chrono::steady_clock::now();
    // The hung station's wait predicate stays false after Terminate, so its 100 ms WaitFor times
    // out and it alone is counted. The other two are still joined, and the 5 s bound shows that
    // the wait on it is bounded.
    EXPECT_EQ(list.StopAndJoinAll(100ms), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "joined a"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "joined c"), journal.end());
}

TEST(StationThreadList, FindLooksUpUnderTheLockAndSnapshotKeepsTheOrder) {
    std::vector<std::string> journal;
    std::mutex journalMutex;
    StationThreadList list;
    auto first = std::make_shared<FakeStation>(journal, journalMutex, "a");
    auto second = std::make_shared<FakeStation>(journal, journalMutex, "b");
    list.Add(first);
    list.Add(second);
    second->stopRequested = true;
    // The cast holds because every thread added here is a FakeStation. Find returns the shared
    // pointer of the matching thread, which is the second one here.
    EXPECT_EQ(list.Find([](OwnedThread& thread) {
                  return static_cast<FakeStation&>(thread).stopRequested.load();
              }),
              second);
    EXPECT_EQ(list.Find([](OwnedThread&) { return false; }), nullptr);
    EXPECT_EQ(list.Snapshot(), (std::vector<StationThreadList::Thread>{first, second}));
    EXPECT_EQ(list.Count(), 2u);
}

} // namespace
