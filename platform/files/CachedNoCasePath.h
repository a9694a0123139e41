#pragma once
// A file name resolved without regard to case (ResolveNoCase), kept until the folder that
// holds it changes, for readers that look the same name up on every request: a missing file
// would otherwise mean listing its folder each time.

#include "files/FileStamp.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform::files {

class CachedNoCasePath {
public:
    // `path` as ResolveNoCase gives it, resolved again only when its folder's stamp changed
    // (an entry added, removed or renamed there), the folder had changed within the last
    // seconds when it was resolved, or `path` is another name than last time.
    // `folderUnchanged` (when given) tells whether the folder is as it was at the last call for
    // the same name, long enough ago that no entry can have come or gone unseen since.
    std::filesystem::path Resolve(const std::filesystem::path& path, bool* folderUnchanged = nullptr);

private:
    std::mutex mutex_;
    std::filesystem::path asked_;
    std::string askedFolder_;  // the folder of asked_, looked at on every call
    std::optional<FileStamp> folder_;
    std::filesystem::path resolved_;
};

} // namespace platform::files
