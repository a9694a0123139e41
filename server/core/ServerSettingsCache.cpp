/*
 * Keeps one shared TServerSettings read without the public-IP lookup, and replaces it under the
 * mutex whenever the resolved path or the file's stamp no longer matches the cached ones.
 */
#include "ServerSettingsCache.h"

#include "AppPaths.h"
#include "files/FileStamp.h"
#include "files/CachedNoCasePath.h"

#include <mutex>
#include <optional>

namespace {

struct CachedSettings {
    platform::files::CachedNoCasePath name;
    std::mutex mutex;
    std::string path;
    std::optional<platform::files::FileStamp> stamp;
    std::shared_ptr<const TServerSettings> settings;
};

CachedSettings& Cache() {
    static CachedSettings cache;
    return cache;
}

} // namespace

std::shared_ptr<const TServerSettings> CurrentServerSettings() {
    auto& cache = Cache();
    const auto path = cache.name.Resolve(AppPaths().AppPath + "Server.xml").string();
    const auto stamp = platform::files::FileStamp::Of(path);
    std::lock_guard lock(cache.mutex);
    if (!cache.settings || cache.path != path || cache.stamp != stamp) {
        // A caller still holding the previous pointer keeps that object; only later calls get this
        // one.
        cache.settings = std::make_shared<const TServerSettings>(false);
        cache.path = path;
        cache.stamp = stamp;
    }
    return cache.settings;
}
