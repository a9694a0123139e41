#pragma once
// One running copy per program name and user: a lock file held by the first copy, and a local
// socket on which the first copy receives two numbers from every later start, and tells anyone
// who asks the VNC port its window shows on.
//
// Owns a QLockFile and, once listening, a QLocalServer. A copy that is killed leaves its lock
// file behind; the next start finds that the process written in it is gone and takes the lock
// over, so a dead copy never blocks the program.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLockFile;
class QLocalServer;

namespace platform::desktop {

// The per-user folder for lock files and sockets ($XDG_RUNTIME_DIR, else a private folder in
// the temporary folder).
std::filesystem::path DefaultInstanceFolder();

class InstanceChannel {
public:
    InstanceChannel(std::string name, std::filesystem::path folder = DefaultInstanceFolder());
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Takes the lock when no live copy holds it. True: this process is the first copy and keeps
    // the lock until it ends. Throws std::runtime_error when the lock file cannot be created at
    // all (the folder is missing or not writable).
    bool TryBecomeFirst();

    // A later start, after TryBecomeFirst: the process id of the copy holding the lock, as
    // its lock file says; nothing when it says none.
    std::optional<long long> FirstCopyProcess() const;

    // First copy only: accept messages from later starts on the Qt event loop. Each message's
    // two numbers go to `onMessage`. Throws std::runtime_error with Qt's text when the socket
    // cannot be opened.
    void Listen(std::function<void(int first, int second)> onMessage);

    // A later start: hands the two numbers to the first copy. False when no first copy listens
    // (it is still starting, or has no window yet) or it did not confirm within `timeout`.
    bool SendToFirst(int first, int second,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    // First copy: the VNC port its window shows on, told to whoever asks (0: not on VNC).
    void SetVncPort(int port) noexcept { vncPort_ = port; }

    // Anyone: the VNC port the first copy's window shows on (0 when it is not on VNC); nothing
    // when no first copy answers within `timeout`. The first copy changes nothing for it.
    std::optional<int> AskFirstForVncPort(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) const;

    std::filesystem::path LockFilePath() const;
    std::filesystem::path SocketPath() const;

private:
    std::string name_;
    std::filesystem::path folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(int, int)> onMessage_;
    int vncPort_ = 0;
};

} // namespace platform::desktop
