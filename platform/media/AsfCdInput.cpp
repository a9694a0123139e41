#include "AsfCdInput.h"

#include "PipelineClock.h"

#include "GstHandles.h"

#include <stdexcept>

namespace platform::media {
namespace {

// Either element reads a disc's tracks; the first one installed is used.
constexpr const char* kCdSourceElements[] = {"cdparanoiasrc", "cdiocddasrc"};

// As for a file: the first bit reaches the mixer a little after it leaves the drive.
constexpr GstClockTime kStartMargin = 100 * GST_MSECOND;

GstElement* MakeCdSource() {
    for (const char* name : kCdSourceElements)
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            return element;
    throw std::runtime_error("no CD audio source element is installed");
}

} // namespace

CdTrackSource CdTrackSourceFor(const std::filesystem::path& device, int track) {
    if (device.empty())
        throw std::invalid_argument("no CD device");
    if (track < 1 || track > 99)
        throw std::invalid_argument("no such CD track: " + std::to_string(track));
    return {device.string(), static_cast<unsigned>(track)};
}

AsfCdInput::AsfCdInput(GstElement* pipeline, const FeedTarget& audio, const CdTrackSource& source,
                       std::function<void()> ended)
    : pipeline_(pipeline), ended_(std::move(ended)) {
    if (audio.mixer == nullptr) {
        FireEnded(); // nothing of a CD track is encoded by a video-only writer
        return;
    }
    source_ = MakeCdSource();
    // Set as properties, never parsed: the device node is a path and may hold any character.
    g_object_set(source_, "device", source.device.c_str(), "track", source.track, nullptr);
    gst_bin_add(GST_BIN(pipeline_), source_);
    try {
        Link(audio);
    } catch (...) {
        Remove();
        throw;
    }
    gst_element_sync_state_with_parent(branch_);
    // A drive that cannot be opened fails here, before any streaming thread could report it.
    if (!gst_element_sync_state_with_parent(source_))
        FireEnded();
}

AsfCdInput::~AsfCdInput() { Remove(); }

void AsfCdInput::Remove() noexcept {
    fired_ = true; // what follows is no end of the track
    // Releasing the mixer input first wakes a branch that waits for the mixer to take data.
    if (mixerPad_ != nullptr) {
        gst_element_release_request_pad(mixer_, mixerPad_);
        gst_object_unref(mixerPad_);
        mixerPad_ = nullptr;
    }
    for (GstElement* element : {source_, branch_}) {
        if (element == nullptr)
            continue;
        gst_element_set_state(element, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_), element);
    }
    source_ = branch_ = nullptr;
}

void AsfCdInput::Link(const FeedTarget& audio) {
    const std::string description =
        "queue ! audioconvert ! audioresample ! capsfilter caps=\"" + audio.caps + "\"";
    GErrorPtr error;
    GstElement* branch = gst_parse_bin_from_description(description.c_str(), TRUE, error.out());
    if (branch == nullptr || error) {
        if (branch != nullptr)
            gst_object_unref(branch);
        throw std::runtime_error(std::string("cannot convert the CD audio: ") +
                                 (error ? error.message() : description.c_str()));
    }
    branch_ = branch;
    gst_bin_add(GST_BIN(pipeline_), branch_);
    mixer_ = audio.mixer;
    mixerPad_ = gst_element_request_pad_simple(mixer_, "sink_%u");
    GstPad* sourcePad = gst_element_get_static_pad(source_, "src");
    GstPad* branchSink = gst_element_get_static_pad(branch_, "sink");
    GstPad* branchSource = gst_element_get_static_pad(branch_, "src");
    gst_pad_add_probe(sourcePad, GST_PAD_PROBE_TYPE_BUFFER, &AsfCdInput::OnFirstBuffer, this, nullptr);
    gst_pad_add_probe(branchSource, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &AsfCdInput::OnBranchEvent,
                      this, nullptr);
    const bool linked = mixerPad_ != nullptr &&
                        gst_pad_link(branchSource, mixerPad_) == GST_PAD_LINK_OK &&
                        gst_pad_link(sourcePad, branchSink) == GST_PAD_LINK_OK;
    gst_object_unref(sourcePad);
    gst_object_unref(branchSink);
    gst_object_unref(branchSource);
    if (!linked)
        throw std::runtime_error("cannot link the CD audio to the writer");
}

void AsfCdInput::OnError(GstObject* source) {
    if (source == nullptr)
        return;
    for (GstElement* element : {source_, branch_})
        if (element != nullptr && (source == GST_OBJECT(element) ||
                                   gst_object_has_as_ancestor(source, GST_OBJECT(element))))
            FireEnded();
}

GstPadProbeReturn AsfCdInput::OnFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer self) {
    // The track starts where the writer's stream is when its first sample leaves the drive.
    auto* input = static_cast<AsfCdInput*>(self);
    GstPad* branchSource = gst_element_get_static_pad(input->branch_, "src");
    gst_pad_set_offset(branchSource, static_cast<gint64>(RunningTime(input->pipeline_) + kStartMargin));
    gst_object_unref(branchSource);
    return GST_PAD_PROBE_REMOVE;
}

GstPadProbeReturn AsfCdInput::OnBranchEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
        return GST_PAD_PROBE_OK;
    static_cast<AsfCdInput*>(self)->FireEnded();
    // The mixer input stays open: the writer's stream goes on after the track.
    return GST_PAD_PROBE_DROP;
}

void AsfCdInput::FireEnded() {
    if (!fired_.exchange(true) && ended_)
        ended_();
}

} // namespace platform::media
