#include "AsfEncoder.h"

#include "AsfCdInput.h"
#include "AsfLiveInput.h"
#include "AsfPacket.h"
#include "VideoRateGovernor.h"

#include "GstInit.h"
#include "WriterFileFeed.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <stdexcept>

namespace platform::media {
namespace {

// A key frame every few seconds bounds how long a new player waits for a picture.
constexpr int kKeyFrameSeconds = 3;

// How long the video mixer waits for a file's data before it fills in black.
constexpr const char* kMixerLatency = "200000000";

// Every block of audio handed from one thread to another wakes both: short blocks cost far
// more in hand-overs than in the mixing itself. The mixer makes blocks of about 100 ms; the
// silence filler and stored files feed it blocks twice as long, so that the mixer wakes once
// for two of its blocks. The audio is mixed one filler block and one mixer block (about
// 300 ms) behind the clock, and the mixer waits no longer: a file's first data has about that
// long to reach the mixer once linked (its start margin makes up for the mixer's block).
constexpr int kAudioBlocksPerSecond = 10;
constexpr int kFeedBlocks = 2;

// The encoder works on its frames in place where a frame lies within one block, with vector
// code that needs each frame aligned: a whole number of 64 samples per block keeps every frame
// start aligned whatever the frame's length.
int AudioBlockSamples(const AudioSettings& audio) {
    constexpr int kAlignment = 64;
    return std::max(kAlignment, audio.sampleRate / kAudioBlocksPerSecond / kAlignment * kAlignment);
}

std::string AudioBranch(const AudioSettings& audio) {
    const auto caps = AudioCapsFor(audio);
    const int block = AudioBlockSamples(audio);
    return "audiotestsrc is-live=true wave=silence samplesperbuffer=" + std::to_string(kFeedBlocks * block) +
           " ! " + caps + " ! audiomixer name=amix latency=0 output-buffer-duration-fraction=" +
           std::to_string(block) + "/" + std::to_string(audio.sampleRate) + " ! " + caps +
           " ! avenc_wmav2 name=aenc bitrate=" + std::to_string(audio.bitRate) + " ! mux. ";
}

std::string VideoBranch(const VideoSettings& video) {
    const auto caps = VideoCapsFor(video);
    const auto keyInterval = kKeyFrameSeconds * video.frameRateNum / video.frameRateDen;
    return "videotestsrc is-live=true pattern=black ! " + caps +
           " ! compositor name=vmix background=black latency=" + kMixerLatency + " ! " + caps +
           " ! avenc_wmv2 name=venc bitrate=" + std::to_string(video.bitRate) +
           " gop-size=" + std::to_string(keyInterval > 0 ? keyInterval : 1) + " ! mux. ";
}

// The video encoder moves its timestamps far ahead (room for reordered frames) and says so only
// in its segment, which the muxer does not read: the muxer would never interleave video with
// audio. Every buffer is handed on stamped with its running time instead, in a segment from 0.
struct RunningTimeStamper {
    GstSegment segment{};

    static GstPadProbeReturn Probe(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<RunningTimeStamper*>(data);
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
                return GST_PAD_PROBE_OK;
            const GstSegment* incoming = nullptr;
            gst_event_parse_segment(event, &incoming);
            gst_segment_copy_into(incoming, &self->segment);
            GstSegment fresh;
            gst_segment_init(&fresh, GST_FORMAT_TIME);
            const GstRef<GstEvent> replaced = Adopt(event);
            GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&fresh);
            return GST_PAD_PROBE_OK;
        }
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        if (self->segment.format == GST_FORMAT_TIME) {
            GST_BUFFER_PTS(buffer) =
                gst_segment_to_running_time(&self->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            GST_BUFFER_DTS(buffer) =
                gst_segment_to_running_time(&self->segment, GST_FORMAT_TIME, GST_BUFFER_DTS(buffer));
        }
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }

    static void Attach(GstElement* pipeline, const char* encoderName) {
        const ElementRef encoder = Adopt(gst_bin_get_by_name(GST_BIN(pipeline), encoderName));
        if (!encoder)
            return;
        const PadRef source = Adopt(gst_element_get_static_pad(encoder.get(), "src"));
        gst_pad_add_probe(source.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &Probe, new RunningTimeStamper(),
                          [](gpointer data) { delete static_cast<RunningTimeStamper*>(data); });
    }
};

} // namespace

std::string AudioCapsFor(const AudioSettings& audio) {
    return "audio/x-raw,format=F32LE,layout=interleaved,rate=" + std::to_string(audio.sampleRate) +
           ",channels=" + std::to_string(audio.channels);
}

std::string VideoCapsFor(const VideoSettings& video) {
    return "video/x-raw,format=I420,width=" + std::to_string(video.width) +
           ",height=" + std::to_string(video.height) + ",pixel-aspect-ratio=1/1,framerate=" +
           std::to_string(video.frameRateNum) + "/" + std::to_string(video.frameRateDen);
}

std::string AsfEncoder::Describe(const WriterProfile& profile) {
    std::string description = "asfmux name=mux streamable=true packet-size=" +
                              std::to_string(kPacketSize) +
                              " ! appsink name=out sync=false max-buffers=0 emit-signals=false ";
    if (profile.audio)
        description += AudioBranch(*profile.audio);
    if (profile.video)
        description += VideoBranch(*profile.video);
    return description;
}

AsfEncoder::AsfEncoder(WriterProfile profile, AsfEncoderOutput output)
    : profile_(std::move(profile)), output_(std::move(output)) {
    if (!profile_.audio && !profile_.video)
        throw std::runtime_error("profile without streams: " + profile_.name);
    EnsureGstreamer();
    GErrorPtr error;
    pipeline_ = Sink(gst_parse_launch(Describe(profile_).c_str(), error.out()));
    if (!pipeline_ || error)
        throw std::runtime_error(std::string("cannot build the writer: ") + error.message());
    audioMixer_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "amix"));
    videoMixer_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "vmix"));
    RunningTimeStamper::Attach(pipeline_.get(), "aenc");
    RunningTimeStamper::Attach(pipeline_.get(), "venc");
    if (profile_.video) {
        const ElementRef videoEncoder = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "venc"));
        if (videoEncoder)
            VideoRateGovernor::Attach(videoEncoder.get(), profile_.video->bitRate);
    }
    const ElementRef sink = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "out"));
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &AsfEncoder::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    const GstRef<GstBus> bus = Adopt(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus.get(), &AsfEncoder::OnBusMessage, this, nullptr);
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Release();
        throw std::runtime_error("the encoders refuse profile " + profile_.name);
    }
}

AsfEncoder::~AsfEncoder() { Release(); }

void AsfEncoder::Release() noexcept {
    if (!pipeline_)
        return;
    {
        std::lock_guard lock(feedMutex_);
        StopInputs();
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    const GstRef<GstBus> bus = Adopt(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    audioMixer_.reset();
    videoMixer_.reset();
    pipeline_.reset();
}

FeedTarget AsfEncoder::AudioTarget() const {
    if (!profile_.audio)
        return {nullptr, {}, StreamKind::Audio};
    const auto& audio = *profile_.audio;
    return {audioMixer_.get(), AudioCapsFor(audio), StreamKind::Audio,
            {kFeedBlocks * AudioBlockSamples(audio), audio.sampleRate}};
}

FeedTarget AsfEncoder::VideoTarget() const {
    return {videoMixer_.get(), profile_.video ? VideoCapsFor(*profile_.video) : std::string(),
            StreamKind::Video};
}

void AsfEncoder::PlayFile(const std::filesystem::path& file) {
    std::lock_guard lock(feedMutex_);
    StopInputs();
    feed_ = std::make_unique<WriterFileFeed>(pipeline_.get(), AudioTarget(), VideoTarget(), file,
                                             output_.trackEnded);
}

void AsfEncoder::PlayLive(const std::string& audioSource, const std::string& videoSource) {
    std::lock_guard lock(feedMutex_);
    StopInputs();
    live_ = std::make_unique<AsfLiveInput>(pipeline_.get(), AudioTarget(), VideoTarget(), audioSource,
                                           videoSource);
}

void AsfEncoder::PlayCdTrack(const std::filesystem::path& device, int track) {
    const auto source = CdTrackSourceFor(device, track);
    std::lock_guard lock(feedMutex_);
    StopInputs();
    cd_ = std::make_unique<AsfCdInput>(pipeline_.get(), AudioTarget(), source, output_.trackEnded);
}

void AsfEncoder::StopFile() {
    std::lock_guard lock(feedMutex_);
    StopInputs();
}

void AsfEncoder::StopInputs() noexcept {
    feed_.reset();
    live_.reset();
    cd_.reset();
}

GstFlowReturn AsfEncoder::OnSample(GstAppSink* sink, gpointer self) {
    auto* writer = static_cast<AsfEncoder*>(self);
    const GstRef<GstSample> sample = Adopt(gst_app_sink_pull_sample(sink));
    if (!sample)
        return GST_FLOW_EOS;
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        std::string bytes(reinterpret_cast<const char*>(map.data), map.size);
        gst_buffer_unmap(buffer, &map);
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_HEADER)) {
            writer->videoStream_ = FindVideoStream(bytes);
            if (writer->output_.header)
                writer->output_.header(std::move(bytes));
        } else if (writer->output_.packet) {
            // The muxer marks a packet as a key unit when any payload is one, and every audio
            // payload is: a player can start only where a video key frame begins, or, without
            // video, where a sound frame (a media object) begins.
            const bool key = writer->videoStream_ ? HoldsKeyFrameStart(bytes, *writer->videoStream_)
                                                  : HoldsObjectStart(bytes);
            writer->output_.packet(std::move(bytes), key);
        }
    }
    return GST_FLOW_OK;
}

GstBusSyncReply AsfEncoder::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    const GstRef<GstMessage> dropped = Adopt(message); // a handler that drops a message unrefs it
    auto* writer = static_cast<AsfEncoder*>(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        // A file that fails to decode ends its track; the writer's own elements go on.
        std::unique_lock lock(writer->feedMutex_, std::try_to_lock);
        if (lock.owns_lock() && writer->feed_)
            writer->feed_->OnError(GST_MESSAGE_SRC(message));
        if (lock.owns_lock() && writer->cd_)
            writer->cd_->OnError(GST_MESSAGE_SRC(message));
    }
    return GST_BUS_DROP;
}

} // namespace platform::media
