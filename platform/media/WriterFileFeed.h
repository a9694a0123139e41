#pragma once
// One file played into a running ASF writer: a decoder for the file and, for each stream the
// writer encodes, a branch that converts the file's stream into the writer's format and feeds
// one input of the writer's mixer, shifted to the writer's running time so that the stream's
// timeline goes on where the previous file left it.

#include "GstHandles.h"
#include "MixerBranch.h"

#include <gst/gst.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::media {

class WriterFileFeed {
public:
    // Starts decoding `file` into `pipeline`. `ended` is called once, on a streaming thread,
    // when every stream fed from the file has ended or the file cannot be played. Throws
    // std::runtime_error when the decoder cannot be made.
    WriterFileFeed(GstElement* pipeline, FeedTarget audio, FeedTarget video,
                   const std::filesystem::path& file, std::function<void()> ended);
    // Takes the file's elements out of the pipeline; the writer goes on with its fillers.
    ~WriterFileFeed();
    WriterFileFeed(const WriterFileFeed&) = delete;
    WriterFileFeed& operator=(const WriterFileFeed&) = delete;

    // The writer's bus saw an error from `source`: when it is one of this file's elements,
    // the file counts as ended. Called on the posting thread.
    void OnError(GstObject* source);

private:
    struct Branch {
        MixerBranch branch;
        bool ended = false;
    };

    static void OnPadAdded(GstElement* decoder, GstPad* pad, gpointer self);
    // Who the overrun timer's callback may still reach; emptied when the feed goes.
    struct TimerTarget {
        std::mutex mutex;
        WriterFileFeed* feed = nullptr;
    };

    static void OnNoMorePads(GstElement* decoder, gpointer self);
    static gboolean OnOverrun(GstClock* clock, GstClockTime time, GstClockID id, gpointer target);
    void StartOverrunTimer();
    // Checks that the decoder's stream starts as a stream must, with its segment.
    static GstPadProbeReturn OnFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnBranchEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void LinkPad(GstPad* pad);
    void LinkToTarget(GstPad* pad, const FeedTarget& target, bool& taken);
    void LinkToDiscard(GstPad* pad);
    void BranchEnded(GstPad* branchSource);
    void FireEnded();

    GstElement* pipeline_;
    FeedTarget audio_;
    FeedTarget video_;
    ElementRef decoder_;
    std::function<void()> ended_;
    std::mutex mutex_;
    std::vector<Branch> branches_;
    std::vector<ElementRef> discards_;
    bool audioTaken_ = false;
    bool videoTaken_ = false;
    bool noMorePads_ = false;
    std::atomic<bool> fired_{false};
    std::shared_ptr<TimerTarget> timerTarget_ = std::make_shared<TimerTarget>();
    ClockWait overrun_;
};

} // namespace platform::media
