#pragma once
// The server runs whether or not its window can be seen: without a display, and with no
// platform named, its window goes to Qt's offscreen platform and the server says so. A platform
// Qt does not have, or a VNC port the server cannot take, ends it before it does anything.

#include "desktop/DisplayProbe.h"

#include <string>

enum class ServerWindow {
    OnDisplay,  // the window is shown on the display Qt finds (or the platform named)
    Windowless, // no display could be opened: the window lives offscreen
    Impossible, // the platform the user named has no display to open, does not exist, or
                // cannot listen on its VNC port
};

struct ServerDisplay {
    ServerWindow window = ServerWindow::OnDisplay;
    std::string message; // for a person, one line; empty when the window is shown
    // The platform entry the user named and Qt starts on ("vnc:port=5900"); empty when none.
    std::string platformEntry;
};

ServerDisplay ChooseServerDisplay(const platform::desktop::DisplayCheck& check);

// Checks the environment and command line, tells Qt the platform to use and writes the message
// when impossible (standard error); a windowless start's message is the caller's to write once
// it runs as the one copy.
ServerDisplay PrepareServerDisplay(int argc, char** argv);
