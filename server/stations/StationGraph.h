#pragma once
// What the station logic needs of a station's media graph, and the running station that owns
// one. The graph behind these interfaces is a GStreamer pipeline ending in the ASF writer and
// its network sink; the tests put a fake in its place.

#include "CaptureRouting.h"
#include "StationRecord.h"

#include "data/Dataset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IStationGraph {
public:
    virtual ~IStationGraph() = default;
    // The graph can be played (its writer was made and it took its first state).
    virtual bool IsActive() const noexcept = 0;
    // Chooses the writer's profile for `currentFile`; empties it when the file cannot be
    // probed. 0, or E_FAIL.
    virtual HResult ApplyFileProfile(std::string& currentFile) = 0;
    // Stops the graph and drops the previous file's source; the writer stays.
    virtual void Clear() = 0;
    // Adds the source of the stored path (a file, a drive path, a CD track). Throws
    // std::runtime_error when it cannot be opened.
    virtual void RenderFile(const std::string& storedPath) = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    // The writer takes `userName`'s streaming profiles from Users.xml again; the next file
    // chooses among them, on the writer the graph was built with.
    virtual void ReloadUserProfile(const std::string& /*userName*/) {}
    // Around a play that may need another profile: players that connect in between wait for
    // the header of what it plays.
    virtual void HoldNewPlayers() {}
    virtual void ReleaseNewPlayers() {}
    // A capture graph's tuner and crossbars, when the device has them.
    virtual ITvTuner* Tuner() { return nullptr; }
    virtual ICrossbar* VideoCrossbar() { return nullptr; }
    // `upstreamOnly`: the crossbar of the audio device itself, not one found beside it.
    virtual ICrossbar* AudioCrossbar(bool /*upstreamOnly*/) { return nullptr; }
};

// What a station's graph is built for.
struct GraphRequest {
    TStationRecord record;
    std::string userName;  // whose streaming profiles the writer uses ("" for Device.xml rows)
    std::string clientIP;
};

class IStationGraphFactory {
public:
    virtual ~IStationGraphFactory() = default;
    // A file station's graph with its writer and network sink up. `trackEnded` is called on
    // a streaming thread when a file ends: it only posts a message.
    virtual std::unique_ptr<IStationGraph> CreateFileGraph(const GraphRequest& request,
                                                           std::function<void()> trackEnded) = 0;
    // A capture station's graph, running, with at least one of the devices.
    virtual std::unique_ptr<IStationGraph> CreateCaptureGraph(
        const GraphRequest& request, const std::optional<CaptureDevice>& audio,
        const std::optional<CaptureDevice>& video) = 0;
    // The capture devices, in the one order every caller shares.
    virtual std::vector<CaptureDevice> VideoDevices() = 0;
    virtual std::vector<CaptureDevice> AudioDevices() = 0;
};

// The running station: the record it was built from, its content and its graph.
class RunningStation {
public:
    TStationRecord record;
    std::vector<std::string> FFiles;
    std::int32_t FCurrentIndex = 0;
    std::string FCurrentFile;
    std::string FDrive;
    platform::data::Dataset FLibrary;
    std::uint64_t FLibraryVersion = 0;  // the catalogue's version FLibrary was cloned at
    bool FIsVideo = false;
    bool FHasTuner = false;
    std::unique_ptr<IStationGraph> FGraph;
};

enum class TStationKind { File, Capture, Other };
TStationKind KindOfServerType(const std::string& serverType);
