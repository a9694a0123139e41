#include "web/StaticFiles.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace platform::web {

namespace {

constexpr std::string_view kPrefix = "/files/";

// Opened without blocking on a FIFO that stands where a file was expected.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    auto f = folder.begin();
    auto c = candidate.begin();
    for (; f != folder.end(); ++f, ++c) {
        if (f->empty())
            continue;  // a trailing separator of the folder
        if (c == candidate.end() || *f != *c)
            return false;
    }
    return true;
}

// The request's path below the prefix as "a/b/c", with "\\" read as "/" and empty and "."
// parts dropped; nullopt when a part climbs ("..") or names a drive ("C:").
std::optional<std::string> RelativeName(std::string_view decodedPath) {
    const std::string rest = platform::files::ToSlashes(decodedPath.substr(kPrefix.size()));
    std::string relativeName;
    std::size_t start = 0;
    while (start <= rest.size()) {
        auto end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string_view part(rest.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part.find(':') != std::string_view::npos)
            return std::nullopt;
        if (!relativeName.empty())
            relativeName += '/';
        relativeName += part;
    }
    if (relativeName.empty())
        return std::nullopt;
    return relativeName;
}

// Fills in the size and version; false unless `file` is an open regular file.
bool TakeRegularFile(StaticFile& file) {
    struct stat info {};
    if (!file.file.valid() || ::fstat(file.file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.inode = static_cast<std::uint64_t>(info.st_ino);
    file.modified = info.st_mtim;
    return true;
}

int OpenWithoutLinks(int folder, const std::string& name, std::uint64_t resolve) {
    open_how how{};
    how.flags = kOpenFlags;
    how.resolve = resolve | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how));
}

// The usual request names a file exactly as it is spelled on disk, through no link: the
// kernel then opens it in one step. With no link anywhere on the way and no ".." in the name
// (refused before), the whole path cannot lead out of the folder; when the folder's own path
// holds a link, the name is opened from the folder itself, beneath which it must stay.
std::optional<StaticFile> OpenExactName(const std::filesystem::path& folder, const std::string& relativeName) {
    StaticFile file;
    file.path = folder / relativeName;
    file.file = platform::files::FileDescriptor(OpenWithoutLinks(AT_FDCWD, file.path.string(), 0));
    if (!file.file.valid() && errno == ELOOP) {
        const platform::files::FileDescriptor root(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (root.valid())
            file.file = platform::files::FileDescriptor(OpenWithoutLinks(root.get(), relativeName, RESOLVE_BENEATH));
    }
    if (!file.file.valid())
        return std::nullopt;
    file.relativeName = relativeName;
    return file;
}

// Any other name: each part matched ignoring case from the folders' indexes (a missing name
// costs no listing of its folder), and links followed to a target that must still lie inside
// the folder.
std::optional<StaticFile> OpenResolvedName(const std::filesystem::path& folder, const std::string& relativeName,
                                           platform::files::NoCaseFolderIndex& names) {
    // A miss ends at the index, before any path is taken apart.
    const auto resolved = names.Resolve(folder, relativeName);
    if (!resolved)
        return std::nullopt;
    std::error_code ec;
    const auto root = std::filesystem::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    const auto target = std::filesystem::canonical(*resolved, ec);
    if (ec || !IsInside(root, target))
        return std::nullopt;
    StaticFile file;
    // Opened without following a link swapped in since the name was resolved.
    file.file = platform::files::FileDescriptor(::open(target.c_str(), kOpenFlags | O_NOFOLLOW));
    file.path = target;
    file.relativeName = std::filesystem::relative(target, root, ec).generic_string();
    return file;
}

} // namespace

bool IsFilesPath(std::string_view path) noexcept {
    return platform::text::StartsWithIgnoreCase(path, kPrefix);
}

std::optional<std::string> RequestedFileName(std::string_view decodedPath) {
    if (!IsFilesPath(decodedPath) || decodedPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    return RelativeName(decodedPath);
}

std::optional<StaticFile> OpenStaticFileNamed(const std::filesystem::path& folder, const std::string& relativeName,
                                              platform::files::NoCaseFolderIndex& names) {
    auto file = OpenExactName(folder, relativeName);
    if (!file)
        file = OpenResolvedName(folder, relativeName, names);
    if (!file || !TakeRegularFile(*file))
        return std::nullopt;
    return file;
}

std::optional<StaticFile> OpenStaticFile(const std::filesystem::path& folder, std::string_view decodedPath,
                                         platform::files::NoCaseFolderIndex& names) {
    const auto relativeName = RequestedFileName(decodedPath);
    if (!relativeName)
        return std::nullopt;
    return OpenStaticFileNamed(folder, *relativeName, names);
}

std::string ContentTypeFor(const std::filesystem::path& file) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".htm", "text/html"},   {".html", "text/html"},       {".gif", "image/gif"},
        {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".bmp", "image/bmp"},
        {".png", "image/png"},   {".js", "text/javascript"},   {".css", "text/css"},
        {".txt", "text/plain"},  {".ico", "image/x-icon"},     {".xml", "text/xml"},
        {".wml", "text/vnd.wap.wml"},
    };
    // The extension as the name spells it, without taking the path apart.
    const std::string& name = file.native();
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    const std::string_view extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1
            ? std::string_view()
            : std::string_view(name).substr(dot);
    for (const auto& [known, type] : kTypes)
        if (platform::text::EqualsIgnoreCase(extension, known))
            return std::string(type);
    return "application/octet-stream";
}

} // namespace platform::web
