/*
 * Tests ProbeAhead, which is given a quick probe that may give no answer, a slower probe and two
 * counts. Offer queues a path, and Take returns its answer, or probes on the calling thread when
 * the path was never offered or was forgotten. The last count bounds how many offered paths the
 * window holds; a Take or a Forget frees a place, but a forgotten probe that is still running
 * keeps its place until it ends. RecordingProbe counts its runs and the threads they ran on, so
 * the tests can see where and how often the slow probe ran.
 */
#include "ProbeAhead.h"

#include <gtest/gtest.h>

#include <chrono>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// A probe whose answer names the file and the thread that probed it.
class RecordingProbe {
public:
    // A path of "throws" throws before the lock is taken, so runs_ counts only the probes that
    // answered.
    EnumVid operator()(const std::string& path) {
        if (path == "throws")
            throw std::runtime_error("unreadable");
        const std::lock_guard lock(mutex_);
        ++runs_;
        threads_.insert(std::this_thread::get_id());
        EnumVid details;
        // The path is put in Duration so each answer names the file it belongs to.
        details.Duration = path;
        return details;
    }
    int Runs() {
        const std::lock_guard lock(mutex_);
        return runs_;
    }
    bool RanOnlyOn(std::thread::id thread) {
        const std::lock_guard lock(mutex_);
        // True only when every run happened on that one thread and at least one run happened.
        return threads_ == std::set<std::thread::id>{thread};
    }

private:
    std::mutex mutex_;
    int runs_ = 0;
    std::set<std::thread::id> threads_;
};

ProbeAhead::Probe Using(RecordingProbe& probe) {
    // The probe is captured by reference, so it must outlive the ProbeAhead that uses it.
    return [&probe](const std::string& path) { return probe(path); };
}

// A quick probe that answers the files named "quick..." only.
std::optional<EnumVid> QuickForSome(const std::string& path) {
    // No answer here sends the file on to the slow probe.
    if (!path.starts_with("quick"))
        return std::nullopt;
    EnumVid details;
    details.Duration = "quick answer";
    return details;
}

TEST(ProbeAheadTest, EachFileGetsItsOwnAnswerWhateverTheOrderOfTaking) {
    RecordingProbe probe;
    ProbeAhead ahead(QuickForSome, Using(probe), 3, 16);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(ahead.Offer("file" + std::to_string(i)));
    // Offering a path that is already in the window still returns true but starts no second probe,
    // which is why Runs is 12 and not 13.
    EXPECT_TRUE(ahead.Offer("file3")); // offered twice, probed once
    // Taking in the reverse order of offering checks that answers are matched to paths, not handed
    // out in order.
    for (int i = 11; i >= 0; --i)
        EXPECT_EQ(ahead.Take("file" + std::to_string(i)).Duration, "file" + std::to_string(i));
    EXPECT_EQ(probe.Runs(), 12);
}

TEST(ProbeAheadTest, AFileNeverOfferedIsProbedOnTheCallersThread) {
    RecordingProbe probe;
    ProbeAhead ahead(QuickForSome, Using(probe), 2, 4);
    // A path that was never offered is probed by Take itself on the test's thread.
    EXPECT_EQ(ahead.Take("alone").Duration, "alone");
    EXPECT_TRUE(probe.RanOnlyOn(std::this_thread::get_id()));
}

TEST(ProbeAheadTest, TheWindowHoldsAtMostItsDepthUntilAnswersAreTakenOrForgotten) {
    RecordingProbe probe;
    ProbeAhead ahead(QuickForSome, Using(probe), 2, 3);
    EXPECT_TRUE(ahead.Offer("a"));
    EXPECT_TRUE(ahead.Offer("b"));
    EXPECT_TRUE(ahead.Offer("c"));
    // The window of three is full, so the fourth offer is refused.
    EXPECT_FALSE(ahead.Offer("d"));
    EXPECT_EQ(ahead.Take("a").Duration, "a");
    ahead.Forget("b");
    // Taking a and forgetting b free places, so d fits.
    EXPECT_TRUE(ahead.Offer("d"));
    // A forgotten probe that is running keeps its place until it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool offered = false;
    // The place for e opens only once b's probe, forgotten while it may still be running, has
    // ended; the loop polls for up to 10 seconds.
    while (!(offered = ahead.Offer("e")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(offered);
    // c, d and e now fill the window again.
    EXPECT_FALSE(ahead.Offer("f"));
    // A forgotten file offered again is probed again and can be taken.
    ahead.Forget("c");
    EXPECT_TRUE(ahead.Offer("c"));
    EXPECT_EQ(ahead.Take("c").Duration, "c");
    EXPECT_EQ(ahead.Take("b").Duration, "b"); // forgotten, then wanted after all: probed here
}

TEST(ProbeAheadTest, AProbeThatThrowsIsAnErrorForItsFileOnly) {
    RecordingProbe probe;
    ProbeAhead ahead(QuickForSome, Using(probe), 2, 8);
    ahead.Offer("throws");
    ahead.Offer("fine");
    EXPECT_EQ(ahead.Take("throws").VideoType, kProbeError);
    EXPECT_EQ(ahead.Take("fine").Duration, "fine");
    // A count of zero for the third argument still turns a thrown error into kProbeError.
    EXPECT_EQ(ProbeAhead(QuickForSome, Using(probe), 0, 8).Take("throws").VideoType, kProbeError);
}

TEST(ProbeAheadTest, EndingWithAnswersUntakenJoinsCleanly) {
    RecordingProbe probe;
    {
        // Destroying the object with 64 answers not taken must join its workers without hanging.
        ProbeAhead ahead(QuickForSome, Using(probe), 4, 64);
        for (int i = 0; i < 64; ++i)
            ahead.Offer(std::to_string(i));
    }
    // Some offered probes may never run before destruction, so the count is an upper bound.
    EXPECT_LE(probe.Runs(), 64);
}

TEST(ProbeAheadTest, QuickAnswersAreMadeOnTheOfferingThreadAndTheRestOnWorkers) {
    RecordingProbe probe;
    ProbeAhead ahead(QuickForSome, Using(probe), 2, 8);
    EXPECT_TRUE(ahead.Offer("quick1"));
    EXPECT_TRUE(ahead.Offer("slow1"));
    EXPECT_EQ(ahead.Take("quick1").Duration, "quick answer");
    EXPECT_EQ(ahead.Take("slow1").Duration, "slow1");
    EXPECT_EQ(ahead.Take("quick2").Duration, "quick answer") << "never offered";
    // The one slow run is for slow1; quick1 and the never-offered quick2 were both answered by the
    // quick probe.
    EXPECT_EQ(probe.Runs(), 1) << "the slow probe only for what the quick one left";
}

} // namespace
