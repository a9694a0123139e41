// Whether the display Qt is about to use can be opened, for every way of naming one: fake
// X and Wayland connections stand in for real displays.
#include "desktop/DisplayRequired.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::desktop::CheckDisplay;
using platform::desktop::DisplaySources;

// An empty chosenPlatform means no platform was named; x11 and wayland are the display names, with
// nullopt for unset and an empty name counting as none; platformToUse is empty unless a platform
// other than the default must be chosen.
struct DisplayCase {
    std::string name;
    std::string chosenPlatform;
    std::optional<std::string> x11;
    std::optional<std::string> wayland;
    bool waylandPlatformInstalled;
    // expected
    bool usable;
    std::string platformToUse;
    std::string problem;
};

// Test names show the name, not the bytes.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

// ":0" and "wayland-0" answer; nothing else does.
DisplaySources Sources(const DisplayCase& c) {
    DisplaySources sources;
    sources.chosenPlatform = c.chosenPlatform;
    sources.x11 = c.x11;
    sources.wayland = c.wayland;
    // Only ":0" opens and only "wayland-0" answers, so ":99" and "wayland-9" stand for displays
    // that are gone.
    sources.openX11 = [](const std::string& display) { return display == ":0"; };
    sources.reachWayland = [](const std::string& display) { return display == "wayland-0"; };
    sources.waylandPlatformInstalled = c.waylandPlatformInstalled;
    return sources;
}

class DisplayProbe : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayProbe, JudgesTheDisplayQtWouldUse) {
    const auto& c = GetParam();
    const auto check = CheckDisplay(Sources(c));
    EXPECT_EQ(check.usable, c.usable);
    // platformChosen reports whether a platform was named at all.
    EXPECT_EQ(check.platformChosen, !c.chosenPlatform.empty());
    EXPECT_EQ(check.platformToUse, c.platformToUse);
    EXPECT_EQ(check.problem, c.problem);
}

// Expected problem texts are shared because several cases, and the combined texts, build on them.
const std::string kNoneSet = "DISPLAY and WAYLAND_DISPLAY are not set";
const std::string kDeadX = "the X display \":99\" cannot be opened";

// X11 wins when both answer, and platformToUse stays empty. Wayland is picked only when it alone
// answers and Qt's Wayland platform is installed; otherwise both failures are joined with " and ".
// Named offscreen or VNC platforms need no display even with a dead X display. A list separated by
// ";" is tried in order, and options after ":" in an entry, as in "xcb:foo", do not change which
// display it needs.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayProbe,
    ::testing::Values(
        DisplayCase{"X11Answers", "", ":0", std::nullopt, false, true, "", ""},
        DisplayCase{"NothingNamed", "", std::nullopt, std::nullopt, false, false, "", kNoneSet},
        DisplayCase{"EmptyNamesCountAsNone", "", "", "", false, false, "", kNoneSet},
        DisplayCase{"X11NotAnswering", "", ":99", std::nullopt, false, false, "", kDeadX},
        DisplayCase{"OnlyWaylandAnswersSoItIsChosen", "", std::nullopt, "wayland-0", true, true,
                    "wayland", ""},
        DisplayCase{"X11PreferredWhenBothAnswer", "", ":0", "wayland-0", true, true, "", ""},
        DisplayCase{"WaylandWithoutQtsPlatform", "", ":99", "wayland-0", false, false, "",
                    kDeadX + " and Qt's Wayland platform is not installed"},
        DisplayCase{"WaylandNotAnswering", "", std::nullopt, "wayland-9", true, false, "",
                    "DISPLAY is not set and the Wayland display \"wayland-9\" does not answer"},
        DisplayCase{"OffscreenNeedsNoDisplay", "offscreen", std::nullopt, std::nullopt, false,
                    true, "", ""},
        DisplayCase{"VncNeedsNoDisplay", "vnc:port=5900", ":99", std::nullopt, false, true, "",
                    ""},
        DisplayCase{"ChosenX11Answers", "xcb", ":0", std::nullopt, false, true, "", ""},
        DisplayCase{"ChosenX11NotAnswering", "xcb", ":99", "wayland-0", true, false, "", kDeadX},
        DisplayCase{"ChosenListFallsBackToX11", "wayland;xcb", ":0", std::nullopt, false, true,
                    "", ""},
        DisplayCase{"ChosenListWithNothingAnswering", "wayland;xcb:foo", std::nullopt,
                    std::nullopt, false, false, "",
                    "WAYLAND_DISPLAY is not set and DISPLAY is not set"}),
    [](const auto& info) { return info.param.name; });

// Default sources name nothing, so the message is "<program> cannot start: it needs a display and
// " plus the problem, then the same advice for every missing display, on one line.
TEST(DisplayRequired, ExplainsInOneLineWhatIsMissingAndHowToGetIt) {
    DisplaySources sources;
    std::ostringstream out;
    EXPECT_FALSE(platform::desktop::PrepareDisplay("Shelvor", sources, out));
    EXPECT_EQ(out.str(),
              "Shelvor cannot start: it needs a display and " + kNoneSet +
                  ". Start it in a desktop session, over `ssh -X`, or with "
                  "QT_QPA_PLATFORM=vnc:port=5900 and a VNC viewer.\n");
}

// Platforms whose plug-ins are "installed" here, and VNC ports of which only 5901 is taken.
DisplaySources PlatformSources(const std::string& chosen) {
    // The X display ":99" never opens; three platforms count as installed; vncPortProblem returns
    // an empty string for a free port and an error text for 5901.
    DisplaySources sources;
    sources.chosenPlatform = chosen;
    sources.x11 = ":99";
    sources.openX11 = [](const std::string&) { return false; };
    sources.installedPlatforms = [] { return std::vector<std::string>{"offscreen", "vnc", "xcb"}; };
    sources.vncPortProblem = [](int port) {
        return port == 5901 ? std::string("Address already in use") : std::string();
    };
    return sources;
}

// platformEntry is the list entry that would be started, in the spelling it was given.
struct PlatformCase {
    std::string name;
    std::string chosenPlatform;
    // expected
    platform::desktop::DisplayFault fault;
    std::string problem;
    std::string platformEntry;
};

void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class ChosenPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ChosenPlatform, IsJudgedAsQtWouldStartOnIt) {
    const auto& c = GetParam();
    const auto check = CheckDisplay(PlatformSources(c.chosenPlatform));
    // A check is usable exactly when it finds no fault.
    EXPECT_EQ(check.usable, c.fault == platform::desktop::DisplayFault::None);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.platformEntry, c.platformEntry);
}

using platform::desktop::DisplayFault;
// Listed after an unknown name only when no entry could be started; when a later entry fails for
// another reason, that reason is given instead.
const std::string kInstalled = " (it has offscreen, vnc, xcb)";

// Names are matched without regard to case, and the entry is kept as written ("OffScreen").
// Unknown entries in a list are passed over, and their problems are joined with the next failure.
// A VNC entry is judged by its port alone, and a taken port ends the check even if later entries
// could start.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ChosenPlatform,
    ::testing::Values(
        PlatformCase{"UnknownName", "bogus", DisplayFault::UnknownPlatform,
                     "Qt has no platform called \"bogus\"" + kInstalled, ""},
        PlatformCase{"NamesMatchWithoutRegardToCase", "OffScreen", DisplayFault::None, "",
                     "OffScreen"},
        PlatformCase{"UnknownNamePassedOverInAList", "bogus;offscreen", DisplayFault::None, "",
                     "offscreen"},
        PlatformCase{"OnlyUnknownNamesInAList", "bogus;other", DisplayFault::UnknownPlatform,
                     "Qt has no platform called \"bogus\" and Qt has no platform called "
                     "\"other\"" + kInstalled, ""},
        PlatformCase{"UnknownNameAndNoDisplay", "bogus;xcb", DisplayFault::NoDisplay,
                     "Qt has no platform called \"bogus\" and the X display \":99\" cannot "
                     "be opened", ""},
        PlatformCase{"FreeVncPort", "vnc:size=800x600:port=5902", DisplayFault::None, "",
                     "vnc:size=800x600:port=5902"},
        PlatformCase{"TakenVncPort", "vnc:port=5901", DisplayFault::VncPortTaken,
                     "the VNC port 5901 cannot be used (Address already in use)", ""},
        // Qt loads the VNC platform whatever its port: a later entry never gets its turn.
        PlatformCase{"TakenVncPortBeforeAnotherPlatform", "vnc:port=5901;offscreen",
                     DisplayFault::VncPortTaken,
                     "the VNC port 5901 cannot be used (Address already in use)", ""}),
    [](const auto& info) { return info.param.name; });

// Qt's platforms that draw on a device of the machine: /dev/fb1 and a DRM card opens when a
// case offers one; every other device is missing.
struct DeviceCase {
    // drmCard offers /dev/dri/card0 to the probe; eglfsIntegration names the integration the eglfs
    // platform would use, empty for its default.
    std::string name;
    std::string chosenPlatform;
    bool drmCard;
    std::string eglfsIntegration;
    // expected
    DisplayFault fault;
    std::string problem;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class DevicePlatform : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePlatform, IsUsableOnlyWithItsDevice) {
    const auto& c = GetParam();
    // Starts from PlatformSources for the dead X display and VNC ports, then swaps in platforms
    // that draw on devices.
    auto sources = PlatformSources(c.chosenPlatform);
    sources.installedPlatforms = [] {
        return std::vector<std::string>{"eglfs", "linuxfb", "minimalegl", "offscreen", "xcb"};
    };
    // c is captured by reference; it outlives the lambda because CheckDisplay runs within this
    // test body.
    sources.drmDevices = [&c] {
        return c.drmCard ? std::vector<std::string>{"/dev/dri/card0"} : std::vector<std::string>{};
    };
    // Only /dev/fb1 and the DRM card open; an empty string means the device can be used.
    sources.deviceProblem = [](const std::string& device) {
        return device == "/dev/fb1" || device == "/dev/dri/card0"
                   ? std::string()
                   : std::string("No such file or directory");
    };
    sources.eglfsIntegration = c.eglfsIntegration;
    const auto check = CheckDisplay(sources);
    EXPECT_EQ(check.usable, c.fault == DisplayFault::None);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.problem, c.problem);
}

// With no fb= option, linuxfb tries /dev/fb0, and that device's error is quoted.
const std::string kNoFramebuffer =
    "the Qt platform \"linuxfb\" draws on a framebuffer of this machine, and none can be opened "
    "(/dev/fb0: No such file or directory)";

// eglfs and minimalegl accept a DRM card or a framebuffer; naming /dev/fb1 makes linuxfb usable; a
// missing device ends the list. With the eglfs_x11 integration, eglfs needs the X display instead,
// so the fault becomes NoDisplay.
INSTANTIATE_TEST_SUITE_P(
    Devices, DevicePlatform,
    ::testing::Values(
        DeviceCase{"FramebufferMissing", "linuxfb", false, "", DisplayFault::NoDevice,
                   kNoFramebuffer},
        DeviceCase{"NamedFramebufferOpens", "linuxfb:fb=/dev/fb1", false, "", DisplayFault::None,
                   ""},
        DeviceCase{"EglWithoutCardOrFramebuffer", "eglfs", false, "", DisplayFault::NoDevice,
                   "the Qt platform \"eglfs\" draws on a DRM card or a framebuffer of this "
                   "machine, and none can be opened (/dev/fb0: No such file or directory)"},
        DeviceCase{"EglOnADrmCard", "eglfs", true, "", DisplayFault::None, ""},
        DeviceCase{"MinimalEglWithoutDevice", "minimalegl", false, "", DisplayFault::NoDevice,
                   "the Qt platform \"minimalegl\" draws on a DRM card or a framebuffer of this "
                   "machine, and none can be opened (/dev/fb0: No such file or directory)"},
        // Qt loads the platform and then aborts: a later entry never gets its turn.
        DeviceCase{"MissingDeviceBeforeAnotherPlatform", "linuxfb;offscreen", false, "",
                   DisplayFault::NoDevice, kNoFramebuffer},
        DeviceCase{"EglOnAnXDisplayNeedsTheDisplay", "eglfs", false, "eglfs_x11",
                   DisplayFault::NoDisplay, "the X display \":99\" cannot be opened"}),
    [](const auto& info) { return info.param.name; });

// Every device reports the same error, which the message quotes in parentheses before the advice
// given for a missing display.
TEST(DisplayRequired, SaysWhichDeviceAPlatformLacksAndWhatWorksInstead) {
    auto sources = PlatformSources("linuxfb");
    sources.installedPlatforms = [] { return std::vector<std::string>{"linuxfb"}; };
    sources.deviceProblem = [](const std::string&) { return std::string("Permission denied"); };
    std::ostringstream out;
    EXPECT_FALSE(platform::desktop::PrepareDisplay("Shelvor", sources, out));
    EXPECT_EQ(out.str(), "Shelvor cannot start: the Qt platform \"linuxfb\" draws on a framebuffer "
                         "of this machine, and none can be opened (/dev/fb0: Permission denied). "
                         "Start it in a desktop session, over `ssh -X`, or with "
                         "QT_QPA_PLATFORM=vnc:port=5900 and a VNC viewer.\n");
}

// With no platform plug-ins found, no name can be called unknown, so "custom" counts as usable.
TEST(DisplayProbe, JudgesNoNameUnknownWhenNoPlatformPluginIsFound) {
    auto sources = PlatformSources("custom");
    sources.installedPlatforms = [] { return std::vector<std::string>{}; };
    EXPECT_TRUE(CheckDisplay(sources).usable);
}

// For an unknown name the advice points to QT_QPA_PLATFORM instead of to a desktop session or VNC.
TEST(DisplayRequired, SaysWhichPlatformsThereAreForAnUnknownName) {
    std::ostringstream out;
    EXPECT_FALSE(platform::desktop::PrepareDisplay("Kestrom", PlatformSources("bogus"), out));
    EXPECT_EQ(out.str(), "Kestrom cannot start: Qt has no platform called \"bogus\"" + kInstalled +
                             ". Name one of those in QT_QPA_PLATFORM, or leave it unset.\n");
}

// The offered port, 5902, is one above the taken one, and vncPortProblem reports it free here.
TEST(DisplayRequired, OffersAnotherPortForATakenVncPort) {
    std::ostringstream out;
    EXPECT_FALSE(platform::desktop::PrepareDisplay("Ostrel", PlatformSources("vnc:port=5901"), out));
    EXPECT_EQ(out.str(), "Ostrel cannot start: the VNC port 5901 cannot be used (Address already "
                         "in use). Give it a free port: QT_QPA_PLATFORM=vnc:port=5902, or "
                         "another.\n");
}

// A usable platform prints nothing and lets the start go on.
TEST(DisplayRequired, SaysNothingWhenThePlatformNeedsNoDisplay) {
    DisplaySources sources;
    sources.chosenPlatform = "offscreen";
    std::ostringstream out;
    EXPECT_TRUE(platform::desktop::PrepareDisplay("Shelvor", sources, out));
    EXPECT_EQ(out.str(), "");
}

} // namespace
