#pragma once
// Atomic whole-file writes: a reader never sees half a file and a crash during a save never
// loses the previous content.

#include "files/FileDescriptor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::files {

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and renames it
// over `path`. `mode` sets the file's permissions; without it an existing file keeps its own and
// a new file gets 0666 less the umask. First the temporary files that interrupted saves of
// `path` left are removed. Throws std::system_error; `path` is then unchanged.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::optional<std::filesystem::perms> mode = std::nullopt);

// The same save for content made piece by piece, so that a large file never has to stand whole
// in memory. Owns the temporary file until Commit renames it over `path`; a writer destroyed
// before that removes it and leaves `path` as it was. Every call that fails throws
// std::system_error.
//
//   AtomicFileWriter file(path);
//   for (...) file.Write(piece);
//   file.Commit();
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path, std::optional<std::filesystem::perms> mode = std::nullopt);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Sets the mode, flushes the file to disk and renames it over the path. Once.
    void Commit();

private:
    // How much is written before the disk is asked to start on it.
    static constexpr std::size_t kWriteBehind = 1 << 20;
    void WriteAll(std::string_view bytes);

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    mode_t mode_;
    FileDescriptor fd_;
    std::size_t written_ = 0;
    std::size_t flushedFrom_ = 0; // where the part not yet handed to the disk begins
    bool committed_ = false;
};

} // namespace platform::files
