#include "AsfCdInput.h"

#include "PipelineClock.h"

#include <stdexcept>

namespace platform::media {
namespace {

// Either element reads a disc's tracks; the first one installed is used.
constexpr const char* kCdSourceElements[] = {"cdparanoiasrc", "cdiocddasrc"};

// As for a file: the first bit reaches the mixer a little after it leaves the drive.
constexpr GstClockTime kStartMargin = 100 * GST_MSECOND;

ElementRef MakeCdSource() {
    for (const char* name : kCdSourceElements)
        if (ElementRef element = Sink(gst_element_factory_make(name, nullptr)))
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
    g_object_set(source_.get(), "device", source.device.c_str(), "track", source.track, nullptr);
    gst_bin_add(GST_BIN(pipeline_), source_.get());
    try {
        Link(audio);
    } catch (...) {
        Remove();
        throw;
    }
    branch_->Start();
    // A drive that cannot be opened fails here, before any streaming thread could report it.
    if (!gst_element_sync_state_with_parent(source_.get()))
        FireEnded();
}

AsfCdInput::~AsfCdInput() { Remove(); }

void AsfCdInput::Remove() noexcept {
    fired_ = true; // what follows is no end of the track
    if (branch_)
        branch_->ReleaseMixerInput();
    // The source stops first: its streaming thread is the one that reads branch_.
    if (source_) {
        StopForRemoval(source_.get());
        gst_bin_remove(GST_BIN(pipeline_), source_.get());
        source_.reset();
    }
    branch_.reset();
}

void AsfCdInput::Link(const FeedTarget& audio) {
    try {
        branch_.emplace(pipeline_, audio, FeedPace::Stored);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("cannot convert the CD audio: ") + error.what());
    }
    const PadRef sourcePad = Adopt(gst_element_get_static_pad(source_.get(), "src"));
    gst_pad_add_probe(sourcePad.get(), GST_PAD_PROBE_TYPE_BUFFER, &AsfCdInput::OnFirstBuffer, this, nullptr);
    gst_pad_add_probe(branch_->Output(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &AsfCdInput::OnBranchEvent,
                      this, nullptr);
    const bool linked =
        branch_->Linked() && gst_pad_link(sourcePad.get(), branch_->Input()) == GST_PAD_LINK_OK;
    if (!linked)
        throw std::runtime_error("cannot link the CD audio to the writer");
}

void AsfCdInput::OnError(GstObject* source) {
    if (source == nullptr)
        return;
    for (GstElement* element : {source_.get(), branch_ ? branch_->Bin() : nullptr})
        if (element != nullptr && (source == GST_OBJECT(element) ||
                                   gst_object_has_as_ancestor(source, GST_OBJECT(element))))
            FireEnded();
}

GstPadProbeReturn AsfCdInput::OnFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer self) {
    // The track starts where the writer's stream is when its first sample leaves the drive.
    auto* input = static_cast<AsfCdInput*>(self);
    gst_pad_set_offset(input->branch_->Output(),
                       static_cast<gint64>(RunningTime(input->pipeline_) + kStartMargin));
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
