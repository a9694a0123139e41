#pragma once
// Serialises a load-change-save sequence on one file: a mutex per path inside the process and
// flock on the sidecar ".NAME.lock" in the same folder across processes. The sidecar is never
// renamed or removed, so every process locks the same inode.

#include <filesystem>
#include <memory>

namespace platform::files {

// Owns the in-process mutex of the path and the flock on its sidecar for its lifetime.
// Waits until both are free. When the sidecar cannot be created (read-only folder), only the
// in-process lock is held: the save that follows will fail on its own terms.
class FileUpdateLock {
public:
    explicit FileUpdateLock(const std::filesystem::path& path);
    ~FileUpdateLock();
    FileUpdateLock(FileUpdateLock&&) noexcept;
    FileUpdateLock& operator=(FileUpdateLock&&) noexcept;
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    // The sidecar lock file's path for `path`.
    static std::filesystem::path SidecarFor(const std::filesystem::path& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform::files
