#pragma once
// Plug-in libraries loaded once per process and kept until it ends: loading a library again
// gives the same object. Each library has one lock, so that calls into it from several threads
// (web sessions pressing keys at once) run one after the other.

#include "plugins/SharedLibrary.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace platform::plugins {

class PluginLibrary {
public:
    explicit PluginLibrary(SharedLibrary library) : library_(std::move(library)) {}

    void* Find(const char* name) const noexcept { return library_.Find(name); }

    // Held around every call into the library.
    [[nodiscard]] std::unique_lock<std::mutex> LockCalls() { return std::unique_lock(calls_); }

private:
    SharedLibrary library_;
    std::mutex calls_;
};

// The library at `path`, loaded on the first request for that file. Throws std::runtime_error
// when it cannot be loaded (a later request tries again).
std::shared_ptr<PluginLibrary> LoadPluginLibrary(const std::filesystem::path& path);

} // namespace platform::plugins
