#pragma once
// The playlist files the editor reads and writes: PLS (an INI section "playlist" written key by
// key into the file) and M3U (one path a line, CR LF, no header).

#include <string>
#include <vector>

// Keys File1..FileN, then NumberOfEntries=N and Version=2 in section "playlist"; every other
// key of the file stays. Throws "Unable to write to <file>" when the file cannot be written.
void WritePls(const std::string& file, const std::vector<std::string>& paths);

// Rewrites the file whole, atomically. Throws std::system_error when it cannot be created.
void WriteM3u(const std::string& file, const std::vector<std::string>& paths);

struct LoadedPlaylist {
    bool IsPls = false;
    std::vector<std::string> Paths; // resolved to full paths
};

// A ".pls" or ".m3u" file (extension in any case) read through the server's reader; any other
// name loads nothing and is written as M3U. A missing or unreadable file has no entries.
LoadedPlaylist LoadPlaylistFile(const std::string& file);

// What the editor writes after each change: the form fixed at load. An empty list is written
// as an empty playlist over a file that exists, so that removing the last entry is kept; no
// file is created for it.
void SavePlaylistFile(const std::string& file, bool isPls, const std::vector<std::string>& paths);
