#pragma once
// The platforms Qt can start on here: the keys of the platform plug-ins it would find. Qt meets
// a name it has no plug-in for with an abort (and a core file), so the name is judged first.

#include <string>
#include <vector>

namespace platform::desktop {

// The platform names of the installed plug-ins ("offscreen", "vnc", "xcb", ...), sorted, each
// once; read from the plug-ins' metadata without loading them.
std::vector<std::string> InstalledQtPlatforms();

} // namespace platform::desktop
