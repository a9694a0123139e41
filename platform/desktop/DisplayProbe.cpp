#include "desktop/DisplayProbe.h"

#include "desktop/QtPlatforms.h"
#include "desktop/VncPlatform.h"
#include "files/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace platform::desktop {

namespace {

bool IsNamed(const std::optional<std::string>& display) {
    return display && !display->empty();
}

// One entry of a platform list ("vnc:port=5900" is "vnc"), lower case as Qt matches it.
std::string PlatformName(std::string_view entry) {
    std::string name(entry.substr(0, entry.find(':')));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The entries of a platform list that name a platform, in Qt's order of trying them.
std::vector<std::string_view> PlatformEntries(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const auto end = list.find(';');
        if (const auto entry = list.substr(0, end); !PlatformName(entry).empty())
            entries.push_back(entry);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return entries;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

void AddProblem(std::string& problems, const std::string& problem) {
    problems += (problems.empty() ? "" : " and ") + problem;
}

bool X11Works(const DisplaySources& sources) {
    return IsNamed(sources.x11) && sources.openX11 && sources.openX11(*sources.x11);
}

bool WaylandWorks(const DisplaySources& sources) {
    return IsNamed(sources.wayland) && sources.waylandPlatformInstalled && sources.reachWayland &&
           sources.reachWayland(*sources.wayland);
}

std::string X11Problem(const DisplaySources& sources) {
    if (!IsNamed(sources.x11))
        return "DISPLAY is not set";
    return "the X display \"" + *sources.x11 + "\" cannot be opened";
}

std::string WaylandProblem(const DisplaySources& sources) {
    if (!IsNamed(sources.wayland))
        return "WAYLAND_DISPLAY is not set";
    if (!sources.waylandPlatformInstalled)
        return "Qt's Wayland platform is not installed";
    return "the Wayland display \"" + *sources.wayland + "\" does not answer";
}

// Why Qt's own choice (X first, Wayland when its platform is installed) finds no display.
std::string DefaultProblem(const DisplaySources& sources) {
    if (!IsNamed(sources.x11) && !IsNamed(sources.wayland))
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    if (!IsNamed(sources.wayland))
        return X11Problem(sources);
    return X11Problem(sources) + " and " + WaylandProblem(sources);
}

// Qt takes the VNC platform whether or not its server can listen: the port decides.
DisplayCheck CheckVncPort(const DisplaySources& sources, std::string_view entry) {
    DisplayCheck check;
    check.platformChosen = true;
    const int port = VncPort(entry);
    const std::string why = sources.vncPortProblem ? sources.vncPortProblem(port) : std::string();
    if (why.empty()) {
        check.platformEntry = std::string(entry);
        return check;
    }
    check.usable = false;
    check.fault = DisplayFault::VncPortTaken;
    check.vncPort = port;
    check.problem = "the VNC port " + std::to_string(port) + " cannot be used (" + why + ")";
    return check;
}

// Qt's platforms that draw on a device of the machine rather than through a display server.
struct DevicePlatform {
    std::string_view name;
    bool framebuffer; // can draw on the framebuffer device
    bool drm;         // can draw on a DRM card
};

constexpr DevicePlatform kDevicePlatforms[] = {
    {"linuxfb", true, false},
    {"eglfs", true, true},
    {"minimalegl", true, true},
    {"vkkhrdisplay", false, true},
};

const DevicePlatform* FindDevicePlatform(std::string_view name) {
    for (const auto& platform : kDevicePlatforms)
        if (platform.name == name)
            return &platform;
    return nullptr;
}

// The framebuffer an entry names ("linuxfb:fb=/dev/fb1"), else Qt's first one.
std::string FramebufferOf(std::string_view entry) {
    constexpr std::string_view kParameter = ":fb=";
    const auto at = entry.find(kParameter);
    if (at == std::string_view::npos)
        return "/dev/fb0";
    const auto value = entry.substr(at + kParameter.size());
    return std::string(value.substr(0, value.find(':')));
}

// Why a device platform cannot draw here; empty when one of its devices opens.
std::string DeviceProblem(const DisplaySources& sources, const DevicePlatform& platform,
                          std::string_view entry) {
    std::vector<std::string> devices;
    if (platform.drm && sources.drmDevices)
        devices = sources.drmDevices();
    if (platform.framebuffer)
        devices.push_back(FramebufferOf(entry));
    std::string reasons;
    for (const auto& device : devices) {
        const std::string why = sources.deviceProblem ? sources.deviceProblem(device) : "";
        if (why.empty())
            return {};
        reasons += (reasons.empty() ? "" : "; ") + device + ": " + why;
    }
    const std::string needs = platform.drm && platform.framebuffer ? "a DRM card or a framebuffer"
                              : platform.drm                       ? "a DRM card (/dev/dri/card*)"
                                                                   : "a framebuffer";
    return "the Qt platform \"" + std::string(platform.name) + "\" draws on " + needs +
           " of this machine, and none can be opened (" +
           (reasons.empty() ? "/dev/dri has no card" : reasons) + ")";
}

DisplayCheck CheckChosenPlatform(const DisplaySources& sources) {
    DisplayCheck check;
    check.platformChosen = true;
    const auto installed =
        sources.installedPlatforms ? sources.installedPlatforms() : std::vector<std::string>{};
    std::string problems;
    bool onlyUnknownNames = true;
    // Qt passes over a name it has no plug-in for and takes the first platform that loads.
    // Where no plug-in was found at all, Qt has them where the check does not look: no name is
    // judged unknown.
    for (const auto entry : PlatformEntries(sources.chosenPlatform)) {
        const auto name = PlatformName(entry);
        if (!installed.empty() &&
            std::find(installed.begin(), installed.end(), name) == installed.end()) {
            AddProblem(problems, "Qt has no platform called \"" + name + "\"");
            continue;
        }
        onlyUnknownNames = false;
        if (IsVncPlatform(entry))
            return CheckVncPort(sources, entry);
        const bool eglfsOnX11 =
            name == "eglfs" && sources.eglfsIntegration.find("x11") != std::string::npos;
        // Qt loads such a platform whatever its device, and then aborts: a later entry never
        // gets its turn.
        if (const auto* device = FindDevicePlatform(name); device && !eglfsOnX11) {
            check.problem = DeviceProblem(sources, *device, entry);
            if (check.problem.empty()) {
                check.platformEntry = std::string(entry);
            } else {
                check.usable = false;
                check.fault = DisplayFault::NoDevice;
            }
            return check;
        }
        const bool x11 = name == "xcb" || eglfsOnX11;
        const bool wayland = name.rfind("wayland", 0) == 0;
        // Every other platform (offscreen, minimal, linuxfb...) opens no display.
        if ((!x11 && !wayland) || (x11 && X11Works(sources)) ||
            (wayland && WaylandWorks(sources))) {
            check.platformEntry = std::string(entry);
            return check;
        }
        AddProblem(problems, x11 ? X11Problem(sources) : WaylandProblem(sources));
    }
    check.usable = false;
    check.fault = onlyUnknownNames ? DisplayFault::UnknownPlatform : DisplayFault::NoDisplay;
    check.problem = problems;
    if (onlyUnknownNames)
        check.problem += " (it has " + Joined(installed) + ")";
    return check;
}

// WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, or gives the socket's full path.
std::optional<std::string> WaylandSocketPath(const std::string& display) {
    if (!display.empty() && display.front() == '/')
        return display;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return std::nullopt;
    return std::string(runtime) + "/" + display;
}

bool ConnectWayland(const std::string& display) {
    const auto path = WaylandSocketPath(display);
    sockaddr_un address{};
    if (!path || path->size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    const files::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.valid() &&
           ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool OpenX11(const std::string& display) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> connection(
        XOpenDisplay(display.c_str()), &XCloseDisplay);
    return connection != nullptr;
}

std::string DeviceOpenProblem(const std::string& device) {
    const files::FileDescriptor opened(::open(device.c_str(), O_RDWR | O_CLOEXEC));
    return opened.valid() ? std::string() : std::strerror(errno);
}

std::vector<std::string> DrmCards() {
    std::vector<std::string> cards;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().rfind("card", 0) == 0)
            cards.push_back(entry->path().string());
    std::sort(cards.begin(), cards.end());
    return cards;
}

bool WaylandPlatformInstalled(const std::vector<std::string>& installed) {
    return std::any_of(installed.begin(), installed.end(),
                       [](const std::string& name) { return name.rfind("wayland", 0) == 0; });
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Qt takes `-platform NAME` (or `--platform`) before QT_QPA_PLATFORM.
std::string ChosenPlatform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    return Environment("QT_QPA_PLATFORM").value_or("");
}

} // namespace

DisplayCheck CheckDisplay(const DisplaySources& sources) {
    if (!PlatformEntries(sources.chosenPlatform).empty())
        return CheckChosenPlatform(sources);
    DisplayCheck check;
    if (X11Works(sources))
        return check;
    // Qt tries X first unless told otherwise, and without X that ends in its abort.
    if (WaylandWorks(sources)) {
        check.platformToUse = "wayland";
        return check;
    }
    check.usable = false;
    check.fault = DisplayFault::NoDisplay;
    check.problem = DefaultProblem(sources);
    return check;
}

DisplaySources DisplaySourcesFromEnvironment(int argc, char** argv) {
    DisplaySources sources;
    sources.chosenPlatform = ChosenPlatform(argc, argv);
    sources.x11 = Environment("DISPLAY");
    sources.wayland = Environment("WAYLAND_DISPLAY");
    sources.openX11 = OpenX11;
    sources.reachWayland = ConnectWayland;
    sources.waylandPlatformInstalled =
        IsNamed(sources.wayland) && WaylandPlatformInstalled(InstalledQtPlatforms());
    sources.installedPlatforms = InstalledQtPlatforms;
    sources.vncPortProblem = TcpPortProblem;
    sources.deviceProblem = DeviceOpenProblem;
    sources.drmDevices = DrmCards;
    sources.eglfsIntegration = Environment("QT_QPA_EGLFS_INTEGRATION").value_or("");
    return sources;
}

void ApplyDisplayCheck(const DisplayCheck& check) {
    if (!check.platformToUse.empty())
        ::setenv("QT_QPA_PLATFORM", check.platformToUse.c_str(), 1);
    // Also when it came by `-platform`: the program tells its VNC port from the environment.
    if (IsVncPlatform(check.platformEntry))
        ::setenv("QT_QPA_PLATFORM", check.platformEntry.c_str(), 1);
}

} // namespace platform::desktop
