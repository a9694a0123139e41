#pragma once
// The folder of the running executable, the home of every data file of the system.

#include <filesystem>

namespace platform::files {

// The folder of /proc/self/exe. Throws std::system_error when it cannot be read.
std::filesystem::path ExecutableFolder();

} // namespace platform::files
