/*
 * Answers the pages' questions about disc drives by combining the drive table from FindDrive with
 * folder listings and CD tables of contents. A drive is looked up by the first character of its
 * text alone. A test drive is read as a plain folder of .cda files, a real one through
 * ReadAudioTracks on its device. Listings are built as old-form "D:\..." paths from sorted file
 * names. LocateMediaPath turns such a path back into a file on this machine or a device-and-track
 * pair, which MediaFileExists checks against the disc that is in the drive now.
 */
#include "DiscHelpers.h"

#include "PlayListClass.h"

#include "capture/CdToc.h"
#include "capture/OpticalDrives.h"
#include "files/PathNames.h"
#include "files/Wildcard.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// The comparison is strict, so a .VOB of exactly 10,000,000 bytes or fewer is left out of
// ListDVDFiles.
constexpr std::uintmax_t kSmallestDvdTitleFile = 10'000'000;

std::optional<platform::capture::DriveInfo> DriveOf(std::string_view drive) {
    // An empty drive text gives nothing, without a lookup.
    if (drive.empty())
        return std::nullopt;
    return platform::capture::FindDrive(drive.front());
}

// Names of the regular files in `folder` that match `mask`, with their sizes, in name order
// (directory order is arbitrary on Linux).
std::vector<std::pair<std::string, std::uintmax_t>> MatchingFiles(
    const std::filesystem::path& folder, std::string_view mask) {
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    // Errors land in `error` instead of throwing: a missing or unreadable folder yields an empty
    // list.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (!platform::files::MatchesMask(name, mask) || !entry.is_regular_file(error))
            continue;
        files.emplace_back(name, entry.file_size(error));
    }
    // Names are ordered without regard to case first, and by plain byte order only to break ties;
    // so "vts_01_1.VOB" comes before "VTS_01_2.VOB", and "a.VOB" and "A.VOB" always keep one fixed
    // order.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        const int folded = platform::text::CompareIgnoreCase(a.first, b.first);
        return folded != 0 ? folded < 0 : a.first < b.first;
    });
    return files;
}

std::filesystem::path VideoTsOf(const platform::capture::DriveInfo& drive) {
    return platform::files::ResolveNoCase(drive.folder / "VIDEO_TS");
}

std::string TrackFileName(int track) {
    char name[16];
    // The track number is zero-padded to two digits, so track 7 gives "Track07.cda".
    std::snprintf(name, sizeof name, "Track%02d.cda", track);
    return name;
}

// The CD track files of a drive: the .cda files of a test drive, or the audio tracks of the
// disc's table of contents.
std::vector<std::string> CdTrackFiles(std::string_view drive) {
    std::vector<std::string> names;
    const auto found = DriveOf(drive);
    if (!found)
        return names;
    try {
        // A test drive lists its own .cda files by name, while a real drive names one file per
        // audio track of its table of contents.
        if (found->testFolder) {
            for (auto& [name, size] : MatchingFiles(found->folder, "*.cda"))
                names.push_back(name);
        } else {
            for (const int track : platform::capture::ReadAudioTracks(found->device))
                names.push_back(TrackFileName(track));
        }
    } catch (const std::exception&) {
        // No disc, or not an audio CD: no tracks.
    }
    return names;
}

// "Track07.cda" -> 7; 0 for any other name.
int CdTrackNumber(std::string_view name) {
    // Ten characters is the shortest possible name: "Track", one digit and ".cda".
    if (!platform::text::StartsWithIgnoreCase(name, "Track") || name.size() < 10 ||
        !platform::text::EqualsIgnoreCase(name.substr(name.size() - 4), ".cda"))
        return 0;
    // The digits sit between the 5-character prefix and the 4-character suffix, so "Track07.cda"
    // (11 characters) gives "07", which becomes 7, and "TrackAB.cda" gives 0.
    const auto digits = name.substr(5, name.size() - 9);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(std::string(digits));
}

MediaLocation FileLocation(std::filesystem::path file) {
    MediaLocation location;
    location.file = std::move(file);
    return location;
}

} // namespace

bool DriveHasDVD(std::string_view drive) {
    const auto found = DriveOf(drive);
    // A drive without a folder, or whose VIDEO_TS holds no .VOB file, has no DVD.
    return found && !found->folder.empty() && !MatchingFiles(VideoTsOf(*found), "*.VOB").empty();
}

bool ListDVDFiles(std::string_view drive, std::vector<std::string>& list) {
    list.clear();
    const auto found = DriveOf(drive);
    if (!found || found->folder.empty())
        return false;
    for (const auto& [name, size] : MatchingFiles(VideoTsOf(*found), "*.VOB"))
        if (size > kSmallestDvdTitleFile)
            list.push_back(std::string(1, found->letter) + ":\\VIDEO_TS\\" + name);
    return !list.empty();
}

bool DriveHasAudioCD(std::string_view drive) {
    return !CdTrackFiles(drive).empty();
}

bool ListCDTrackNames(std::string_view drive, std::vector<std::string>& list) {
    list.clear();
    // The name is cut at the first dot: "Track01.cda" becomes "Track01".
    for (const auto& name : CdTrackFiles(drive))
        list.push_back(name.substr(0, name.find('.')));
    return !list.empty();
}

bool ListCDTracks(std::string_view drive, std::vector<std::string>& list) {
    list.clear();
    if (drive.empty())
        return false;
    // The letter comes from the caller's text, upper-cased, so "d" gives "D:\Track01.cda".
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive.front())));
    for (const auto& name : CdTrackFiles(drive))
        list.push_back(std::string(1, letter) + ":\\" + name);
    return !list.empty();
}

void LoadPlaylistFile(const std::string& playlistFile, std::vector<std::string>& list) {
    list.clear();
    // Blanks and tabs are trimmed at both ends, and an all-blank name leaves the list empty.
    const auto first = playlistFile.find_first_not_of(" \t");
    if (first == std::string::npos)
        return;
    const auto name = playlistFile.substr(first, playlistFile.find_last_not_of(" \t") - first + 1);
    // Slashes are searched too, so a dot in a folder name, as in "C:\my.lists\songs", yields no
    // extension.
    const auto dot = name.find_last_of(".\\/");
    const std::string extension =
        dot == std::string::npos || name[dot] != '.' ? "" : platform::text::UpperAscii(name.substr(dot));
    TPlaylist reader;
    // The extension is compared upper-cased, so ".pls" and ".Pls" both load as PLS; any other
    // extension leaves the reader unloaded.
    if (extension == ".PLS")
        reader.LoadPls(name, true);
    else if (extension == ".M3U")
        reader.LoadM3u(name, true);
    list = reader.Files();
}

std::optional<MediaLocation> LocateMediaPath(std::string_view stored) {
    // A path starting with two backslashes, such as "\\host\share\a.mp3", leads nowhere.
    if (stored.empty() || (stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\'))
        return std::nullopt;
    // A path without a drive letter is taken as a local path, with its backslashes turned into
    // slashes.
    if (!HasDriveLetter(stored))
        return FileLocation(platform::files::ResolveNoCase(platform::files::ToSlashes(stored)));
    const auto drive = platform::capture::FindDrive(stored.front());
    if (!drive)
        return std::nullopt;
    // The "D:" is dropped along with any run of separators after it: "D:\\Track03.cda" leaves
    // "Track03.cda".
    auto rest = stored.substr(2);
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.remove_prefix(1);
    if (!drive->testFolder) {
        // On a real drive, only a bare "TrackNN.cda" in the root becomes a CD track;
        // "D:\Music\Track03.cda" has a separator and stays a file path. A test drive falls
        // through, so its .cda files resolve as ordinary files.
        if (const int track = CdTrackNumber(rest); track > 0 && rest.find_first_of("\\/") == std::string_view::npos) {
            MediaLocation location;
            location.cdDevice = drive->device;
            location.cdTrack = track;
            return location;
        }
        // A real drive with no folder can offer nothing but tracks.
        if (drive->folder.empty())
            return std::nullopt;
    }
    return FileLocation(
        platform::files::ResolveNoCase(drive->folder / platform::files::ToSlashes(rest)));
}

bool MediaFileExists(std::string_view stored) {
    const auto location = LocateMediaPath(stored);
    if (!location)
        return false;
    // A track exists only if the disc's table of contents lists it now; any read error counts as
    // missing.
    if (location->IsCdTrack()) {
        try {
            const auto tracks = platform::capture::ReadAudioTracks(location->cdDevice);
            return std::find(tracks.begin(), tracks.end(), location->cdTrack) != tracks.end();
        } catch (const std::exception&) {
            return false;
        }
    }
    std::error_code error;
    // The error_code form returns false instead of throwing, and directories do not count as
    // files.
    return std::filesystem::is_regular_file(location->file, error);
}
