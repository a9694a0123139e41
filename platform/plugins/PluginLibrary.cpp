#include "plugins/PluginLibrary.h"

#include <map>
#include <system_error>

namespace platform::plugins {
namespace {

// The process's loaded libraries by canonical path: one entry per file, never removed.
struct LoadedLibraries {
    std::mutex lock;
    std::map<std::filesystem::path, std::shared_ptr<PluginLibrary>> byPath;
};

LoadedLibraries& Loaded() {
    static LoadedLibraries* loaded = new LoadedLibraries; // outlives every caller at exit
    return *loaded;
}

} // namespace

std::shared_ptr<PluginLibrary> LoadPluginLibrary(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        key = path;
    LoadedLibraries& loaded = Loaded();
    const std::lock_guard guard(loaded.lock);
    auto& entry = loaded.byPath[key];
    if (!entry) {
        try {
            entry = std::make_shared<PluginLibrary>(SharedLibrary(key));
        } catch (...) {
            loaded.byPath.erase(key);
            throw;
        }
    }
    return entry;
}

} // namespace platform::plugins
