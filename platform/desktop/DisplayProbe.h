#pragma once
// Whether the display Qt is about to use can be opened, judged before the application object
// exists: Qt meets a missing display, a platform name it has no plug-in for, or a platform whose
// device (a framebuffer, a DRM card) is missing, with an abort and a core file, which leaves the
// user only its own text; and its VNC platform meets a port it cannot take by running out of
// every viewer's sight.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

// What the check reads; the real environment by DisplaySourcesFromEnvironment, tests their own.
struct DisplaySources {
    // The platform named by `-platform` or QT_QPA_PLATFORM; empty when none (an empty
    // QT_QPA_PLATFORM leaves the choice to Qt, like an unset one).
    std::string chosenPlatform;
    std::optional<std::string> x11;      // DISPLAY
    std::optional<std::string> wayland; // WAYLAND_DISPLAY
    std::function<bool(const std::string& display)> openX11;
    std::function<bool(const std::string& display)> reachWayland;
    // Qt can show windows on Wayland only with its Wayland platform plug-in installed.
    bool waylandPlatformInstalled = false;
    // The platform names Qt has plug-ins for, lower case; null or none found takes every name
    // as installed.
    std::function<std::vector<std::string>()> installedPlatforms;
    // Why a VNC server cannot listen on a port; empty when it can. Null takes every port.
    std::function<std::string(int port)> vncPortProblem;
    // Why a device file cannot be opened to draw on (its error text); empty when it can. Null
    // takes every device as there.
    std::function<std::string(const std::string& device)> deviceProblem;
    // The machine's DRM devices (/dev/dri/card*), which Qt's EGL and Vulkan platforms draw on.
    std::function<std::vector<std::string>()> drmDevices;
    // QT_QPA_EGLFS_INTEGRATION: "eglfs_x11" puts eglfs on an X display instead of a device.
    std::string eglfsIntegration;
};

enum class DisplayFault {
    None,
    NoDisplay,       // the platform needs a display that cannot be opened
    UnknownPlatform, // no plug-in has the name the user gave
    VncPortTaken,    // Qt's VNC server could not listen on its port
    NoDevice,        // the platform draws on a device (framebuffer, DRM) this machine lacks
};

struct DisplayCheck {
    bool usable = true;          // Qt will find the display it starts on
    bool platformChosen = false; // the user named a platform
    // The platform to tell Qt when only the way it would not try first works ("wayland");
    // empty leaves Qt's own choice.
    std::string platformToUse;
    // The entry of the user's platform list that Qt will start on ("vnc:port=5901"); empty
    // when the user named none.
    std::string platformEntry;
    // When not usable: what is missing, for a person ("DISPLAY and WAYLAND_DISPLAY are not set").
    std::string problem;
    DisplayFault fault = DisplayFault::None;
    int vncPort = 0; // the port that could not be taken (VncPortTaken)
};

DisplayCheck CheckDisplay(const DisplaySources& sources);

// The environment, the command line's `-platform` and the real connections.
DisplaySources DisplaySourcesFromEnvironment(int argc, char** argv);

// Tells Qt the platform the check settled on, if it settled on one; a VNC entry goes to
// QT_QPA_PLATFORM however it was named, where the running program finds its port.
void ApplyDisplayCheck(const DisplayCheck& check);

} // namespace platform::desktop
