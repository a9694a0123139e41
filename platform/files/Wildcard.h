#pragma once
// Windows-style file masks: "*" and "?", without regard to case; "*.*" also matches names
// without a dot, and "*." matches names without an extension.

#include <string_view>

namespace platform::files {

bool MatchesMask(std::string_view name, std::string_view mask);

} // namespace platform::files
