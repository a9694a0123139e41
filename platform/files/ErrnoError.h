#pragma once
// The system error of a failed file call, naming what was done and to which file.

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::files {

inline std::system_error ErrnoError(const std::string& what, const std::filesystem::path& path) {
    return {errno, std::generic_category(), what + " " + path.string()};
}

} // namespace platform::files
