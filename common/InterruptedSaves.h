#pragma once
// Start-up clean-up of the temporary files that saves cut short (a kill, a power cut) left
// beside the data files of the program folder.

#include "AppPaths.h"

// The programs, each with the data files it writes.
enum class DataFileOwner { Server, LibraryManager, UserManager };

// Removes the leftovers of interrupted saves of the data files `owner` writes; never throws.
void RemoveInterruptedSaves(const ProgramPaths& paths, DataFileOwner owner) noexcept;
