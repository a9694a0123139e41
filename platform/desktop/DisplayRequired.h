#pragma once
// The desktop programs are nothing without their window: without a display they end with one
// line of their own that says what is missing and how to get a display, never with Qt's abort.

#include "desktop/DisplayProbe.h"

#include <ostream>
#include <string>
#include <string_view>

namespace platform::desktop {

// "Shelvor cannot start: it needs a display and DISPLAY is not set. ..." (one line).
std::string NoDisplayLine(std::string_view program, const DisplayCheck& check);

// Prepares Qt's platform and returns true when the window can be shown; otherwise writes
// NoDisplayLine to `out` and returns false.
bool PrepareDisplay(std::string_view program, const DisplaySources& sources, std::ostream& out);

// The same for the running program: its environment and command line, the line on stderr.
bool PrepareDisplay(std::string_view program, int argc, char** argv);

} // namespace platform::desktop
