#include "MixerBranch.h"

#include <stdexcept>

namespace platform::media {

namespace {

std::string VideoConversion(const FeedTarget& target, FeedPace pace) {
    // A picture is its own block: the queue goes first, and the frames are converted on its
    // thread, apart from the decoder's.
    return std::string(pace == FeedPace::Stored ? "queue ! " : "") +
           "videoconvert ! videoscale ! videorate ! capsfilter caps=\"" + target.caps + "\"";
}

std::string AudioConversion(const FeedTarget& target, FeedPace pace) {
    std::string chain = "audioconvert ! audioresample ! capsfilter caps=\"" + target.caps + "\"";
    if (pace == FeedPace::Live)
        return chain;
    // Decoders hand on a few milliseconds at a time; each piece would wake the queue and the
    // mixer. Regrouped into the mixer's blocks, the hand-overs are as rare as the mixer's own.
    if (target.block.num > 0)
        chain += " ! audiobuffersplit output-buffer-duration=" + std::to_string(target.block.num) + "/" +
                 std::to_string(target.block.den);
    return chain + " ! queue";
}

} // namespace

std::string MixerBranchDescription(const FeedTarget& target, FeedPace pace, const std::string& head) {
    const std::string conversion =
        target.kind == StreamKind::Video ? VideoConversion(target, pace) : AudioConversion(target, pace);
    return head.empty() ? conversion : head + " ! " + conversion;
}

MixerBranch::MixerBranch(GstElement* pipeline, const FeedTarget& target, FeedPace pace,
                         const std::string& head)
    : pipeline_(pipeline), description_(MixerBranchDescription(target, pace, head)) {
    GErrorPtr error;
    bin_ = Sink(gst_parse_bin_from_description(description_.c_str(), TRUE, error.out()));
    if (!bin_ || error)
        throw std::runtime_error(error ? error.message() : description_);
    gst_bin_add(GST_BIN(pipeline_), bin_.get());
    output_ = Adopt(gst_element_get_static_pad(bin_.get(), "src"));
    input_ = Adopt(gst_element_get_static_pad(bin_.get(), "sink"));
    mixer_ = Ref(target.mixer);
    mixerPad_ = Adopt(gst_element_request_pad_simple(mixer_.get(), "sink_%u"));
    linked_ = mixerPad_ && output_ && gst_pad_link(output_.get(), mixerPad_.get()) == GST_PAD_LINK_OK;
}

MixerBranch::~MixerBranch() {
    ReleaseMixerInput();
    if (!bin_)
        return;
    Stop();
    gst_bin_remove(GST_BIN(pipeline_), bin_.get());
}

bool MixerBranch::Start() noexcept { return gst_element_sync_state_with_parent(bin_.get()); }

void MixerBranch::ReleaseMixerInput() noexcept {
    if (!mixerPad_)
        return;
    gst_element_release_request_pad(mixer_.get(), mixerPad_.get());
    mixerPad_.reset();
}

void MixerBranch::Stop() noexcept {
    if (bin_)
        StopForRemoval(bin_.get());
}

void StopForRemoval(GstElement* element) noexcept {
    // Locked first: a state change the running pipeline is still making (it continues an
    // asynchronous one on a thread of its own) would otherwise set the element playing again.
    gst_element_set_locked_state(element, TRUE);
    gst_element_set_state(element, GST_STATE_NULL);
}

} // namespace platform::media
