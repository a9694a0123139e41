#pragma once
// A signed-in user's entry in the client list, and the user's personal stream that hangs off
// it: a file station of type "Audio" or "Video" on the user's port, playing the playlist or
// the library selection the user chose. The audio and video pages start the stream when the
// entry has none, and change what it plays otherwise.

#include "StationThread.h"

#include "data/DataValue.h"
#include "data/DatasetFilter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {
class Session;
}
class TUserSettings;

class ClientObject {
public:
    bool FInUse = false;
    std::int32_t FPort = 0;
    platform::data::DateTimeValue FLoginTime{};
    std::string FClientIP;  // at most 20 characters
    std::string FUserName;  // at most 50 characters, as typed at sign-in
    // The session holding the entry (the user's latest sign-in); written under the list's lock
    // by the sign-in and by the session's close, which clears it before the session is freed.
    platform::web::Session* FSession = nullptr;
    // Every session of the user that holds the entry, FSession last; under the list's lock.
    // The entry and its stream stay the user's until the last of them ends.
    std::vector<platform::web::Session*> FHolders;
    // The personal stream, once started; owned here and stopped and joined at shutdown.
    std::shared_ptr<TStationThread> FStationThread;

    // Start a personal stream on a new thread (the entry has none): a playlist, or the rows of
    // a library selection (`filter` and `indexFields` as the page shows them) from `startRow`.
    // 0, or E_FAIL when the start fails: the entry is then left without a thread, so the next
    // Play starts again.
    int StartPersonalStream(const StationRuntime& runtime, const std::string& serverType,
                            const std::string& startFile, const std::string& playlistFile,
                            const std::string& startIndex, const TUserSettings& settings);
    int StartLibraryStream(const StationRuntime& runtime, const std::string& serverType,
                           const std::string& startFile,
                           const std::optional<platform::data::Filter>& filter,
                           const std::string& indexFields, const std::string& startRow,
                           const TUserSettings& settings);
    // Switch the running stream to another playlist or selection; it plays the start file at
    // once (TStationThread::QueuePlay). A stream that is stopping (its last session closed) or waiting to start
    // starts with the new content as soon as the stop is done, without waiting for the poll.
    // A stream whose station is stopped for good changes nothing. ChangePersonalStream keeps
    // the stream's kind; ChangeLibraryStream may move the stream to the other catalogue. Both
    // give E_FAIL when the entry has no running or starting station, else 0 (a selection that
    // fails to load still asks the station to play).
    int ChangePersonalStream(const std::string& serverType, const std::string& startFile,
                             const std::string& playlistFile, const std::string& startIndex);
    int ChangeLibraryStream(const std::string& serverType, const std::string& startFile,
                            const std::optional<platform::data::Filter>& filter,
                            const std::string& indexFields, const std::string& startRow);

private:
    int StartStream(const StationRuntime& runtime, const std::string& serverType,
                    const std::string& startFile, const std::string& playlistFile,
                    const std::string& startIndex, const TUserSettings& settings,
                    const std::optional<platform::data::Filter>* libraryFilter,
                    const std::string& indexFields);
};

// Gives the entry's personal stream (left from an earlier session of the same user) back to
// the user who has just taken the entry: on the user's port as it stands now, the station
// started again or re-reading the user's profile (TStationThread::ResumeForUser). An entry
// taken by another user comes without a stream (TakeClientEntry ends the old one).
void HandOverPersonalStream(ClientObject& entry);
