#pragma once
// A player that only records what it was asked, for following the player bar's states.

#include "media/Player.h"

#include <string>
#include <vector>

class FakePlayer final : public platform::media::Player {
public:
    using State_ = platform::media::PlayerState;

    std::vector<std::string> calls;
    State_ state = State_::NotBuilt;
    std::filesystem::path loaded;
    int volume = 7000;
    std::optional<platform::media::ColorControls> colors;
    int polls = 0; // the window's player timer polls on every round
    std::function<void()> onEnd;

    void Load(const std::filesystem::path& file) override {
        calls.push_back("Load " + file.filename().string());
        loaded = file;
        state = State_::Stopped;
    }
    void Clear() override {
        calls.push_back("Clear");
        state = State_::NotBuilt;
    }
    void Play() override {
        calls.push_back("Play");
        if (state != State_::NotBuilt)
            state = State_::Playing;
    }
    void Pause() override {
        calls.push_back("Pause");
        if (state != State_::NotBuilt)
            state = State_::Paused;
    }
    void Stop() override {
        calls.push_back("Stop");
        if (state != State_::NotBuilt)
            state = State_::Stopped;
    }
    State_ State() const override { return state; }
    std::optional<std::chrono::milliseconds> Position() const override { return std::nullopt; }
    std::optional<std::chrono::milliseconds> Duration() const override { return std::nullopt; }
    void Seek(std::chrono::milliseconds) override {}
    int Volume() const override { return volume; }
    void SetVolume(int value) override { volume = value; }
    void SetColorControls(const platform::media::ColorControls& controls) override { colors = controls; }
    void SetVideoWindow(std::uintptr_t) override {}
    void SetEndOfStreamHandler(std::function<void()> handler) override { onEnd = std::move(handler); }
    void PollEvents() override { ++polls; }

    // The file in hand has played to its end.
    void Finish() {
        if (onEnd)
            onEnd();
    }
};
