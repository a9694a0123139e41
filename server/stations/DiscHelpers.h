#pragma once
// Disc drives as the pages and the disc stations see them: old-form paths ("D:\Track01.cda",
// "D:\VIDEO_TS\VTS_01_1.VOB") listed from the drive table, and the way back from such a path
// (or a playlist entry) to something this machine can open. Only the first character of a
// drive text counts: "D", "D:" and "D:\x" all mean drive D.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when the drive's VIDEO_TS folder holds a .VOB file.
bool DriveHasDVD(std::string_view drive);
// The .VOB files of the drive's VIDEO_TS folder above 10,000,000 bytes, in name order.
bool ListDVDFiles(std::string_view drive, std::vector<std::string>& list);
// True when the drive holds an audio CD (a test drive: a .cda file in its root).
bool DriveHasAudioCD(std::string_view drive);
// "Track01", "Track02", ... in name order.
bool ListCDTrackNames(std::string_view drive, std::vector<std::string>& list);
// "D:\Track01.cda", ... in name order.
bool ListCDTracks(std::string_view drive, std::vector<std::string>& list);

// Empties `list`, then fills it with the resolved entries of a ".pls" or ".m3u" file (the
// extension in any case); any other file, or one that cannot be read, leaves it empty.
void LoadPlaylistFile(const std::string& playlistFile, std::vector<std::string>& list);

// Where a stored path leads on this machine: a file, or a track of an audio CD.
struct MediaLocation {
    std::filesystem::path file;
    std::filesystem::path cdDevice;
    int cdTrack = 0;
    bool IsCdTrack() const noexcept { return cdTrack > 0; }
};
// Nothing for a path on a drive that does not exist, or a network (UNC) path.
std::optional<MediaLocation> LocateMediaPath(std::string_view stored);
// Does the stored path name a file (or CD track) that can be opened now?
bool MediaFileExists(std::string_view stored);
