#pragma once
// Names of folders matched without regard to case (as ResolveNoCase matches them) from an
// index of each folder's entries, kept current by inotify: a name that matches nothing costs
// a hash look-up instead of a listing of the folder, whatever the folder holds. The kernel
// queues a change's event before the call that made it returns, and every look-up first takes
// in what is queued, so a file added or removed is seen by the next look-up.
// Safe to use from several threads at once.

#include "files/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace platform::files {

class NoCaseFolderIndex {
public:
    NoCaseFolderIndex();
    NoCaseFolderIndex(const NoCaseFolderIndex&) = delete;
    NoCaseFolderIndex& operator=(const NoCaseFolderIndex&) = delete;

    // The entry of `folder` named `name` ignoring case: an exact match wins, else the first
    // match in name order; empty when nothing matches or the folder cannot be read.
    std::string Match(const std::filesystem::path& folder, const std::string& name);

    // `root` / `relativeName` ("a/b/c", no empty, "." or ".." parts) with each part matched
    // in its folder; nullopt when a part matches nothing.
    std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root, const std::string& relativeName);

    // How many times a folder was listed since the start: once per folder while it stays
    // watched, each look-up when it cannot be watched.
    std::uint64_t Listings() const;

private:
    // Names by their case-folded key, each list in name order.
    using Names = std::unordered_map<std::string, std::vector<std::string>>;
    struct Folder {
        int watch = -1;
        Names names;
    };
    using FolderId = std::pair<dev_t, ino_t>;
    struct FolderIdHash {
        std::size_t operator()(const FolderId& id) const noexcept {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.first) * 0x9e3779b97f4a7c15ull ^
                                              static_cast<std::uint64_t>(id.second));
        }
    };

    // More folders than this are not kept: the oldest watched goes to make room.
    static constexpr std::size_t kMaxFolders = 256;

    void TakeEvents();
    void Forget(const FolderId& id, bool removeWatch);
    void ForgetAll();
    // The folder's index, made now when it has none; null when it cannot be read or watched.
    const Names* IndexOf(const std::filesystem::path& folder, Names& unwatched);

    mutable std::mutex mutex_;
    FileDescriptor notify_;
    std::unordered_map<FolderId, Folder, FolderIdHash> folders_;
    std::unordered_map<int, FolderId> byWatch_;
    std::vector<FolderId> watchOrder_;
    std::uint64_t listings_ = 0;
};

} // namespace platform::files
