#pragma once
// The local player on GStreamer's playbin: it builds whatever chain the file needs, decodes
// and plays it on the default (or a given) audio and video output.

#include "media/Player.h"

#include <memory>
#include <string>

using GstElement = struct _GstElement;

namespace platform::media {

struct PlaybinOptions {
    // Element descriptions (gst-launch syntax) of the outputs; empty for the default ones.
    // Tests pass "fakesink sync=true" to play without a sound card or a display.
    std::string audioSink;
    std::string videoSink;
};

class PlaybinPlayer final : public Player {
public:
    // Throws std::runtime_error with GStreamer's text when playbin or a sink cannot be made.
    explicit PlaybinPlayer(PlaybinOptions options = {});
    ~PlaybinPlayer() override;
    PlaybinPlayer(PlaybinPlayer&&) noexcept;
    PlaybinPlayer& operator=(PlaybinPlayer&&) noexcept;

    void Load(const std::filesystem::path& file) override;
    void Clear() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    PlayerState State() const override;
    std::optional<std::chrono::milliseconds> Position() const override;
    std::optional<std::chrono::milliseconds> Duration() const override;
    void Seek(std::chrono::milliseconds position) override;
    int Volume() const override;
    void SetVolume(int volume) override;
    void SetColorControls(const ColorControls& controls) override;
    void SetVideoWindow(std::uintptr_t window) override;
    void SetEndOfStreamHandler(std::function<void()> handler) override;
    void PollEvents() override;

    // The playbin element itself, for looking at its settings.
    GstElement* Playbin() const noexcept;

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> pipeline_;
    PlayerState state_ = PlayerState::NotBuilt;
    std::function<void()> onEndOfStream_;
};

} // namespace platform::media
