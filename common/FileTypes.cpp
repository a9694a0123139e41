/*
 * Maps the media kind numbers to their main.ini section names and words, reads and rewrites those
 * sections through IniFile, and turns extension lists into the scanner's semicolon-separated
 * masks. Every entry point checks the kind first and gives an empty result, or does nothing, for a
 * kind outside 0 to 2.
 */
#include "FileTypes.h"

#include "data/IniFile.h"

#include <algorithm>

namespace {

// Indexed by kind number, so the order must stay Audio, Video, Image to match AudioKind, VideoKind
// and ImageKind.
constexpr const char* kSections[] = {"AudioFileTypes", "VideoFileTypes", "ImageFileTypes"};
constexpr const char* kWords[] = {"Audio", "Video", "Image"};

bool IsKnownKind(int fileKind) { return fileKind >= AudioKind && fileKind <= ImageKind; }

std::string_view Trimmed(std::string_view s) {
    // Every byte up to and including space counts as blank, so tabs, CR and other control
    // characters are trimmed; bytes above 127 are not, since the comparison is unsigned.
    const auto blank = [](unsigned char c) { return c <= ' '; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string FileTypesSection(int fileKind) {
    return IsKnownKind(fileKind) ? kSections[fileKind] : "";
}

std::string FileKindWord(int fileKind) { return IsKnownKind(fileKind) ? kWords[fileKind] : ""; }

std::vector<std::string> ReadFileTypes(int fileKind, const std::filesystem::path& iniFileName) {
    if (!IsKnownKind(fileKind))
        return {};
    return platform::data::IniFile(iniFileName).ReadSection(FileTypesSection(fileKind));
}

std::string JoinFileMask(const std::vector<std::string>& extensions) {
    std::string mask;
    for (const std::string& extension : extensions) {
        if (extension.empty())
            continue;
        // The separator goes only between entries, so {"MP3", "", "WAV"} gives "*.MP3;*.WAV".
        if (!mask.empty())
            mask += ';';
        mask += "*." + extension;
    }
    return mask;
}

std::string BuildFileMask(int fileKind, const ProgramPaths& paths) {
    return JoinFileMask(ReadFileTypes(fileKind, paths.MainIniFile));
}

bool IsBlankLine(std::string_view line) { return Trimmed(line).empty(); }

bool IsRefusedFileType(std::string_view line) {
    const std::string_view content = Trimmed(line);
    // "=" is refused anywhere in the line, while "[" and ";" only as the first character after
    // leading blanks, so "  ;mp3" is refused but "mp;3" is not.
    return line.find('=') != std::string_view::npos ||
           (!content.empty() && (content.front() == '[' || content.front() == ';'));
}

void SaveFileTypeLines(int fileKind, const std::vector<std::string>& lines,
                       const std::filesystem::path& iniFileName) {
    if (!IsKnownKind(fileKind))
        return;
    platform::data::IniFile ini(iniFileName);
    const std::string section = FileTypesSection(fileKind);
    // Erasing first makes the section hold exactly the given lines, in their order, rather than
    // adding to the old keys.
    ini.EraseSection(section);
    for (const std::string& line : lines)
        if (!IsBlankLine(line))
            ini.WriteString(section, line, "");
}
