#include "WriterFileFeed.h"

#include "PipelineClock.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace platform::media {
namespace {

// The first bit of a file reaches the mixer a little after it is linked; starting it this much
// later keeps its beginning from being cut off.
constexpr GstClockTime kStartMargin = 100 * GST_MSECOND;

// A file still playing this long after its length has run out has ended: some decoders never
// end a file whose data stops short (a wave file cut off after its header). Generous, since a
// length may be an estimate (VBR MP3) and a large video may decode slower than it plays.
constexpr GstClockTime kLeastOverrun = 10 * GST_SECOND;

std::string MediaTypeOf(GstPad* pad) {
    CapsRef caps = Adopt(gst_pad_get_current_caps(pad));
    if (!caps)
        caps = Adopt(gst_pad_query_caps(pad, nullptr));
    if (!caps || gst_caps_get_size(caps.get()) == 0)
        return {};
    return gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
}

} // namespace

WriterFileFeed::WriterFileFeed(GstElement* pipeline, FeedTarget audio, FeedTarget video,
                               const std::filesystem::path& file, std::function<void()> ended)
    : pipeline_(pipeline), audio_(std::move(audio)), video_(std::move(video)), ended_(std::move(ended)) {
    timerTarget_->feed = this;
    GErrorPtr error;
    GCharPtr uri(gst_filename_to_uri(file.c_str(), error.out()));
    if (!uri)
        throw std::runtime_error(error.message());
    decoder_ = Sink(gst_element_factory_make("uridecodebin", nullptr));
    if (!decoder_)
        throw std::runtime_error("no uridecodebin element");
    g_object_set(decoder_.get(), "uri", uri.get(), nullptr);
    g_signal_connect(decoder_.get(), "pad-added", G_CALLBACK(&WriterFileFeed::OnPadAdded), this);
    g_signal_connect(decoder_.get(), "no-more-pads", G_CALLBACK(&WriterFileFeed::OnNoMorePads), this);
    gst_bin_add(GST_BIN(pipeline_), decoder_.get());
    // A file that cannot be opened fails here, before any streaming thread could report it.
    if (!gst_element_sync_state_with_parent(decoder_.get()))
        FireEnded();
}

WriterFileFeed::~WriterFileFeed() {
    fired_ = true; // what follows is no end of the track
    g_signal_handlers_disconnect_by_data(decoder_.get(), this);
    {
        std::lock_guard lock(timerTarget_->mutex);
        timerTarget_->feed = nullptr;
    }
    ClockWait overrun;  // unscheduled once out of the lock
    {
        std::lock_guard lock(mutex_);
        overrun = std::move(overrun_);
    }
    std::vector<Branch> branches;
    std::vector<ElementRef> discards;
    {
        std::lock_guard lock(mutex_);
        branches.swap(branches_);
        discards.swap(discards_);
    }
    for (auto& branch : branches)
        branch.branch.ReleaseMixerInput();
    StopForRemoval(decoder_.get());
    for (auto& branch : branches)
        branch.branch.Stop();
    for (auto& discard : discards)
        StopForRemoval(discard.get());
    branches.clear();
    for (auto& discard : discards)
        gst_bin_remove(GST_BIN(pipeline_), discard.get());
    gst_bin_remove(GST_BIN(pipeline_), decoder_.get());
}

void WriterFileFeed::OnError(GstObject* source) {
    if (source != nullptr && gst_object_has_as_ancestor(source, GST_OBJECT(decoder_.get())))
        FireEnded();
}

void WriterFileFeed::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    static_cast<WriterFileFeed*>(self)->LinkPad(pad);
}

void WriterFileFeed::OnNoMorePads(GstElement*, gpointer self) {
    auto* feed = static_cast<WriterFileFeed*>(self);
    bool nothingLinked = false;
    {
        std::lock_guard lock(feed->mutex_);
        feed->noMorePads_ = true;
        nothingLinked = feed->branches_.empty();
    }
    if (nothingLinked)
        feed->FireEnded(); // a file without a stream the writer takes
    else
        feed->StartOverrunTimer();
}

void WriterFileFeed::StartOverrunTimer() {
    gint64 length = -1;
    if (!gst_element_query_duration(decoder_.get(), GST_FORMAT_TIME, &length) || length < 0)
        return; // a file of unknown length plays until its decoder ends it
    const GstRef<GstClock> clock = Adopt(gst_element_get_clock(pipeline_));
    if (!clock)
        return;
    std::lock_guard lock(mutex_);
    if (overrun_ || fired_)
        return;
    const auto played = static_cast<GstClockTime>(length);
    overrun_ = ClockWait(gst_clock_new_single_shot_id(
        clock.get(), gst_clock_get_time(clock.get()) + kStartMargin + played + std::max(played, kLeastOverrun)));
    auto* target = new std::shared_ptr<TimerTarget>(timerTarget_);
    gst_clock_id_wait_async(overrun_.get(), &WriterFileFeed::OnOverrun, target,
                            [](gpointer data) { delete static_cast<std::shared_ptr<TimerTarget>*>(data); });
}

gboolean WriterFileFeed::OnOverrun(GstClock*, GstClockTime, GstClockID, gpointer data) {
    auto& target = **static_cast<std::shared_ptr<TimerTarget>*>(data);
    std::lock_guard lock(target.mutex);
    if (target.feed != nullptr)
        target.feed->FireEnded();
    return TRUE;
}

void WriterFileFeed::LinkPad(GstPad* pad) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &WriterFileFeed::OnFirstBuffer, this, nullptr);
    const auto type = MediaTypeOf(pad);
    std::lock_guard lock(mutex_);
    if (type == "audio/x-raw" && audio_.mixer != nullptr && !audioTaken_)
        LinkToTarget(pad, audio_, audioTaken_);
    else if (type == "video/x-raw" && video_.mixer != nullptr && !videoTaken_)
        LinkToTarget(pad, video_, videoTaken_);
    else
        LinkToDiscard(pad);
}

void WriterFileFeed::LinkToTarget(GstPad* pad, const FeedTarget& target, bool& taken) {
    std::optional<MixerBranch> branch;
    try {
        branch.emplace(pipeline_, target, FeedPace::Stored);
    } catch (const std::runtime_error&) {
        LinkToDiscard(pad);
        return;
    }
    gst_pad_set_offset(branch->Output(), static_cast<gint64>(RunningTime(pipeline_) + kStartMargin));
    gst_pad_add_probe(branch->Output(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                      &WriterFileFeed::OnBranchEvent, this, nullptr);
    const bool linked = branch->Linked() && gst_pad_link(pad, branch->Input()) == GST_PAD_LINK_OK;
    branch->Start();
    branches_.push_back({std::move(*branch), !linked});
    taken = true;
}

void WriterFileFeed::LinkToDiscard(GstPad* pad) {
    // Streams the writer does not encode are decoded and dropped, so the decoder keeps going.
    ElementRef sink = Sink(gst_element_factory_make("fakesink", nullptr));
    if (!sink)
        return;
    g_object_set(sink.get(), "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline_), sink.get());
    const PadRef sinkPad = Adopt(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(sink.get());
    discards_.push_back(std::move(sink));
}

GstPadProbeReturn WriterFileFeed::OnFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
    if (const GstRef<GstEvent> segment = Adopt(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)))
        return GST_PAD_PROBE_REMOVE; // a well-formed stream: nothing more to check
    // Data before its segment: a broken file (a wave file cut off after its header makes the
    // parser push empty buffers in a tight loop). Passed on, it would make the mixer fail an
    // assertion per buffer; the file is passed over, and the decoder is told to stop.
    static_cast<WriterFileFeed*>(self)->FireEnded();
    const auto dropped = Adopt(GST_PAD_PROBE_INFO_BUFFER(info)); // a handled probe owns it
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_EOS;
    return GST_PAD_PROBE_HANDLED;
}

GstPadProbeReturn WriterFileFeed::OnBranchEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
        return GST_PAD_PROBE_OK;
    static_cast<WriterFileFeed*>(self)->BranchEnded(pad);
    // The mixer input stays open: the writer's stream goes on after the file.
    return GST_PAD_PROBE_DROP;
}

void WriterFileFeed::BranchEnded(GstPad* branchSource) {
    bool all = true;
    {
        std::lock_guard lock(mutex_);
        for (auto& branch : branches_) {
            if (branch.branch.Output() == branchSource)
                branch.ended = true;
            all = all && branch.ended;
        }
        all = all && noMorePads_;
    }
    if (all)
        FireEnded();
}

void WriterFileFeed::FireEnded() {
    if (!fired_.exchange(true) && ended_)
        ended_();
}

} // namespace platform::media
