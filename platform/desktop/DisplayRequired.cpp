#include "desktop/DisplayRequired.h"

#include <iostream>

namespace platform::desktop {

std::string NoDisplayLine(std::string_view program, const DisplayCheck& check) {
    return std::string(program) + " cannot start: it needs a display and " + check.problem +
           ". Start it in a desktop session, over `ssh -X`, or with QT_QPA_PLATFORM=vnc:port=5900 "
           "and a VNC viewer.";
}

bool PrepareDisplay(std::string_view program, const DisplaySources& sources, std::ostream& out) {
    const auto check = CheckDisplay(sources);
    if (!check.usable) {
        out << NoDisplayLine(program, check) << std::endl;
        return false;
    }
    ApplyDisplayCheck(check);
    return true;
}

bool PrepareDisplay(std::string_view program, int argc, char** argv) {
    return PrepareDisplay(program, DisplaySourcesFromEnvironment(argc, argv), std::cerr);
}

} // namespace platform::desktop
