#include "files/NoCaseFolderIndex.h"

#include "text/CaseFold.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace platform::files {
namespace {

// Entries coming and going; the folder's own end arrives as IN_IGNORED, which is always sent.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Names that EqualsIgnoreCase takes as one share a key.
std::string KeyOf(std::string_view name) {
    return text::FoldCase(name);
}

void Add(std::unordered_map<std::string, std::vector<std::string>>& names, std::string name) {
    auto& spellings = names[KeyOf(name)];
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at == spellings.end() || *at != name)
        spellings.insert(at, std::move(name));
}

void Remove(std::unordered_map<std::string, std::vector<std::string>>& names, const std::string& name) {
    const auto found = names.find(KeyOf(name));
    if (found == names.end())
        return;
    auto& spellings = found->second;
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at != spellings.end() && *at == name)
        spellings.erase(at);
    if (spellings.empty())
        names.erase(found);
}

// Every entry of the open folder `dir` (which it takes over) but "." and "..".
void ListInto(int dir, std::unordered_map<std::string, std::vector<std::string>>& names) {
    const std::unique_ptr<DIR, DirCloser> listing(::fdopendir(dir));
    if (!listing) {
        ::close(dir);
        return;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            Add(names, std::string(name));
    }
}

} // namespace

NoCaseFolderIndex::NoCaseFolderIndex() = default;

std::string NoCaseFolderIndex::Match(const std::filesystem::path& folder, const std::string& name) {
    std::lock_guard lock(mutex_);
    TakeEvents();
    Names unwatched;
    const Names* names = IndexOf(folder, unwatched);
    if (names == nullptr)
        return {};
    const auto found = names->find(KeyOf(name));
    if (found == names->end())
        return {};
    const auto& spellings = found->second;
    return std::binary_search(spellings.begin(), spellings.end(), name) ? name : spellings.front();
}

std::optional<std::filesystem::path> NoCaseFolderIndex::Resolve(const std::filesystem::path& root,
                                                                const std::string& relativeName) {
    std::filesystem::path resolved = root;
    std::size_t start = 0;
    while (start <= relativeName.size()) {
        auto end = relativeName.find('/', start);
        if (end == std::string::npos)
            end = relativeName.size();
        auto match = Match(resolved, relativeName.substr(start, end - start));
        if (match.empty())
            return std::nullopt;
        resolved /= match;
        start = end + 1;
    }
    return resolved;
}

std::uint64_t NoCaseFolderIndex::Listings() const {
    std::lock_guard lock(mutex_);
    return listings_;
}

void NoCaseFolderIndex::TakeEvents() {
    if (!notify_.valid())
        return;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(notify_.get(), buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return;  // EAGAIN: nothing more queued
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: nothing kept can be trusted.
                ForgetAll();
                continue;
            }
            const auto watched = byWatch_.find(event->wd);
            if (watched == byWatch_.end())
                continue;
            const FolderId id = watched->second;
            if (event->mask & IN_IGNORED) {
                Forget(id, false);  // the folder is gone, or its file system
                continue;
            }
            if (event->len == 0)
                continue;
            auto& names = folders_.at(id).names;
            const std::string name(event->name);
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                Add(names, name);
            else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                Remove(names, name);
        }
    }
}

void NoCaseFolderIndex::Forget(const FolderId& id, bool removeWatch) {
    const auto found = folders_.find(id);
    if (found == folders_.end())
        return;
    if (removeWatch)
        ::inotify_rm_watch(notify_.get(), found->second.watch);
    byWatch_.erase(found->second.watch);
    folders_.erase(found);
    watchOrder_.erase(std::remove(watchOrder_.begin(), watchOrder_.end(), id), watchOrder_.end());
}

void NoCaseFolderIndex::ForgetAll() {
    for (const auto& [id, folder] : folders_)
        ::inotify_rm_watch(notify_.get(), folder.watch);
    folders_.clear();
    byWatch_.clear();
    watchOrder_.clear();
}

const NoCaseFolderIndex::Names* NoCaseFolderIndex::IndexOf(const std::filesystem::path& folder, Names& unwatched) {
    // Looked up by what the name leads to now, so a folder swapped for another (or a link
    // turned elsewhere) is never answered from the old one's index.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    if (const auto kept = folders_.find({info.st_dev, info.st_ino}); kept != folders_.end())
        return &kept->second.names;

    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || ::fstat(dir.get(), &info) != 0)
        return nullptr;
    const FolderId id{info.st_dev, info.st_ino};
    if (const auto kept = folders_.find(id); kept != folders_.end())
        return &kept->second.names;
    // Watched before it is listed, so nothing that changes during the listing goes unseen;
    // watched through the open folder, so the watch is on the very folder listed.
    // Made at the first listing: a server whose files are always asked for by their own names
    // holds none of the user's few inotify instances.
    if (!notify_.valid())
        notify_ = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    int watch = -1;
    if (notify_.valid()) {
        const std::string opened = "/proc/self/fd/" + std::to_string(dir.get());
        watch = ::inotify_add_watch(notify_.get(), opened.c_str(), kWatchedEvents);
    }
    ++listings_;
    if (watch < 0) {
        ListInto(dir.Release(), unwatched);
        return &unwatched;
    }
    if (const auto reused = byWatch_.find(watch); reused != byWatch_.end())
        Forget(reused->second, false);
    if (folders_.size() >= kMaxFolders)
        Forget(watchOrder_.front(), true);
    Folder& made = folders_[id];
    made.watch = watch;
    ListInto(dir.Release(), made.names);
    byWatch_.emplace(watch, id);
    watchOrder_.push_back(id);
    return &made.names;
}

} // namespace platform::files
