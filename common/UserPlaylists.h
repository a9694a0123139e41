#pragma once
// A user's list of playlist files (Users/<user>/AudioPlayList.lst or VideoPlayList.lst): one
// full path per line, written by the user manager. An audio or video page holds one, with the
// state of what the user's personal stream was last started with from that page.

#include "data/DatasetFilter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lines as the old string lists read them: CR LF, LF or CR end a line, and a final line
// ending does not start another line.
std::vector<std::string> SplitListLines(std::string_view text);

struct TUPlayList {
    std::string FFileName; // the line as read: the playlist's full path
};

class TUserPlaylists {
public:
    struct Item {
        std::string Name; // the path's file-name part
        TUPlayList Object;
    };

    // Reads the list file; a missing file gives an empty list. Throws std::system_error when
    // the file exists but cannot be read.
    explicit TUserPlaylists(std::string ListFile);

    void LoadList();
    // The path of the entry at FSelectedIndex, or "" when the index is out of range.
    std::string GetSelectedPath() const;

    std::string FListFile;
    std::vector<Item> FItems;
    std::uint8_t FNowPlayingKind = 0; // 0: a playlist of this list, 1: library rows
    // The library rows the stream was started with: a structured filter, never expression text.
    std::optional<platform::data::Filter> FLibraryFilter;
    std::string FLibraryIndexFields;
    std::int32_t FSelectedIndex = 0;
    bool FStreamStarted = false;
};
