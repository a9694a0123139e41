#pragma once
// A local media player for one file at a time, as the library manager's player bar drives it.
// The desktop program owns one; tests put a fake in its place to follow the player's states.

#include "media/ColorControls.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace platform::media {

// NotBuilt until a file was loaded; Load leaves the player Stopped on the new file.
enum class PlayerState { NotBuilt, Stopped, Paused, Playing };

// Volume runs linearly from silence (0) to full (kFullVolume).
inline constexpr int kFullVolume = 10000;

class Player {
public:
    virtual ~Player() = default;

    // Drops the file in hand and prepares `file`. A file the player cannot render leaves it
    // without anything to play: Play then has no audible effect (no error is raised).
    virtual void Load(const std::filesystem::path& file) = 0;
    // Drops the file in hand: back to NotBuilt.
    virtual void Clear() = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual PlayerState State() const = 0;

    // Where playback stands and how long the file lasts; nothing while unknown.
    virtual std::optional<std::chrono::milliseconds> Position() const = 0;
    virtual std::optional<std::chrono::milliseconds> Duration() const = 0;
    virtual void Seek(std::chrono::milliseconds position) = 0;

    virtual int Volume() const = 0;
    virtual void SetVolume(int volume) = 0; // clamped to 0..kFullVolume

    // Applies to this file and every later one.
    virtual void SetColorControls(const ColorControls& controls) = 0;

    // The native window that video draws into (0: the player's own window).
    virtual void SetVideoWindow(std::uintptr_t window) = 0;

    // Called from PollEvents when the file has played to its end.
    virtual void SetEndOfStreamHandler(std::function<void()> handler) = 0;
    // Delivers what the player has to report on the calling thread (the GUI thread polls it,
    // so the handlers never run on a streaming thread).
    virtual void PollEvents() = 0;
};

} // namespace platform::media
