#pragma once
// The reader of the users' playlist files (PLS and M3U), shared by the server and the user
// manager: it loads the entries in file order and resolves each against the playlist's own
// location. Entries keep the form they were written in (old "C:\Lists\song.mp3" paths or
// Linux paths); opening one maps a drive letter through the drive table.

#include <string>
#include <string_view>
#include <vector>

class TPlaylist {
public:
    // True when the file was read. A file that cannot be read gives false and keeps the
    // entries read so far. `clear` empties the list first.
    bool LoadPls(const std::string& playlistFile, bool clear);
    bool LoadM3u(const std::string& playlistFile, bool clear);

    const std::string& GetFile(std::size_t index) const { return FFiles.at(index); }
    std::size_t GetEntryCount() const noexcept { return FFiles.size(); }
    const std::vector<std::string>& Files() const noexcept { return FFiles; }

    // `entry` resolved against the playlist file last loaded.
    std::string ResolvePath(std::string_view entry) const;

private:
    std::vector<std::string> FFiles;
    std::string FPlaylistFile;
};

// Does a stored path begin with a drive letter and a colon ("D:")?
bool HasDriveLetter(std::string_view path) noexcept;

// `entry` (trimmed) resolved against the playlist file `playlistFile`: URLs of http and ftp
// stay; bare names and relative paths go after the playlist's folder; paths with a drive,
// UNC paths and Linux absolute paths stay; a path beginning with a backslash gets the
// playlist's drive.
std::string ResolvePlaylistEntry(std::string_view playlistFile, std::string_view entry);
