#pragma once
// One of the system's programs as a test starts it: its name and the file the build made.

#include <filesystem>
#include <ostream>
#include <string>

struct ProgramFile {
    std::string name;
    std::filesystem::path built;
};

// Test names show the names, not the paths.
inline void PrintTo(const ProgramFile& program, std::ostream* out) { *out << program.name; }
