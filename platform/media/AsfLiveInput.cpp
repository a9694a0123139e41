#include "AsfLiveInput.h"

#include "GstHandles.h"

#include <stdexcept>

namespace platform::media {

std::string LiveBranchDescription(const std::string& source, const std::string& caps, bool video) {
    // A device that cannot keep up must not hold the mixer back: the queue drops old data.
    return source + " ! queue leaky=downstream max-size-time=1000000000 ! " +
           (video ? "videoconvert ! videoscale ! videorate" : "audioconvert ! audioresample") +
           " ! capsfilter caps=\"" + caps + "\"";
}

AsfLiveInput::AsfLiveInput(GstElement* pipeline, const FeedTarget& audio, const FeedTarget& video,
                           const std::string& audioSource, const std::string& videoSource)
    : pipeline_(pipeline) {
    try {
        if (!audioSource.empty() && audio.mixer != nullptr)
            AddBranch(LiveBranchDescription(audioSource, audio.caps, false), audio.mixer);
        if (!videoSource.empty() && video.mixer != nullptr)
            AddBranch(LiveBranchDescription(videoSource, video.caps, true), video.mixer);
    } catch (...) {
        RemoveBranches();
        throw;
    }
}

AsfLiveInput::~AsfLiveInput() { RemoveBranches(); }

void AsfLiveInput::AddBranch(const std::string& description, GstElement* mixer) {
    GErrorPtr error;
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, error.out());
    if (bin == nullptr || error) {
        if (bin != nullptr)
            gst_object_unref(bin);
        throw std::runtime_error(std::string("cannot open the source: ") +
                                 (error ? error.message() : description.c_str()));
    }
    gst_bin_add(GST_BIN(pipeline_), bin);
    Branch branch{bin, mixer, gst_element_request_pad_simple(mixer, "sink_%u")};
    branches_.push_back(branch);
    GstPad* binSource = gst_element_get_static_pad(bin, "src");
    const bool linked = branch.mixerPad != nullptr && binSource != nullptr &&
                        gst_pad_link(binSource, branch.mixerPad) == GST_PAD_LINK_OK;
    if (binSource != nullptr)
        gst_object_unref(binSource);
    if (!linked)
        throw std::runtime_error("cannot link the source to the writer: " + description);
    if (!gst_element_sync_state_with_parent(bin))
        throw std::runtime_error("the source does not start: " + description);
}

void AsfLiveInput::RemoveBranches() noexcept {
    // Releasing the mixer inputs first wakes a branch that waits for the mixer to take data.
    for (auto& branch : branches_) {
        if (branch.mixerPad == nullptr)
            continue;
        gst_element_release_request_pad(branch.mixer, branch.mixerPad);
        gst_object_unref(branch.mixerPad);
    }
    for (auto& branch : branches_)
        gst_element_set_state(branch.bin, GST_STATE_NULL);
    for (auto& branch : branches_)
        gst_bin_remove(GST_BIN(pipeline_), branch.bin);
    branches_.clear();
}

} // namespace platform::media
