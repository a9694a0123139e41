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
    // The session holding the entry; written under the list's lock by the sign-in and by the
    // session's close, which clears it before the session is freed.
    platform::web::Session* FSession = nullptr;
    // The personal stream, once started; owned here and stopped and joined at shutdown.
    std::shared_ptr<TStationThread> FStationThread;

    // Start a personal stream on a new thread (the entry has none): a playlist, or the rows of
    // a library selection (`filter` and `indexFields` as the page shows them) from `startRow`.
    // Always 0; a start that fails leaves the entry without a thread, so the next Play starts
    // again.
    int StartPersonalStream(const StationRuntime& runtime, const std::string& serverType,
                            const std::string& startFile, const std::string& playlistFile,
                            const std::string& startIndex, const TUserSettings& settings);
    int StartLibraryStream(const StationRuntime& runtime, const std::string& serverType,
                           const std::string& startFile,
                           const std::optional<platform::data::Filter>& filter,
                           const std::string& indexFields, const std::string& startRow,
                           const TUserSettings& settings);
    // Switch the running stream to another playlist or selection; it plays the start file
    // within one poll. A stream that is stopping (its last session closed) or waiting to start
    // starts with the new content as soon as the stop is done, without waiting for the poll.
    // A stream whose station is stopped for good changes nothing. ChangePersonalStream keeps
    // the stream's kind and always gives 0; ChangeLibraryStream may move the stream to the
    // other catalogue and gives E_FAIL only when the entry has no running or starting station
    // (a selection that fails to load still asks the station to play).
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

// Gives the entry's personal stream (left from an earlier session) to the user who has just
// taken the entry. The same user (`previousUser` equal ignoring case) gets the stream back:
// its running station re-reads the user's profile and starts over, a stopped one is started
// again, and one that is stopping is started again once the stop is done. Another user gets a stream of their own: the record is rebuilt for the new user's
// name and port, the old content dropped, and the station rebuilt on the new port, or left
// stopped when the new user has no port.
void HandOverPersonalStream(ClientObject& entry, const std::string& previousUser);
