#pragma once
// Owns one file descriptor (a listening or connected socket, an event counter) and closes it.

#include <string>
#include <utility>

#include <unistd.h>

namespace platform::media {

class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int owned) noexcept : fd_(owned) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    void reset() noexcept {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

// A non-blocking IPv4 TCP socket listening on `address`:`port`. Throws std::runtime_error with
// the system's text when it cannot be bound.
UniqueFd ListenTcp(const std::string& address, unsigned short port);

// A non-blocking event counter for waking a poll loop. Throws std::runtime_error on failure.
UniqueFd MakeWakeEvent();
void SignalWakeEvent(int fd) noexcept;
void DrainWakeEvent(int fd) noexcept;

} // namespace platform::media
