#pragma once
// The files under /files/: names matched without regard to case, "\" read as "/", and no way
// out of the folder: "..", absolute names, NUL bytes and links leading outside are refused.

#include "files/FileDescriptor.h"
#include "files/NoCaseFolderIndex.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

// Is `path` (already percent-decoded) under the /files/ prefix, ignoring case?
bool IsFilesPath(std::string_view path) noexcept;

struct StaticFile {
    std::filesystem::path path;  // the file on disk, inside the folder
    std::string relativeName;    // its name below the folder, with "/" separators
    platform::files::FileDescriptor file;  // open for reading
    std::uint64_t size = 0;
    // What tells one version of the file from the next: a file rewritten whole under the same
    // name is a new inode, one changed in place has a new modification time.
    std::uint64_t inode = 0;
    std::timespec modified{};
};

// The name a decoded request path asks for below the folder, as "a/b/c" with "\\" read as "/"
// and empty and "." parts dropped; nullopt for no name, or one that climbs (".."), names a drive
// or holds a NUL. What the name may be served to is decided on it before any file is looked for.
std::optional<std::string> RequestedFileName(std::string_view decodedPath);

// The file `relativeName` (from RequestedFileName) names below `folder`, opened; nullopt when it
// is missing, not a regular file, or would lie outside the folder. Its relativeName is the name
// it was found under, which differs from the one asked for in case or through a link. A name
// not spelled as on disk is matched through `names`, kept by the caller for the folder.
std::optional<StaticFile> OpenStaticFileNamed(const std::filesystem::path& folder, const std::string& relativeName,
                                              platform::files::NoCaseFolderIndex& names);

// Both steps at once.
std::optional<StaticFile> OpenStaticFile(const std::filesystem::path& folder, std::string_view decodedPath,
                                         platform::files::NoCaseFolderIndex& names);

// The content type by extension, ignoring case.
std::string ContentTypeFor(const std::filesystem::path& file);

} // namespace platform::web
