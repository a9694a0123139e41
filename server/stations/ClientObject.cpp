/*
 * Builds, starts and redirects the personal stream that an entry owns. Both start methods go
 * through StartStream, which fills a new station thread under the thread's mutex with the user's
 * settings and a record made by PersonalRecord, attaches it to the entry, and only then resumes
 * it. A library stream differs only in passing a filter, which also leaves the record's playlist
 * empty. The change methods never write the thread's fields directly: they hand a PlayOrder to
 * QueuePlay and turn a NoStation answer into E_FAIL. HandOverPersonalStream lets a thread the
 * entry already holds carry on for the entry's current user and port.
 */
#include "ClientObject.h"

#include "StationObject.h"
#include "StationRecord.h"
#include "UserSettings.h"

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
    // The station is named after its user, cut to 50 characters like the entry's own user name.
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
            // All start parameters are written in one block under the thread's own mutex.
            std::lock_guard lock(thread->Mutex());
            thread->FClientIP = FClientIP;
            // Whether a filter pointer was passed decides the kind: StartLibraryStream always
            // passes one, StartPersonalStream passes nullptr.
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
            // The record takes the user name from the settings, not from the entry, and the
            // entry's port as it is now. A library stream gets an empty playlist even if one was
            // passed.
            thread->FRecord = PersonalRecord(settings.FUserName, FPort, serverType,
                                             libraryFilter != nullptr ? std::string() : playlistFile);
            thread->FStartFile = startFile;
        }
        // Only a thread that is filled joins the entry: a half-made one that never runs would
        // keep the user's stream from starting until the server restarts.
        FStationThread = thread;
        // Resume comes after the assignment, so the entry already holds the thread when it starts
        // running.
        thread->Resume();
    } catch (const std::exception&) {
        FStationThread.reset();
        return E_FAIL;
    }
    return 0;
}

int ClientObject::StartPersonalStream(const StationRuntime& runtime, const std::string& serverType,
                                      const std::string& startFile, const std::string& playlistFile,
                                      const std::string& startIndex, const TUserSettings& settings) {
    // A null filter selects the playlist path, and the index fields are then unused.
    return StartStream(runtime, serverType, startFile, playlistFile, startIndex, settings, nullptr, {});
}

int ClientObject::StartLibraryStream(const StationRuntime& runtime, const std::string& serverType,
                                     const std::string& startFile,
                                     const std::optional<platform::data::Filter>& filter,
                                     const std::string& indexFields, const std::string& startRow,
                                     const TUserSettings& settings) {
    // The playlist argument is empty here, and the start row becomes the thread's start index.
    return StartStream(runtime, serverType, startFile, {}, startRow, settings, &filter, indexFields);
}

int ClientObject::ChangePersonalStream(const std::string& /*serverType*/, const std::string& startFile,
                                       const std::string& playlistFile, const std::string& startIndex) {
    // With no thread there is nothing to queue to; the caller has to start a stream instead.
    if (!FStationThread)
        return E_FAIL;
    try {
        PlayOrder order;
        order.startFile = startFile;
        order.startIndex = startIndex;
        order.playlist = playlistFile;
        // Only NoStation counts as failure; every other QueuePlay result gives 0.
        return FStationThread->QueuePlay(order) == PlayQueued::NoStation ? E_FAIL : 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

int ClientObject::ChangeLibraryStream(const std::string& serverType, const std::string& startFile,
                                      const std::optional<platform::data::Filter>& filter,
                                      const std::string& indexFields, const std::string& startRow) {
    if (!FStationThread)
        return E_FAIL;
    try {
        PlayOrder order;
        order.serverType = serverType;
        order.startFile = startFile;
        order.startIndex = startRow;
        // The order carries both a server type and the library flag, which is how this call can
        // move the stream to the other catalogue, while ChangePersonalStream leaves serverType
        // unset.
        order.fromLibrary = true;
        order.libraryFilter = filter;
        order.libraryIndexFields = indexFields;
        return FStationThread->QueuePlay(order) == PlayQueued::NoStation ? E_FAIL : 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// With no thread this does nothing; otherwise the thread gets the entry's current user name and
// port.
void HandOverPersonalStream(ClientObject& entry) {
    // The entry's stream is its user's: another user's was ended when the entry was taken.
    if (entry.FStationThread)
        entry.FStationThread->ResumeForUser(entry.FUserName, entry.FPort);
}
