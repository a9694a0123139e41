#pragma once
// A main.ini that holds bytes no INI file holds (a disk fault, a file written over by
// something else) is not edited key by key into another damaged file: it is set aside under a
// name of its own beside the program folder's new one, and a person is told where it went.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whether `bytes` hold a NUL or another control character than tab, line feed, form feed,
// carriage return and the old end-of-file mark (Ctrl-Z): no INI file written as text does.
bool LooksLikeText(std::string_view bytes) noexcept;

// When `mainIni` exists and does not look like text: renames it to "main.ini.corrupt" (or
// "main.ini.corrupt.2", ... when that is taken) in its folder and returns the line to tell,
// naming `program` and both files. Nothing when the file is missing, looks like text, or
// cannot be read or renamed (it is then left as it is).
std::optional<std::string> SetAsideUnreadableMainIni(const std::filesystem::path& mainIni,
                                                     std::string_view program);

struct ProgramPaths;

// The same for the program folder's main.ini (found without regard to case), the line on the
// error output. Every program calls it at its start, before it reads or writes the file.
void SetAsideUnreadableMainIni(const ProgramPaths& paths, std::string_view program);
