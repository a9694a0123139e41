/*
 * Turns a display check into one of three outcomes and acts on it. ChooseServerDisplay only maps
 * the check's fields to a window kind, a message and a platform entry. PrepareServerDisplay builds
 * the check from the environment and arguments, then applies it, switches Qt to offscreen, or
 * writes the message to standard error.
 */
#include "ServerDisplay.h"

#include "desktop/DisplayRequired.h"

#include <cstdlib>
#include <iostream>

ServerDisplay ChooseServerDisplay(const platform::desktop::DisplayCheck& check) {
    // A usable display passes the platform entry on and carries no message.
    if (check.usable)
        return {ServerWindow::OnDisplay, {}, check.platformEntry};
    // Any fault other than NoDisplay is impossible whether or not a platform was named; its line
    // comes from CannotStartLine.
    if (check.fault != platform::desktop::DisplayFault::NoDisplay)
        return {ServerWindow::Impossible, platform::desktop::CannotStartLine("Halvik", check), {}};
    // No display while a platform was named ends the start rather than falling back offscreen.
    if (check.platformChosen)
        return {ServerWindow::Impossible,
                "Halvik cannot start: the Qt platform it was told to use needs a display and " +
                    check.problem + ".",
                {}};
    // Only the case of no display and no platform named reaches the windowless outcome.
    return {ServerWindow::Windowless,
            "Halvik runs without its window: " + check.problem +
                ". To see the window and its first-run wizard, start the server over `ssh -X` "
                "or with QT_QPA_PLATFORM=vnc:port=5900 and a VNC viewer.",
            {}};
}

ServerDisplay PrepareServerDisplay(int argc, char** argv) {
    const auto check =
        platform::desktop::CheckDisplay(platform::desktop::DisplaySourcesFromEnvironment(argc, argv));
    auto display = ChooseServerDisplay(check);
    switch (display.window) {
    case ServerWindow::OnDisplay:
        platform::desktop::ApplyDisplayCheck(check);
        break;
    case ServerWindow::Windowless:
        // The message waits for the single-start check: a second start only hands over.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        break;
    case ServerWindow::Impossible:
        std::cerr << display.message << std::endl;
        break;
    }
    return display;
}
