// How a personal stream is played and handed back to its user: the play protocol between the
// pages and the station thread, in one place.
#include "StationThread.h"

namespace {

constexpr std::size_t kServerTypeWidth = 10;

} // namespace

bool TStationThread::PlayWithNextStartLocked() {
    // A stream whose user has no port stays stopped: there is nowhere to serve it.
    if (StoppingLocked() && FRecord.Port != 0) {
        FRestartRequest = true;
        return true;
    }
    // Down since its user's last session ended: the play starts it again.
    if (!FStation && FRecord.Port != 0 && !Terminated()) {
        FStartRequest = true;
        return true;
    }
    return !FStation && (FStartRequest || FRestartRequest);
}

void TStationThread::TakePlayOrderLocked(const PlayOrder& order) {
    if (!order.serverType.empty())
        FRecord.ServerType = CutToWidth(order.serverType, kServerTypeWidth);
    FFromLibrary = order.fromLibrary;
    if (order.fromLibrary) {
        FLibraryFilter = order.libraryFilter;
        FLibraryIndexFields = order.libraryIndexFields;
    } else {
        FRecord.Playlist = order.playlist;
    }
    FStartIndex = order.startIndex;
    FStartFile = order.startFile;
    if (!FStation)
        return;
    FStation->record.ServerType = FRecord.ServerType;
    FStation->record.Playlist = FRecord.Playlist;
    FStation->FCurrentFile = order.startFile;
}

PlayQueued TStationThread::QueuePlay(const PlayOrder& order) {
    PlayQueued queued = PlayQueued::NextStart;
    {
        std::lock_guard lock(FMutex);
        if (PlayWithNextStartLocked()) {
            TakePlayOrderLocked(order);
        } else {
            queued = PlayQueued::Running;
            if (!FStation)
                return PlayQueued::NoStation;
            TakePlayOrderLocked(order);
            if (FStation->FGraph && !FPlayersHeld) {
                FStation->FGraph->HoldNewPlayers();
                FPlayersHeld = true;
            }
            // A selection that does not load says so in its result, not by an error: the
            // stream still plays from the start file.
            LoadStationContentLocked();
            FPlayRequest = true;
        }
    }
    WakeForPlay();
    return queued;
}

void TStationThread::WakeForPlay() {
    {
        std::lock_guard lock(FWakeMutex);
        FPlayWaiting = true;
    }
    FWake.notify_all();
}

void TStationThread::ReleaseHeldPlayers() {
    std::lock_guard lock(FMutex);
    if (!FPlayersHeld)
        return;
    FPlayersHeld = false;
    if (FStation && FStation->FGraph)
        FStation->FGraph->ReleaseNewPlayers();
}

void TStationThread::ResumeForUser(const std::string& userName, std::int32_t port) {
    std::lock_guard lock(FMutex);
    FUserName = userName;
    FStartFile.clear();
    const bool moves = FRecord.Port != port;
    FRecord.Port = port;
    const bool stopping = StoppingLocked();
    if (port == 0) {
        // Nowhere to serve it: the stream stops and stays stopped.
        FStartRequest = false;
        FRestartRequest = false;
        if (FStation && !stopping)
            FStopRequest = true;
        return;
    }
    if (!FStation || stopping) {
        // Down, or on its way down: it stays so, its port closed, until the user plays.
        return;
    }
    if (moves) {
        // The user's port is another now: the station is built again there.
        FStopRequest = true;
        FRestartRequest = true;
    } else {
        FStation->FCurrentFile.clear();
        FStation->FCurrentIndex = 0;
        if (FStation->FGraph)
            FStation->FGraph->ReloadUserProfile(userName);
    }
}
