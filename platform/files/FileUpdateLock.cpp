#include "files/FileUpdateLock.h"

#include "files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace platform::files {
namespace {

// One mutex per absolute path for the life of the process. It keeps the threads of this process
// in order even where the sidecar cannot be created (a read-only folder).
std::mutex& MutexFor(const std::filesystem::path& path) {
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> registry;
    std::lock_guard guard(registryLock);
    auto& slot = registry[path.string()];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

std::filesystem::path Canonical(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return path.lexically_normal();
    auto folder = std::filesystem::weakly_canonical(absolute.parent_path(), ec);
    if (ec)
        return absolute.lexically_normal();
    return folder / absolute.filename();
}

} // namespace

struct FileUpdateLock::State {
    std::unique_lock<std::mutex> inProcess;
    FileDescriptor sidecar;

    ~State() {
        if (sidecar.valid())
            ::flock(sidecar.get(), LOCK_UN);
    }
};

FileUpdateLock::FileUpdateLock(const std::filesystem::path& path) : state_(std::make_unique<State>()) {
    const auto canonical = Canonical(path);
    state_->inProcess = std::unique_lock(MutexFor(canonical));
    const auto sidecar = SidecarFor(canonical);
    FileDescriptor fd(::open(sidecar.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid())
        return;
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return;
    }
    state_->sidecar = std::move(fd);
}

FileUpdateLock::~FileUpdateLock() = default;
FileUpdateLock::FileUpdateLock(FileUpdateLock&&) noexcept = default;
FileUpdateLock& FileUpdateLock::operator=(FileUpdateLock&&) noexcept = default;

std::filesystem::path FileUpdateLock::SidecarFor(const std::filesystem::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".lock");
}

} // namespace platform::files
