#include "PlayListClass.h"

#include "data/IniFile.h"
#include "files/ReadFile.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"
#include "text/Encoding.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

std::string_view TrimBlanks(std::string_view s) noexcept {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool IsUnc(std::string_view s) noexcept {
    return s.size() >= 2 && s[0] == '\\' && s[1] == '\\';
}

// The playlist's folder with its trailing separator ("" for a bare name).
std::string_view FolderOf(std::string_view path) noexcept {
    const auto last = path.find_last_of("\\/");
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

// "C:", "\\server\share", or "" for a Linux path.
std::string_view DriveOf(std::string_view path) noexcept {
    if (HasDriveLetter(path))
        return path.substr(0, 2);
    if (!IsUnc(path))
        return {};
    const auto serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos)
        return path;
    const auto shareEnd = path.find('\\', serverEnd + 1);
    return shareEnd == std::string_view::npos ? path : path.substr(0, shareEnd);
}

// The playlist file on this machine: stored names may use "\\" and other letter case.
std::filesystem::path LocalFileOf(const std::string& playlistFile) {
    return platform::files::ResolveNoCase(platform::files::ToSlashes(playlistFile));
}

// The numbers N of the keys "FileN" among `keys` that lie in 1..`count`, ascending and each
// once. The count comes from the file: walking 1..count itself would let one line such as
// "NumberOfEntries=2147483647" hold the loader for good.
std::vector<std::int32_t> EntryNumbers(const std::vector<std::string>& keys, std::int32_t count) {
    std::vector<std::int32_t> numbers;
    for (const auto& key : keys) {
        if (key.size() <= 4 || !platform::text::StartsWithIgnoreCase(key, "File"))
            continue;
        std::int32_t number = 0;
        const char* end = key.data() + key.size();
        const auto [stop, error] = std::from_chars(key.data() + 4, end, number);
        // "File01" is no name the entries are looked up by.
        if (error == std::errc{} && stop == end && key[4] != '0' && number >= 1 && number <= count)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

bool HasDriveLetter(std::string_view s) noexcept {
    return s.size() >= 2 && s[1] == ':' &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

std::string ResolvePlaylistEntry(std::string_view playlistFile, std::string_view entry) {
    const auto trimmed = TrimBlanks(entry);
    if (platform::text::StartsWithIgnoreCase(trimmed, "HTTP://") ||
        platform::text::StartsWithIgnoreCase(trimmed, "FTP://"))
        return std::string(trimmed);
    const bool hasFolder = trimmed.find_first_of("\\/") != std::string_view::npos;
    if (!hasFolder && !HasDriveLetter(trimmed))
        return std::string(FolderOf(playlistFile)).append(trimmed);
    if (HasDriveLetter(trimmed) || IsUnc(trimmed))
        return std::string(trimmed);
    if (trimmed.front() == '\\')
        return std::string(DriveOf(playlistFile)).append(trimmed);
    // A Linux absolute path: there is no drive to put before it.
    if (trimmed.front() == '/')
        return std::string(trimmed);
    return std::string(FolderOf(playlistFile)).append(trimmed);
}

std::string TPlaylist::ResolvePath(std::string_view entry) const {
    return ResolvePlaylistEntry(FPlaylistFile, entry);
}

bool TPlaylist::LoadPls(const std::string& playlistFile, bool clear) {
    FPlaylistFile = playlistFile;
    if (clear)
        FFiles.clear();
    try {
        const auto local = LocalFileOf(playlistFile);
        if (!std::filesystem::is_regular_file(local))
            return false;
        // Keys an earlier, longer list left behind are not entries: only 1..NumberOfEntries
        // count, and where a key stands twice the first one is read.
        const auto ini = platform::data::IniFile(local).Snapshot();
        const auto count = ini.ReadInteger("playlist", "NumberOfEntries", 0);
        for (const std::int32_t number : EntryNumbers(ini.ReadSection("playlist"), count)) {
            const auto value = ini.ReadString("playlist", "File" + std::to_string(number), "");
            if (!TrimBlanks(value).empty())
                FFiles.push_back(ResolvePath(value));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPlaylist::LoadM3u(const std::string& playlistFile, bool clear) {
    FPlaylistFile = playlistFile;
    if (clear)
        FFiles.clear();
    try {
        const auto text =
            platform::text::DecodeText(platform::files::ReadFileBytes(LocalFileOf(playlistFile)));
        std::string_view rest(text);
        while (!rest.empty()) {
            const auto end = rest.find_first_of("\r\n");
            const auto line = TrimBlanks(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (line.empty() || line.front() == '#')
                continue;
            FFiles.push_back(ResolvePath(line));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
