#include "files/SaveTemporaries.h"

#include "files/FileDescriptor.h"
#include "files/FileUpdateLock.h"
#include "files/PathNames.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform::files {
namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kTokenDigits = 16;

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

bool IsHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Removes `name` in the folder `dir` when no save holds it: the flock is free.
void RemoveWhenAbandoned(int dirFd, const char* name) noexcept {
    const FileDescriptor fd(
        ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a save is writing it right now
    ::unlinkat(dirFd, name, 0);
}

// Calls `visit(dirFd, name)` for each temporary file of a save of `path` until it returns false.
template <typename Visit> void ForEachTemporaryOf(const std::filesystem::path& path, Visit&& visit) noexcept {
    try {
        const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        const std::string target = path.filename().string();
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir.get())) {
            if (IsTemporaryNameOf(entry->d_name, target) && !visit(::dirfd(dir.get()), entry->d_name))
                return;
        }
    } catch (...) {
        // Out of memory building a name: the next save tries again.
    }
}

} // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char token[kTokenDigits + 2];
    std::snprintf(token, sizeof token, ".%016llx", static_cast<unsigned long long>(random()));
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    return folder / ("." + path.filename().string() + token + std::string(kSuffix));
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target) noexcept {
    // "." + target + "." + 16 hex digits + ".tmp"
    if (target.empty() || name.size() != 1 + target.size() + 1 + kTokenDigits + kSuffix.size())
        return false;
    if (name[0] != '.' || name.substr(1, target.size()) != target || !name.ends_with(kSuffix))
        return false;
    const auto token = name.substr(1 + target.size());
    if (token[0] != '.')
        return false;
    for (std::size_t i = 1; i <= kTokenDigits; ++i)
        if (!IsHexDigit(token[i]))
            return false;
    return true;
}

std::optional<std::string_view> TemporaryTarget(std::string_view name) noexcept {
    constexpr std::size_t kAround = 1 + 1 + kTokenDigits + kSuffix.size();
    if (name.size() <= kAround)
        return std::nullopt;
    const auto target = name.substr(1, name.size() - kAround);
    if (!IsTemporaryNameOf(name, target))
        return std::nullopt;
    return target;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& path) noexcept {
    ForEachTemporaryOf(path, [](int dirFd, const char* name) {
        RemoveWhenAbandoned(dirFd, name);
        return true;
    });
}

void RemoveInterruptedSaves(const std::filesystem::path& folder,
                            std::initializer_list<std::string_view> names) noexcept {
    for (const auto name : names) {
        try {
            const auto path = ResolveNoCase(folder / name);
            bool found = false;
            ForEachTemporaryOf(path, [&](int, const char*) { return !(found = true); });
            // Without any, no lock file is made for a data file this installation does not have.
            if (found) {
                const FileUpdateLock lock(path);
                RemoveLeftoverTemporaries(path);
            }
        } catch (...) {
        }
    }
}

void RemoveInterruptedSavesWhere(const std::filesystem::path& folder,
                                 const std::function<bool(std::string_view name)>& owned) noexcept {
    try {
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir.get())) {
            const auto target = TemporaryTarget(entry->d_name);
            if (target && owned(*target))
                RemoveWhenAbandoned(::dirfd(dir.get()), entry->d_name);
        }
    } catch (...) {
        // A predicate that failed: the next start tries again.
    }
}

} // namespace platform::files
