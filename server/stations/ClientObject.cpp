#include "ClientObject.h"

#include "StationObject.h"
#include "StationRecord.h"
#include "UserSettings.h"

#include "text/CaseFold.h"
namespace {

constexpr std::size_t kStationNameWidth = 50;
constexpr std::size_t kServerTypeWidth = 10;
constexpr std::int32_t kPersonalMaxUsers = 100;

// The record of a personal stream: the user's name and port, the stream's kind and, for a
// playlist stream, its playlist.
TStationRecord PersonalRecord(const std::string& userName, std::int32_t port,
                              const std::string& serverType, const std::string& playlist) {
    TStationRecord record;
    record.StationID = 0;
    record.StationName = CutToWidth(userName, kStationNameWidth);
    record.ServerType = CutToWidth(serverType, kServerTypeWidth);
    record.MaxUsers = kPersonalMaxUsers;
    record.Port = port;
    record.Active = true;
    record.Playlist = playlist;
    return record;
}

} // namespace

int ClientObject::StartStream(const StationRuntime& runtime, const std::string& serverType,
                              const std::string& startFile, const std::string& playlistFile,
                              const std::string& startIndex, const TUserSettings& settings,
                              const std::optional<platform::data::Filter>* libraryFilter,
                              const std::string& indexFields) {
    try {
        auto thread = NewStationThread(runtime);
        thread->FStartRequest = true;
        {
            std::lock_guard lock(thread->Mutex());
            thread->FClientIP = FClientIP;
            thread->FFromLibrary = libraryFilter != nullptr;
            if (libraryFilter != nullptr) {
                thread->FLibraryFilter = *libraryFilter;
                thread->FLibraryIndexFields = indexFields;
            }
            thread->FStartIndex = startIndex;
            thread->FShuffle = settings.Shuffle;
            thread->FRepeatAll = settings.RepeatAll;
            thread->FRepeat = settings.FRepeat;
            thread->FUserName = settings.FUserName;
            thread->FRecord = PersonalRecord(settings.FUserName, FPort, serverType,
                                             libraryFilter != nullptr ? std::string() : playlistFile);
            thread->FStartFile = startFile;
        }
        // Only a thread that is filled joins the entry: a half-made one that never runs would
        // keep the user's stream from starting until the server restarts.
        FStationThread = thread;
        thread->Resume();
    } catch (const std::exception&) {
        FStationThread.reset();
    }
    return 0;
}

int ClientObject::StartPersonalStream(const StationRuntime& runtime, const std::string& serverType,
                                      const std::string& startFile, const std::string& playlistFile,
                                      const std::string& startIndex, const TUserSettings& settings) {
    return StartStream(runtime, serverType, startFile, playlistFile, startIndex, settings, nullptr, {});
}

int ClientObject::StartLibraryStream(const StationRuntime& runtime, const std::string& serverType,
                                     const std::string& startFile,
                                     const std::optional<platform::data::Filter>& filter,
                                     const std::string& indexFields, const std::string& startRow,
                                     const TUserSettings& settings) {
    return StartStream(runtime, serverType, startFile, {}, startRow, settings, &filter, indexFields);
}

int ClientObject::ChangePersonalStream(const std::string& /*serverType*/, const std::string& startFile,
                                       const std::string& playlistFile, const std::string& startIndex) {
    if (!FStationThread)
        return 0;
    TStationThread& thread = *FStationThread;
    try {
        {
            std::unique_lock lock(thread.Mutex());
            if (thread.PlayWithNextStartLocked()) {
                thread.FFromLibrary = false;
                thread.FRecord.Playlist = playlistFile;
                thread.FStartIndex = startIndex;
                thread.FStartFile = startFile;
                lock.unlock();
                thread.WakeForPlay();
                return 0;
            }
            // A stream whose station is stopped has nothing to change.
            if (!thread.FStation)
                return 0;
            thread.FFromLibrary = false;
            thread.FStation->FCurrentFile = startFile;
            thread.FRecord.Playlist = playlistFile;
            thread.FStation->record.Playlist = playlistFile;
            thread.FStartIndex = startIndex;
        }
        thread.LoadStationContent();
        {
            std::lock_guard lock(thread.Mutex());
            thread.FStartFile = startFile;
        }
        thread.FPlayRequest = true;
    } catch (const std::exception&) {
    }
    return 0;
}

int ClientObject::ChangeLibraryStream(const std::string& serverType, const std::string& startFile,
                                      const std::optional<platform::data::Filter>& filter,
                                      const std::string& indexFields, const std::string& startRow) {
    if (!FStationThread)
        return E_FAIL;
    TStationThread& thread = *FStationThread;
    try {
        {
            std::unique_lock lock(thread.Mutex());
            const bool withNextStart = thread.PlayWithNextStartLocked();
            if (!withNextStart && !thread.FStation)
                return E_FAIL;
            const std::string type = CutToWidth(serverType, kServerTypeWidth);
            thread.FRecord.ServerType = type;
            thread.FFromLibrary = true;
            thread.FLibraryFilter = filter;
            thread.FLibraryIndexFields = indexFields;
            thread.FStartIndex = startRow;
            thread.FStartFile = startFile;
            if (withNextStart) {
                lock.unlock();
                thread.WakeForPlay();
                return 0;
            }
            thread.FStation->record.ServerType = type;
            thread.FStation->FCurrentFile = startFile;
        }
        // A selection that does not load says so in its result, not by an error: the stream
        // still plays from the start file.
        thread.LoadStationContent();
        thread.FPlayRequest = true;
        return 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

void HandOverPersonalStream(ClientObject& entry, const std::string& previousUser) {
    if (!entry.FStationThread)
        return;
    TStationThread& thread = *entry.FStationThread;
    const bool sameUser = platform::text::EqualsIgnoreCase(previousUser, entry.FUserName);
    bool hasStation = false;
    bool stopping = false;
    {
        std::lock_guard lock(thread.Mutex());
        thread.FUserName = entry.FUserName;
        thread.FStartFile.clear();
        hasStation = thread.FStation != nullptr;
        stopping = thread.StoppingLocked();
        if (sameUser && hasStation) {
            thread.FStation->FCurrentFile.clear();
            thread.FStation->FCurrentIndex = 0;
            if (thread.FStation->FGraph)
                thread.FStation->FGraph->ReloadUserProfile(entry.FUserName);
        } else if (!sameUser) {
            // Another user's stream: nothing of the old user's may stay, neither the port nor
            // what was playing.
            thread.FRecord = PersonalRecord(entry.FUserName, entry.FPort, thread.FRecord.ServerType, {});
            thread.FFromLibrary = false;
            thread.FLibraryFilter.reset();
            thread.FLibraryIndexFields.clear();
            thread.FStartIndex.clear();
        }
    }
    if (sameUser) {
        // A stream stopping (its last session closed) comes back once the stop is done.
        if (!hasStation)
            thread.FStartRequest = true;
        else if (stopping)
            thread.FRestartRequest = true;
        return;
    }
    if (hasStation)
        thread.FStopRequest = true;
    // A user without a port gets no stream; one with a port gets the stream rebuilt on it
    // once the old station has stopped.
    if (entry.FPort != 0)
        (hasStation ? thread.FRestartRequest : thread.FStartRequest) = true;
}
