#pragma once
// The thread of one station or personal stream. Other threads never call into a running
// station: they set its request flags (and, first, the texts that go with a request, under
// the station's mutex), and the thread serves them in a fixed order at each poll. The thread
// builds, plays, steps and frees the station's graph itself.

#include "PlaylistObj.h"
#include "StationGraph.h"
#include "StationRecord.h"
#include "StationThreadList.h"

#include "data/DatasetFilter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

// How often a station looks at its requests, and how long a stop waits for the players to
// notice the end of the stream. Short in tests.
struct StationTimings {
    std::chrono::milliseconds poll{5000};
    std::chrono::milliseconds stopPause{5000};
};

// What every station thread of the server shares: where graphs come from, the catalogues of
// library selections and the timings.
struct StationRuntime {
    std::shared_ptr<IStationGraphFactory> graphs;
    TPlaylistObj* catalogues = nullptr;  // the server's shared catalogues; null: no library
    StationTimings timings;
};

// What a page asks a personal stream to play: a playlist from one of its entries, or a
// library selection from one of its rows.
struct PlayOrder {
    std::string serverType;  // "Audio" or "Video"; empty keeps the stream's kind
    std::string startFile;
    std::string startIndex;  // the entry's position in the playlist, or the row's Row_ID
    bool fromLibrary = false;
    std::string playlist;    // a playlist's file
    std::optional<platform::data::Filter> libraryFilter;
    std::string libraryIndexFields;
};

// Where a play went.
enum class PlayQueued {
    Running,   // to the running station, which plays it at once
    NextStart, // to the station's next start, at once (after the stop under way, if any)
    NoStation, // nowhere: the station is stopped and no start is due
};

class TStationThread : public OwnedThread {
public:
    explicit TStationThread(StationRuntime runtime);
    // Terminates and joins the thread if it still runs.
    ~TStationThread() override;
    TStationThread(const TStationThread&) = delete;
    TStationThread& operator=(const TStationThread&) = delete;

    // Starts the thread once its fields are filled; later calls do nothing.
    void Resume();

    void RequestStop() noexcept override { FStopRequest = true; }
    void Terminate() noexcept override;
    bool WaitFor(std::chrono::milliseconds timeout) noexcept override;

    // Requests, consumed by the thread before it acts on them.
    std::atomic<bool> FStopRequest{false};
    std::atomic<bool> FStartRequest{false};
    std::atomic<bool> FPlayFileRequest{false};
    std::atomic<bool> FStopGraphRequest{false};
    std::atomic<bool> FPlayRequest{false};
    std::atomic<bool> FNextRequest{false};
    std::atomic<bool> FPriorRequest{false};
    // Served after a stop: builds the station again from the record (a personal stream taken
    // over by another user moves to that user's port).
    std::atomic<bool> FRestartRequest{false};
    // Status and play modes.
    std::atomic<bool> FStopped{false};
    std::atomic<bool> FFromLibrary{false};
    std::atomic<bool> FShuffle{false};
    std::atomic<bool> FRepeatAll{false};
    std::atomic<bool> FRepeat{false};
    std::atomic<bool> FHasTuner{false};

    // Guards the texts below, the record and the running station's content: the pages take
    // it to hand over a request's texts, to change a stream's content and to tune or route a
    // running station.
    std::mutex& Mutex() noexcept { return FMutex; }
    TStationRecord FRecord;
    std::optional<platform::data::Filter> FLibraryFilter;
    std::string FLibraryIndexFields;  // field names separated by ";"
    std::string FStartIndex;
    std::string FStartFile;
    std::string FRequestedFile;
    std::string FClientIP;
    std::string FUserName;
    // The running station, or null. Only this thread creates and frees it; others look at it
    // under the mutex.
    std::unique_ptr<RunningStation> FStation;

    // The thread's work, public so that the tests and the stream routines can drive it.
    void StartStation();
    int StopStation();
    void BuildStationGraph();
    // Under the mutex (a page may call it while the station plays).
    HResult LoadStationContent();
    HResult PlayFirstFile();
    void PlayRequestedFile();
    HResult StepTrack(bool forward);
    std::string PickNextTrack();
    void OnTrackEnded();
    // The Row_ID of the library row playing now, the catalogue as it stands on disk (null
    // without a running station); for a playlist, the entry's index.
    std::optional<std::int32_t> NowPlayingRow();
    // One pass of the loop; false once the thread is told to terminate.
    bool ServeOnePass();

    // What the device pages ask of a station. Each takes the station's lock, so the graph
    // cannot be freed by the thread while a page uses it.
    // Power on (start) or off (stop); a pending request of the other kind is dropped, so the
    // last request wins. A station whose last build failed is taken down and built again.
    void RequestPower(bool on);
    // Up with a graph (or a start is pending), and no stop pending.
    bool StationIsUp();

    // Under the mutex: a stop is asked for or under way.
    bool StoppingLocked() const noexcept { return FStopRequest || FStopping; }
    // The one way a page plays something on a personal stream. A running station takes the
    // new content at once (loaded on the calling thread) and plays it without waiting for the
    // poll; players that connect meanwhile wait for the header of what it plays. A station
    // that is stopping (its last session closed), or down with a start asked for, starts with
    // the new content as soon as the stop is done, without the pause a stop keeps for the old
    // stream's players. A station down for good changes nothing.
    PlayQueued QueuePlay(const PlayOrder& order);
    // The entry's stream goes (back) to its user, `userName` as typed at sign-in, on `port`:
    // a running station re-reads the user's profile and starts over, and a station on another
    // port moves to `port` (or stops, when the user has none). A station that is down or on
    // its way down stays so, its port closed, until the user's next play starts it: a sign-in
    // never starts playback.
    void ResumeForUser(const std::string& userName, std::int32_t port);
    // A running card's audio follows `input` ("TV Tuner": the tuner's audio, else the line
    // input); the record keeps `input` for the next build.
    void RouteTVInput(const std::string& input);
    // A running card's tuner goes to `channel`; the record keeps it for the next build.
    void TuneChannel(std::int32_t channel);

    // Posted from the graph's streaming thread when a file ends.
    void PostTrackEnded();
    // Replaces the random source (tests).
    void SetRandom(std::function<int(int count)> random) { FRandom = std::move(random); }
    // Replaces the poll's sleep (tests: requests that arrive while the thread sleeps).
    void SetSleeper(std::function<void()> sleeper) { FSleeper = std::move(sleeper); }

private:
    void Execute();
    bool Terminated();
    // Under the mutex: the station is stopping or down (and not ended for good), so that a
    // play is served by the start that follows; asks for that start.
    bool PlayWithNextStartLocked();
    // Under the mutex: the play's texts, into the thread's fields (and the running station's).
    void TakePlayOrderLocked(const PlayOrder& order);
    // Makes the thread serve a play now: it leaves its poll's sleep, and a stop under way ends
    // without the pause it keeps for the old stream's players.
    void WakeForPlay();
    // Lets the players held for a play go, once it has been served (or the graph is gone).
    void ReleaseHeldPlayers();
    void SleepOnePoll();
    // Takes a stop request, and marks the station stopping in the same step under the mutex,
    // so that a play request never finds it neither running nor stopping.
    bool TakeStopRequest();
    void DispatchOneMessage();
    // Waits `pause`, or less when the thread is told to terminate or a play waits for a start.
    void PauseUnlessWanted(std::chrono::milliseconds pause);
    void FreeStation() noexcept;
    bool BuildCaptureGraph(RunningStation& station, const GraphRequest& request);
    HResult LoadStationContentLocked();
    HResult PlayFirstFileLocked();
    std::string PickNextTrackLocked();
    void PlayCurrentFile(RunningStation& station);
    // Picks on from the current track until one can be played, within a bound; false when
    // none could.
    bool PickPlayableTrack(RunningStation& station);
    static bool IsPlayable(const RunningStation& station);
    static bool HasTracks(RunningStation& station);
    void MoveToRandomRow(platform::data::Dataset& library);
    void LocateStartRow(RunningStation& station);
    static int LibraryKind(const RunningStation& station);
    // The library's sort and filter as the stream was started with them.
    void ApplyLibraryOrder(platform::data::Dataset& library);
    // A library stream whose catalogue changed on disk goes on over the catalogue as it now
    // stands, on the row playing; under the mutex.
    void FollowCatalogue(RunningStation& station);
    int RandomBelow(int count);

    StationRuntime FRuntime;
    std::mutex FMutex;
    std::function<int(int)> FRandom;
    std::function<void()> FSleeper;
    std::mt19937 FRandomEngine{std::random_device{}()};
    bool FStopping = false;  // under FMutex: a stop is under way
    bool FPlayersHeld = false;  // under FMutex: the graph holds new players for a play

    std::mutex FWakeMutex;  // guards the fields below
    std::condition_variable FWake;
    bool FTerminated = false;
    bool FPlayWaiting = false;  // a play waits for the next start
    bool FFinished = false;
    int FTrackEndsPending = 0;  // track-ended messages from the graph, not yet handled
    std::thread FThread;
};

// The thread owns nothing the list needs, so the list holds it through its owned-thread side.
std::shared_ptr<TStationThread> NewStationThread(StationRuntime runtime);
