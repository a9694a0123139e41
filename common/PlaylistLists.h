#pragma once
// A user's two lists of playlist files in the user's folder, Users/<user>/AudioPlayList.lst and
// VideoPlayList.lst: one full path per line, CR LF. This program spelled them
// "AudioPlaylist.lst"; both spellings find the same file, and a new list takes the server's.

#include <filesystem>
#include <string>
#include <vector>

// The playlist tabs of the main window, and the media kinds of the playlist editor.
inline constexpr int AudioPlaylistKind = 0;
inline constexpr int VideoPlaylistKind = 1;

struct PlaylistListEntry {
    std::string Name; // the file-name part, as the list shows it
    std::string Path; // the whole line
};

// The user's folder: the existing one whatever its letter case, else the name as typed.
// Throws std::runtime_error for a name that cannot be a folder name.
std::filesystem::path UserFolderPath(const std::string& usersPath, const std::string& userName);

// The list file of `kind` in the user's folder (existing spelling first).
std::filesystem::path PlaylistListFile(const std::string& usersPath, const std::string& userName,
                                       int kind);

// The lines of a list file in order; a missing file has none. Throws std::system_error when
// the file exists but cannot be read.
std::vector<PlaylistListEntry> ReadPlaylistList(const std::filesystem::path& listFile);

// Writes the paths one a line (an empty list writes an empty file), atomically. Throws
// std::system_error when it cannot.
void WritePlaylistList(const std::filesystem::path& listFile,
                       const std::vector<PlaylistListEntry>& entries);

enum class FolderCreation { Existed, Created, Failed };

// Creates one folder level (its parent must exist).
FolderCreation CreateFolderLevel(const std::filesystem::path& folder);
