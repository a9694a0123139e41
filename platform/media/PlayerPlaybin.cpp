#include "media/PlayerPlaybin.h"

#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <gst/video/colorbalance.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace platform::media {
namespace {

// A sink bin from its description; throws with the parser's text.
ElementRef MakeSink(const std::string& description) {
    GErrorPtr error;
    ElementRef sink = Sink(gst_parse_bin_from_description(description.c_str(), TRUE, error.out()));
    if (error || !sink)
        throw std::runtime_error(error ? error.message() : "cannot make the sink " + description);
    return sink;
}

std::optional<std::chrono::milliseconds> Query(GstElement* element, bool duration) {
    gint64 value = 0;
    const bool known = duration ? gst_element_query_duration(element, GST_FORMAT_TIME, &value)
                                : gst_element_query_position(element, GST_FORMAT_TIME, &value);
    if (!known || value < 0)
        return std::nullopt;
    return std::chrono::milliseconds(value / GST_MSECOND);
}

} // namespace

// The playbin element and its bus; both released with the player.
struct PlaybinPlayer::Pipeline {
    ElementRef playbin;
    GstRef<GstBus> bus;

    explicit Pipeline(const PlaybinOptions& options)
        : playbin(Sink(gst_element_factory_make("playbin", nullptr))) {
        if (!playbin)
            throw std::runtime_error("the GStreamer element playbin is not installed");
        if (!options.audioSink.empty())
            g_object_set(playbin.get(), "audio-sink", MakeSink(options.audioSink).get(), nullptr);
        if (!options.videoSink.empty())
            g_object_set(playbin.get(), "video-sink", MakeSink(options.videoSink).get(), nullptr);
        bus = Adopt(gst_element_get_bus(playbin.get()));
    }
    ~Pipeline() { gst_element_set_state(playbin.get(), GST_STATE_NULL); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Drops what the previous file left on the bus, so that its end is not taken for the next's.
    void FlushBus() const {
        gst_bus_set_flushing(bus.get(), TRUE);
        gst_bus_set_flushing(bus.get(), FALSE);
    }
};

PlaybinPlayer::PlaybinPlayer(PlaybinOptions options) {
    EnsureGstreamer();
    pipeline_ = std::make_unique<Pipeline>(options);
}

PlaybinPlayer::~PlaybinPlayer() = default;
PlaybinPlayer::PlaybinPlayer(PlaybinPlayer&&) noexcept = default;
PlaybinPlayer& PlaybinPlayer::operator=(PlaybinPlayer&&) noexcept = default;

void PlaybinPlayer::Load(const std::filesystem::path& file) {
    Clear();
    GErrorPtr error;
    const GCharPtr uri(gst_filename_to_uri(file.c_str(), error.out()));
    if (!uri)
        return; // nothing playable: Play stays silent, as for a file no decoder takes
    g_object_set(pipeline_->playbin.get(), "uri", uri.get(), nullptr);
    gst_element_set_state(pipeline_->playbin.get(), GST_STATE_READY);
    state_ = PlayerState::Stopped;
}

void PlaybinPlayer::Clear() {
    gst_element_set_state(pipeline_->playbin.get(), GST_STATE_NULL);
    pipeline_->FlushBus();
    state_ = PlayerState::NotBuilt;
}

void PlaybinPlayer::Play() {
    if (state_ == PlayerState::NotBuilt)
        return;
    gst_element_set_state(pipeline_->playbin.get(), GST_STATE_PLAYING);
    state_ = PlayerState::Playing;
}

void PlaybinPlayer::Pause() {
    if (state_ == PlayerState::NotBuilt)
        return;
    gst_element_set_state(pipeline_->playbin.get(), GST_STATE_PAUSED);
    state_ = PlayerState::Paused;
}

void PlaybinPlayer::Stop() {
    if (state_ == PlayerState::NotBuilt)
        return;
    // READY rewinds: the next Play starts the file from its beginning.
    gst_element_set_state(pipeline_->playbin.get(), GST_STATE_READY);
    pipeline_->FlushBus();
    state_ = PlayerState::Stopped;
}

PlayerState PlaybinPlayer::State() const { return state_; }

std::optional<std::chrono::milliseconds> PlaybinPlayer::Position() const {
    if (state_ == PlayerState::NotBuilt)
        return std::nullopt;
    return Query(pipeline_->playbin.get(), false);
}

std::optional<std::chrono::milliseconds> PlaybinPlayer::Duration() const {
    if (state_ == PlayerState::NotBuilt)
        return std::nullopt;
    return Query(pipeline_->playbin.get(), true);
}

void PlaybinPlayer::Seek(std::chrono::milliseconds position) {
    if (state_ == PlayerState::Paused || state_ == PlayerState::Playing)
        gst_element_seek_simple(pipeline_->playbin.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                static_cast<gint64>(position.count()) * GST_MSECOND);
}

int PlaybinPlayer::Volume() const {
    gdouble volume = 1.0;
    g_object_get(pipeline_->playbin.get(), "volume", &volume, nullptr);
    return std::clamp(static_cast<int>(volume * kFullVolume + 0.5), 0, kFullVolume);
}

void PlaybinPlayer::SetVolume(int volume) {
    const double linear = static_cast<double>(std::clamp(volume, 0, kFullVolume)) / kFullVolume;
    g_object_set(pipeline_->playbin.get(), "volume", linear, nullptr);
}

// Playbin keeps the values of its balance channels and applies them to every video chain it
// builds, so they can be set before any file is loaded.
void PlaybinPlayer::SetColorControls(const ColorControls& controls) {
    const ColorControls neutral;
    const ColorControls& shown = controls.enabled ? controls : neutral;
    auto* balance = GST_COLOR_BALANCE(pipeline_->playbin.get());
    for (const GList* item = gst_color_balance_list_channels(balance); item != nullptr; item = item->next) {
        auto* channel = static_cast<GstColorBalanceChannel*>(item->data);
        auto on = [&](int value, int low, int middle, int high) {
            gst_color_balance_set_value(balance, channel,
                                        BalanceChannelValue(value, low, middle, high, channel->min_value,
                                                            channel->max_value));
        };
        const char* label = channel->label;
        if (std::strcmp(label, "BRIGHTNESS") == 0)
            on(shown.brightness, 0, neutral.brightness, 10000);
        else if (std::strcmp(label, "CONTRAST") == 0)
            on(shown.contrast, 0, neutral.contrast, 20000);
        else if (std::strcmp(label, "HUE") == 0)
            on(shown.hue, -180, neutral.hue, 180);
        else if (std::strcmp(label, "SATURATION") == 0)
            on(shown.saturation, 0, neutral.saturation, 20000);
    }
}

GstElement* PlaybinPlayer::Playbin() const noexcept { return pipeline_->playbin.get(); }

void PlaybinPlayer::SetVideoWindow(std::uintptr_t window) {
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(pipeline_->playbin.get()), window);
}

void PlaybinPlayer::SetEndOfStreamHandler(std::function<void()> handler) {
    onEndOfStream_ = std::move(handler);
}

void PlaybinPlayer::PollEvents() {
    while (true) {
        const GstRef<GstMessage> message = Adopt(gst_bus_pop_filtered(
            pipeline_->bus.get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!message)
            return;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            // A file no chain can render stays silent: no message, as before.
            gst_element_set_state(pipeline_->playbin.get(), GST_STATE_READY);
            state_ = PlayerState::Stopped;
            continue;
        }
        if (onEndOfStream_) {
            // The handler usually loads the next file, which flushes the bus: stop reading.
            onEndOfStream_();
            return;
        }
    }
}

} // namespace platform::media
