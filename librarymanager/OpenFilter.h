#pragma once
// The file-type filter of the "Add File" dialog, in the "description|masks|..." form, from the
// kind's file-type section of main.ini.

#include <filesystem>
#include <string>

// With the template's audio types:
// "All Audio files (*.MP3;*.WAV;*.MID)| *.MP3;*.WAV;*.MID|MP3 Files (*.MP3)|*.MP3|..."
// (the blank after the first "|" belongs to the text).
std::string BuildOpenFilter(int fileKind, const std::filesystem::path& iniFileName);
