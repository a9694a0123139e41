#pragma once
// The platforms Qt can start on here: the keys of the platform plug-ins it would find. Qt meets
// a name it has no plug-in for with an abort (and a core file), so the name is judged first.

#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

// The platform names of the installed plug-ins ("offscreen", "vnc", "xcb", ...), sorted, each
// once; read from the plug-ins' metadata without loading them.
std::vector<std::string> InstalledQtPlatforms();

// Whether Qt's platform of that name shows windows to nobody ("offscreen", "minimal"): what
// waits for a person (a first-run wizard) must wait for another start.
bool ShowsNoWindows(std::string_view platformName);

} // namespace platform::desktop
