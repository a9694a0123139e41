/*
 * Reads and writes the editor's playlist files. LoadPlaylistFile picks the reader by extension,
 * ignoring case, and records whether the file is PLS. SavePlaylistFile writes the paths back in
 * that form, as INI keys through WritePls or as CR LF lines through WriteM3u.
 */
#include "PlaylistFiles.h"

#include "PlayListClass.h"

#include "data/IniFile.h"
#include "files/AtomicFile.h"
#include "text/CaseFold.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

void WritePls(const std::string& file, const std::vector<std::string>& paths) {
    // Two paths give File1, File2, NumberOfEntries=2 and Version=2, written together in one call.
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(paths.size() + 2);
    for (std::size_t i = 0; i < paths.size(); ++i)
        values.emplace_back("File" + std::to_string(i + 1), paths[i]);
    values.emplace_back("NumberOfEntries", std::to_string(paths.size()));
    values.emplace_back("Version", "2");
    platform::data::IniFile(file).WriteStrings("playlist", values);
}

void WriteM3u(const std::string& file, const std::vector<std::string>& paths) {
    std::string text;
    // The whole text is built first, so a path holding a line break throws before the file is
    // touched.
    for (const auto& path : paths) {
        // A line is an entry: a name holding a line break would be written as two broken
        // entries. Nothing is written, as the .pls writer refuses such a name.
        if (path.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("Unable to write to " + file);
        text.append(path).append("\r\n");
    }
    platform::files::WriteFileAtomic(file, text);
}

LoadedPlaylist LoadPlaylistFile(const std::string& file) {
    LoadedPlaylist loaded;
    // The extension is upper-cased, so ".pls", ".Pls" and ".PLS" all match.
    const std::string extension =
        platform::text::UpperAscii(std::filesystem::path(file).extension().string());
    TPlaylist reader;
    if (extension == ".PLS") {
        loaded.IsPls = true;
        reader.LoadPls(file, true);
    } else if (extension == ".M3U") {
        reader.LoadM3u(file, true);
    } else {
        return loaded;
    }
    loaded.Paths = reader.Files();
    return loaded;
}

void SavePlaylistFile(const std::string& file, bool isPls, const std::vector<std::string>& paths) {
    std::error_code error;
    // An empty list writes nothing when the file does not exist. The error_code overload treats a
    // failed check as missing instead of throwing.
    if (paths.empty() && !std::filesystem::exists(file, error))
        return;
    if (isPls)
        WritePls(file, paths);
    else
        WriteM3u(file, paths);
}
