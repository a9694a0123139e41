#pragma once
// A private X server (Xvfb) for one test program: started on a display number it picks itself
// (-displayfd), listening on its local socket only, and ended with the object.

#include <chrono>
#include <string>
#include <sys/types.h>

namespace testsupport {

class XvfbServer {
public:
    // Throws std::runtime_error when Xvfb cannot be started or names no display in time.
    explicit XvfbServer(std::string screen = "1280x1024x24",
                        std::chrono::seconds timeout = std::chrono::seconds(30));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const noexcept { return display_; }

private:
    void Stop() noexcept;

    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testsupport
