#include "files/CachedNoCasePath.h"

#include "files/PathNames.h"

#include <ctime>

namespace platform::files {
namespace {

// A folder changed this recently may change again within the same timestamp tick (the kernel
// stamps folders with a coarse clock), so a name resolved now is not kept.
bool ChangedRecently(const FileStamp& folder) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - folder.modified.tv_sec < 2;
}

} // namespace

std::filesystem::path CachedNoCasePath::Resolve(const std::filesystem::path& path, bool* folderUnchanged) {
    // The same name as last time, spelled the same, is the usual call: its folder is known
    // without taking the name apart again.
    std::string folderName;
    {
        std::lock_guard lock(mutex_);
        if (path.native() == asked_.native())
            folderName = askedFolder_;
    }
    if (folderName.empty())
        folderName = path.has_parent_path() ? path.parent_path().native() : std::string(".");
    const auto folder = FileStamp::Of(folderName.c_str());
    std::lock_guard lock(mutex_);
    const bool unchanged = folder && path.native() == asked_.native() && folder_ == folder;
    if (folderUnchanged != nullptr)
        *folderUnchanged = unchanged;
    if (!unchanged) {
        resolved_ = ResolveNoCase(path);
        asked_ = path;
        askedFolder_ = std::move(folderName);
        folder_ = folder && !ChangedRecently(*folder) ? folder : std::nullopt;
    }
    return resolved_;
}

} // namespace platform::files
