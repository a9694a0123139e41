#pragma once
// Which files count as audio, video and image files: the three file-type sections of main.ini,
// one extension per key (without the dot, empty value), in list order.

#include "AppPaths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Media kinds as every catalogue, dialog and scanner numbers them.
inline constexpr int AudioKind = 0;
inline constexpr int VideoKind = 1;
inline constexpr int ImageKind = 2;

// "AudioFileTypes", "VideoFileTypes", "ImageFileTypes"; "" for another kind.
std::string FileTypesSection(int fileKind);

// "Audio", "Video", "Image"; "" for another kind.
std::string FileKindWord(int fileKind);

// The extensions of a kind in file order; none for a missing section or another kind.
std::vector<std::string> ReadFileTypes(int fileKind, const std::filesystem::path& iniFileName);

// The file mask of a kind for the folder scanner: "*.MP3;*.WAV;*.MID" for the template's audio
// types; "" when the kind has none. Reads "Main.ini" in the program folder.
std::string BuildFileMask(int fileKind, const ProgramPaths& paths = AppPaths());

// The masks of `extensions` joined with ";" ("*." before each, empty names left out).
std::string JoinFileMask(const std::vector<std::string>& extensions);

// A typed file type that would not read back as a key of its section: it contains "=" or
// begins with "[" or ";" (a section header or a comment).
bool IsRefusedFileType(std::string_view line);

// Does the line count as empty (nothing but blanks and control characters)?
bool IsBlankLine(std::string_view line);

// Replaces the kind's section with `lines`: blank lines dropped, the others written as typed,
// in order, as keys with empty values. No lines leave the section erased. Throws
// "Unable to write to ..." when the file cannot be written.
void SaveFileTypeLines(int fileKind, const std::vector<std::string>& lines,
                       const std::filesystem::path& iniFileName);
