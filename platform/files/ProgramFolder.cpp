#include "files/ProgramFolder.h"

namespace platform::files {

std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace platform::files
