#include "desktop/DisplayRequired.h"

#include <iostream>

namespace platform::desktop {

std::string NoDisplayLine(std::string_view program, const DisplayCheck& check) {
    return std::string(program) + " cannot start: it needs a display and " + check.problem +
           ". Start it in a desktop session, over `ssh -X`, or with QT_QPA_PLATFORM=vnc:port=5900 "
           "and a VNC viewer.";
}

std::string CannotStartLine(std::string_view program, const DisplayCheck& check) {
    const std::string start = std::string(program) + " cannot start: " + check.problem;
    switch (check.fault) {
    case DisplayFault::UnknownPlatform:
        return start + ". Name one of those in QT_QPA_PLATFORM, or leave it unset.";
    case DisplayFault::VncPortTaken:
        return start + ". Give it a free port: QT_QPA_PLATFORM=vnc:port=" +
               std::to_string(check.vncPort == 65535 ? 5901 : check.vncPort + 1) +
               ", or another.";
    case DisplayFault::NoDevice:
        return start + ". Start it in a desktop session, over `ssh -X`, or with "
                       "QT_QPA_PLATFORM=vnc:port=5900 and a VNC viewer.";
    case DisplayFault::NoDisplay:
    case DisplayFault::None:
        break;
    }
    return NoDisplayLine(program, check);
}

bool PrepareDisplay(std::string_view program, const DisplaySources& sources, std::ostream& out) {
    const auto check = CheckDisplay(sources);
    if (!check.usable) {
        out << CannotStartLine(program, check) << std::endl;
        return false;
    }
    ApplyDisplayCheck(check);
    return true;
}

bool PrepareDisplay(std::string_view program, int argc, char** argv) {
    return PrepareDisplay(program, DisplaySourcesFromEnvironment(argc, argv), std::cerr);
}

} // namespace platform::desktop
