/*
 * Finds the user's registry.ini and takes its [Main] first flag, reading true when the key is
 * missing.
 */
#include "FirstRunFlag.h"

#include "data/IniFile.h"

#include <cstdlib>

std::filesystem::path FirstRunFlagFile() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        config = std::filesystem::path(home) / ".config";
    else
        config = ".config";
    return config / "Halvik" / "registry.ini";
}

bool TakeFirstRunFlag(const std::filesystem::path& file) {
    platform::data::IniFile registry(file);
    // Read before anything is made, so a run that finds the flag already 0 neither creates the
    // folder nor writes the file.
    if (!registry.ReadBool("Main", "first", true))
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    registry.WriteBool("Main", "first", false);
    return true;
}
