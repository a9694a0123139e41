#pragma once
// Start-up clean-up of the temporary files that saves cut short (a kill, a power cut) left
// beside the files a program writes: its data files, lists, generated pages and pictures.

#include "AppPaths.h"

// The programs, each with the files it writes.
enum class DataFileOwner { Server, LibraryManager, UserManager, RemoteEditor };

// Removes the leftovers of interrupted saves of the files `owner` writes; never throws.
void RemoveInterruptedSaves(const ProgramPaths& paths, DataFileOwner owner) noexcept;
