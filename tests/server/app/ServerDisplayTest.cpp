// How the server's window is placed by what the display check found: shown (and on which
// platform entry, which its companions start from), offscreen with a word, or not at all.
#include "ServerDisplay.h"

#include <gtest/gtest.h>

namespace {

using platform::desktop::DisplayCheck;
using platform::desktop::DisplayFault;

TEST(ServerDisplay, KeepsThePlatformEntryItIsShownOn) {
    DisplayCheck check;
    check.platformChosen = true;
    check.platformEntry = "vnc:port=5900";
    const auto display = ChooseServerDisplay(check);
    EXPECT_EQ(display.window, ServerWindow::OnDisplay);
    EXPECT_EQ(display.platformEntry, "vnc:port=5900");
    EXPECT_EQ(display.message, "");
}

TEST(ServerDisplay, EndsOnATakenVncPortOrAnUnknownPlatformWithTheProgramsLine) {
    for (const auto fault : {DisplayFault::VncPortTaken, DisplayFault::UnknownPlatform}) {
        DisplayCheck check;
        check.usable = false;
        check.platformChosen = true;
        check.fault = fault;
        check.problem = "the problem";
        const auto display = ChooseServerDisplay(check);
        EXPECT_EQ(display.window, ServerWindow::Impossible);
        EXPECT_EQ(display.message.rfind("Halvik cannot start: the problem. ", 0), 0u)
            << display.message;
    }
}

TEST(ServerDisplay, RunsWindowlessWithoutADisplayNobodyAskedFor) {
    DisplayCheck check;
    check.usable = false;
    check.fault = DisplayFault::NoDisplay;
    check.problem = "DISPLAY is not set";
    const auto display = ChooseServerDisplay(check);
    EXPECT_EQ(display.window, ServerWindow::Windowless);
    EXPECT_EQ(display.message.rfind("Halvik runs without its window: DISPLAY is not set.", 0), 0u);
}

} // namespace
