#pragma once
// File names as the system spells them: paths stored in the old form with "\" separators,
// and names matched without regard to case as the old file system matched them.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::files {

// A stored path with both "\" and "/" read as separators, written with "/".
std::string ToSlashes(std::string_view stored);

// The file-name part of a stored path, with both "\" and "/" read as folder separators.
std::string StoredFileName(std::string_view stored);

// The existing entry that `path` names when case is ignored, component by component: an exact
// match wins, else the first match in name order. Components that match nothing are kept as
// spelled, so the result is also the right name for a file about to be created.
std::filesystem::path ResolveNoCase(const std::filesystem::path& path);

// Does a file or folder exist at `path`, ignoring case?
bool ExistsNoCase(const std::filesystem::path& path);

} // namespace platform::files
