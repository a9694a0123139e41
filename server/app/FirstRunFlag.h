#pragma once
// The first-run flag: [Main] first in registry.ini of the user's configuration folder. Missing
// means a first run. It is cleared before the wizard opens, so that the wizard comes once per
// account even when it is cancelled.

#include <filesystem>

// $XDG_CONFIG_HOME/Halvik/registry.ini (~/.config when XDG_CONFIG_HOME is unset or empty).
std::filesystem::path FirstRunFlagFile();

// True when the flag asks for the wizard; it is then written 0 at once (the folder is made when
// missing). A flag that cannot be written raises "Unable to write to %s".
bool TakeFirstRunFlag(const std::filesystem::path& file);
