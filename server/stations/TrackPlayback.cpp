// The station thread's track playback: what a file station plays and how it moves from file
// to file. Each routine takes the station's mutex, since a page may reload the content of a
// running personal stream from its own thread.

#include "StationThread.h"

#include "LibrarySort.h"

#include "DiscHelpers.h"

#include "text/CaseFold.h"

#include <charconv>

namespace {

// Every pick of a playable track counts; a list of missing files ends after this many.
constexpr int kMostPicks = 5001;

// Case-insensitive suffix test, so both "mix.m3u" and "MIX.M3U" match ".M3U".
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           platform::text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The whole text must be a decimal int32: "12" gives 12, while "12a", "" or a value out of range
// give nullopt.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    std::int32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || rest != end)
        return std::nullopt;
    return value;
}

std::string CurrentFullPath(platform::data::Dataset& library) {
    return library.FieldByName("FullPath").AsString();
}

std::int32_t CurrentRowId(platform::data::Dataset& library) {
    return library.FieldByName("Row_ID").AsInteger();
}

} // namespace

// FRandom, when set, replaces the engine. Both return 0..count-1, so count must be at least 1; the
// callers here only pass 2 or more.
int TStationThread::RandomBelow(int count) {
    if (FRandom)
        return FRandom(count);
    return std::uniform_int_distribution<int>(0, count - 1)(FRandomEngine);
}

// Rows are numbered from 1. With 4 rows and RecNo 2, draws repeat until one is not 2, say 4; First
// then MoveBy(3) lands on row 4. With one row or none, the cursor stays.
void TStationThread::MoveToRandomRow(platform::data::Dataset& library) {
    const int count = library.RecordCount();
    if (count <= 1)
        return;
    const int current = library.RecNo();
    int row = current;
    while (row == current)
        row = RandomBelow(count) + 1;
    library.First();
    library.MoveBy(row - 1);
}

int TStationThread::LibraryKind(const RunningStation& station) {
    return station.FIsVideo ? TPlaylistObj::Video : TPlaylistObj::Audio;
}

// No sort keys clears the index. The filter is switched off first, so a station without
// FLibraryFilter plays the whole library unfiltered.
void TStationThread::ApplyLibraryOrder(platform::data::Dataset& library) {
    const auto keys = LibrarySortKeys(FLibraryIndexFields);
    if (keys.empty()) {
        library.SetIndexName("");
    } else {
        library.AddIndex("StationOrder", keys);
        library.SetIndexName("StationOrder");
    }
    library.SetFiltered(false);
    if (FLibraryFilter) {
        library.SetFilter(*FLibraryFilter);
        library.SetFiltered(true);
    }
}

// Takes a fresh clone of the shared library only when its version has changed since this station's
// copy.
void TStationThread::FollowCatalogue(RunningStation& station) {
    auto* catalogues = FRuntime.catalogues;
    if (!FFromLibrary || catalogues == nullptr || !station.FLibrary.Active())
        return;
    const auto version = catalogues->LibraryVersion(LibraryKind(station));
    if (version == station.FLibraryVersion)
        return;
    platform::data::Dataset library;
    catalogues->CloneLibrary(LibraryKind(station), library);
    // The version is not recorded for an inactive clone, so the next call tries again.
    if (!library.Active())
        return;
    station.FLibraryVersion = version;
    ApplyLibraryOrder(library);
    // The song playing keeps its place: found by its file, since rows may have been
    // renumbered; a song no longer listed leaves the row that now has its number.
    const bool found = (!station.FCurrentFile.empty() && library.Locate("FullPath", station.FCurrentFile)) ||
                       library.Locate("Row_ID", std::to_string(station.FCurrentIndex));
    // The station's copy is swapped only after the new one is ordered and positioned, so a failure
    // above leaves the old copy in use.
    station.FLibrary = std::move(library);
    if (found)
        station.FCurrentIndex = CurrentRowId(station.FLibrary);
}

// Takes FMutex itself; an error while following the catalogue still returns the last known row.
std::optional<std::int32_t> TStationThread::NowPlayingRow() {
    std::lock_guard lock(FMutex);
    if (!FStation)
        return std::nullopt;
    try {
        FollowCatalogue(*FStation);
    } catch (...) {
        // The row known before stays.
    }
    return FStation->FCurrentIndex;
}

// The result of Locate is not checked: whatever row the cursor is on afterwards supplies
// FCurrentIndex.
void TStationThread::LocateStartRow(RunningStation& station) {
    station.FLibrary.Locate("Row_ID", FStartIndex);
    if (!station.FLibrary.IsEmpty())
        station.FCurrentIndex = CurrentRowId(station.FLibrary);
}

HResult TStationThread::LoadStationContent() {
    std::lock_guard lock(FMutex);
    return LoadStationContentLocked();
}

// Expects FMutex held. Audio and Video take either a library clone or a playlist; DVD and CD list
// the drive; any other type loads nothing and still returns kSOk.
HResult TStationThread::LoadStationContentLocked() {
    if (!FStation)
        return kEFail;
    auto& station = *FStation;
    const auto& type = station.record.ServerType;
    try {
        if (type == "Audio" || type == "Video") {
            if (FFromLibrary) {
                station.FIsVideo = type == "Video";
                auto* catalogues = FRuntime.catalogues;
                if (catalogues != nullptr) {
                    station.FLibraryVersion = catalogues->LibraryVersion(LibraryKind(station));
                    catalogues->CloneLibrary(LibraryKind(station), station.FLibrary);
                }
                if (station.FLibrary.Active()) {
                    ApplyLibraryOrder(station.FLibrary);
                    LocateStartRow(station);
                }
            } else {
                const auto& playlist = station.record.Playlist;
                // Only .PLS and .M3U names are read into FFiles; any other playlist leaves FFiles
                // as it was.
                if (EndsWithIgnoreCase(playlist, ".PLS") || EndsWithIgnoreCase(playlist, ".M3U"))
                    LoadPlaylistFile(playlist, station.FFiles);
                // For a playlist, FStartIndex must parse whole, or the load fails after the files
                // are read.
                const auto start = ParseDecimal(FStartIndex);
                if (!start)
                    return kEFail;
                station.FCurrentIndex = *start;
            }
        } else if (type == "DVD") {
            ListDVDFiles(station.FDrive, station.FFiles);
        } else if (type == "CD") {
            ListCDTracks(station.FDrive, station.FFiles);
        }
        return kSOk;
    } catch (...) {
        return kEFail;
    }
}

// Expects a graph; callers check FGraph before coming here.
void TStationThread::PlayCurrentFile(RunningStation& station) {
    station.FGraph->RenderFile(station.FCurrentFile);
    station.FGraph->Run();
}

HResult TStationThread::PlayFirstFile() {
    std::lock_guard lock(FMutex);
    return PlayFirstFileLocked();
}

// With no file chosen yet, the first list entry is used. An unplayable start then goes through the
// same picking as a track end, up to kMostPicks tries.
HResult TStationThread::PlayFirstFileLocked() {
    if (!FStation || !FStation->FGraph)
        return kEFail;
    auto& station = *FStation;
    try {
        if (station.FCurrentFile.empty() && !station.FFiles.empty())
            station.FCurrentFile = station.FFiles.front();
        station.FGraph->ApplyFileProfile(station.FCurrentFile);
        station.FGraph->Clear();
        // A first file that cannot be played is passed over as a later one would be; no end
        // of it would ever come to move the station on.
        if (!IsPlayable(station) && (!HasTracks(station) || !PickPlayableTrack(station)))
            return kEFail;
        PlayCurrentFile(station);
        return kSOk;
    } catch (...) {
        return kEFail;
    }
}

void TStationThread::PlayRequestedFile() {
    std::lock_guard lock(FMutex);
    // The requested file must exist before anything changes; otherwise the current playback is
    // left as it is.
    if (!FStation || !FStation->FGraph || !MediaFileExists(FRequestedFile))
        return;
    auto& station = *FStation;
    try {
        // With a library, the cursor moves to FStartIndex so that the next step or pick continues
        // from there.
        if (station.FLibrary.Active()) {
            FollowCatalogue(station);
            LocateStartRow(station);
        }
        station.FCurrentFile = FRequestedFile;
        station.FGraph->Clear();
        station.FGraph->ApplyFileProfile(station.FCurrentFile);
        // Existence is checked again after the profile is applied, just before rendering.
        if (MediaFileExists(station.FCurrentFile))
            PlayCurrentFile(station);
    } catch (...) {
    }
}

// Steps one track on or back for a page and returns kSOk even when nothing could be moved; only an
// exception gives kEFail.
HResult TStationThread::StepTrack(bool forward) {
    std::lock_guard lock(FMutex);
    // Nothing to step from: no graph, no current file, or a graph that is not active.
    if (!FStation || !FStation->FGraph || FStation->FCurrentFile.empty() ||
        !FStation->FGraph->IsActive())
        return kSOk;
    auto& station = *FStation;
    try {
        FollowCatalogue(station);
        std::string candidate;
        auto& library = station.FLibrary;
        // Library steps wrap: past the last row back to the first, before the first back to the
        // last.
        if (FFromLibrary && library.Active()) {
            if (FShuffle) {
                MoveToRandomRow(library);
            } else if (forward) {
                library.Next();
                if (library.Eof())
                    library.First();
            } else {
                library.Prior();
                if (library.Bof())
                    library.Last();
            }
            candidate = CurrentFullPath(library);
            station.FCurrentIndex = CurrentRowId(library);
        } else {
            const auto count = static_cast<std::int32_t>(station.FFiles.size());
            auto& index = station.FCurrentIndex;
            if (FShuffle) {
                if (count >= 2) {
                    std::int32_t position = index;
                    while (position == index)
                        position = RandomBelow(count);
                    index = position;
                }
            } else if (forward) {
                // Forward wraps to 0 from the last entry or from a negative index: with 3 files, 2
                // becomes 0.
                index = index >= count - 1 || index < 0 ? 0 : index + 1;
            } else {
                // Back from 0 goes to the last entry: with 3 files, 0 becomes 2; with none it
                // becomes -1 and is refused below.
                index = index > 0 ? index - 1 : count - 1;
            }
            // Shuffling fewer than two entries gives no candidate.
            if (index >= 0 && index < count && !(FShuffle && count < 2))
                candidate = station.FFiles[static_cast<std::size_t>(index)];
        }
        // A candidate that is missing on disk leaves the station on its current file.
        if (!candidate.empty() && MediaFileExists(candidate)) {
            station.FCurrentFile = candidate;
            station.FGraph->Clear();
            station.FGraph->ApplyFileProfile(station.FCurrentFile);
            if (MediaFileExists(station.FCurrentFile))
                PlayCurrentFile(station);
        }
        return kSOk;
    } catch (...) {
        return kEFail;
    }
}

std::string TStationThread::PickNextTrack() {
    std::lock_guard lock(FMutex);
    return PickNextTrackLocked();
}

// Expects FMutex held. Returns the file chosen, which is empty when a library selection has run
// out without repeat-all.
std::string TStationThread::PickNextTrackLocked() {
    if (!FStation)
        return {};
    auto& station = *FStation;
    try {
        FollowCatalogue(station);
        auto& library = station.FLibrary;
        if (FFromLibrary && library.Active()) {
            if (FRepeat) {
                // the current row stays
            } else if (FShuffle) {
                MoveToRandomRow(library);
                station.FCurrentFile = CurrentFullPath(library);
            } else {
                library.Next();
                if (library.Eof() && !FRepeatAll) {
                    station.FCurrentFile.clear();  // the end of the selection ends the stream
                } else {
                    if (library.Eof())
                        library.First();
                    station.FCurrentFile = CurrentFullPath(library);
                }
            }
            // The row id is taken even when the selection ended, so the index follows the cursor.
            station.FCurrentIndex = CurrentRowId(library);
        } else {
            const auto count = static_cast<std::int32_t>(station.FFiles.size());
            auto& index = station.FCurrentIndex;
            if (FRepeat) {
                // the position stays
            } else if (FShuffle) {
                if (count >= 2) {
                    std::int32_t position = index;
                    while (position == index)
                        position = RandomBelow(count);
                    index = position;
                }
            } else {
                // A list starts again after its last entry, whatever repeat-all says.
                index = index >= count - 1 || index < 0 ? 0 : index + 1;
            }
            // at() throws for an index outside the list, for instance one kept under repeat after
            // the list shrank; the catch keeps the file.
            if (count > 0)
                station.FCurrentFile = station.FFiles.at(static_cast<std::size_t>(index));
        }
    } catch (...) {
        // A position outside the list keeps the current file.
    }
    return station.FCurrentFile;
}

// Called when a track ends; if no playable track is found within the pick limit, the graph is left
// as it is.
void TStationThread::OnTrackEnded() {
    std::lock_guard lock(FMutex);
    if (!FStation || !FStation->FGraph)
        return;
    auto& station = *FStation;
    try {
        if (PickPlayableTrack(station)) {
            station.FGraph->Clear();
            PlayCurrentFile(station);
        }
    } catch (...) {
    }
}

// Each pick applies its file's profile before the check. With kMostPicks at 5001, a list of
// missing files stops after 5001 picks and returns false.
bool TStationThread::PickPlayableTrack(RunningStation& station) {
    int picks = 0;
    do {
        PickNextTrackLocked();
        station.FGraph->ApplyFileProfile(station.FCurrentFile);
        ++picks;
    } while (!IsPlayable(station) && picks < kMostPicks);
    return IsPlayable(station);
}

// True when either a file list or a non-empty active library holds entries.
bool TStationThread::HasTracks(RunningStation& station) {
    return !station.FFiles.empty() || (station.FLibrary.Active() && !station.FLibrary.IsEmpty());
}

bool TStationThread::IsPlayable(const RunningStation& station) {
    return !station.FCurrentFile.empty() && MediaFileExists(station.FCurrentFile);
}
