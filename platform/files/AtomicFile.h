#pragma once
// Atomic whole-file writes: a reader never sees half a file and a crash during a save never
// loses the previous content.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and renames it
// over `path`. `mode` sets the file's permissions; without it an existing file keeps its own and
// a new file gets 0666 less the umask. Afterwards the temporary files that interrupted saves
// of `path` left are removed. Throws std::system_error; `path` is then unchanged.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::optional<std::filesystem::perms> mode = std::nullopt);

} // namespace platform::files
