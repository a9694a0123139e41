#include "support/NoDisplay.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {

// An X server holds /tmp/.XN-lock and listens on /tmp/.X11-unix/XN, or on the abstract socket
// of the same name, which /proc/net/unix lists with a leading "@".
bool X11DisplayInUse(int number, const std::string& unixSockets) {
    const std::string n = std::to_string(number);
    return std::filesystem::exists("/tmp/.X" + n + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + n) ||
           unixSockets.find("@/tmp/.X11-unix/X" + n + "\n") != std::string::npos;
}

} // namespace

std::string UnansweredX11Display() {
    const std::string unixSockets = ReadAll("/proc/net/unix");
    for (int number = 90; number < 1000; ++number)
        if (!X11DisplayInUse(number, unixSockets))
            return ":" + std::to_string(number);
    throw std::runtime_error("every X display number from 90 to 999 is in use");
}

} // namespace testsupport
