#pragma once
// The desktop programs are nothing without their window: without a display, on a platform Qt
// does not have, or on a VNC port they cannot take, they end with one line of their own that
// says what is wrong and what to do, before they take any lock or change any file, never with
// Qt's abort or out of sight.

#include "desktop/DisplayProbe.h"

#include <ostream>
#include <string>
#include <string_view>

namespace platform::desktop {

// "Shelvor cannot start: it needs a display and DISPLAY is not set. ..." (one line).
std::string NoDisplayLine(std::string_view program, const DisplayCheck& check);

// The one line for a check that is not usable, whatever its fault: NoDisplayLine for a missing
// display, else what was wrong with the platform named and how to name one that works.
std::string CannotStartLine(std::string_view program, const DisplayCheck& check);

// Prepares Qt's platform and returns true when the window can be shown; otherwise writes
// CannotStartLine to `out` and returns false.
bool PrepareDisplay(std::string_view program, const DisplaySources& sources, std::ostream& out);

// The same for the running program: its environment and command line, the line on stderr.
bool PrepareDisplay(std::string_view program, int argc, char** argv);

} // namespace platform::desktop
