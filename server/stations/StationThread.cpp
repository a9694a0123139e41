#include "StationThread.h"

namespace {

bool IsCaptureType(const std::string& serverType) {
    return KindOfServerType(serverType) == TStationKind::Capture;
}

} // namespace

TStationKind KindOfServerType(const std::string& serverType) {
    if (serverType == "Audio" || serverType == "CD" || serverType == "Video" || serverType == "DVD")
        return TStationKind::File;
    if (serverType == "Device" || serverType == "SC" || serverType == "Camera" ||
        serverType == "TV Tuner")
        return TStationKind::Capture;
    return TStationKind::Other;
}

TStationThread::TStationThread(StationRuntime runtime) : FRuntime(std::move(runtime)) {}

TStationThread::~TStationThread() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TStationThread::Resume() {
    if (!FThread.joinable())
        FThread = std::thread([this] { Execute(); });
}

void TStationThread::Terminate() noexcept {
    {
        std::lock_guard lock(FWakeMutex);
        FTerminated = true;
    }
    FWake.notify_all();
}

bool TStationThread::WaitFor(std::chrono::milliseconds timeout) noexcept {
    {
        std::unique_lock lock(FWakeMutex);
        if (!FThread.joinable())
            return true;
        if (!FWake.wait_for(lock, timeout, [this] { return FFinished; }))
            return false;
    }
    try {
        if (FThread.joinable())
            FThread.join();
    } catch (...) {
        return false;
    }
    return true;
}

void TStationThread::PostTrackEnded() {
    std::lock_guard lock(FWakeMutex);
    ++FTrackEndsPending;
}

void TStationThread::Execute() {
    while (ServeOnePass()) {
    }
    FreeStation();
    {
        std::lock_guard lock(FWakeMutex);
        FFinished = true;
    }
    FWake.notify_all();
}

bool TStationThread::Terminated() {
    std::lock_guard lock(FWakeMutex);
    return FTerminated;
}

bool TStationThread::ServeOnePass() {
    if (Terminated())
        return false;
    // The start is served before the sleep, so a new thread builds its station at once.
    if (FStartRequest.exchange(false))
        StartStation();
    SleepOnePoll();
    if (TakeStopRequest())
        StopStation();
    if (FRestartRequest.exchange(false))
        StartStation();
    {
        // Whatever start a waiting play asked for has been served by now (the start at the
        // top of a pass comes after a sleep that a waiting play cuts short).
        std::lock_guard lock(FWakeMutex);
        FPlayWaiting = FPlayWaiting && FStartRequest;
    }
    if (FPlayFileRequest.exchange(false))
        PlayRequestedFile();
    if (FStopGraphRequest.exchange(false)) {
        std::lock_guard lock(FMutex);
        if (FStation && FStation->FGraph)
            FStation->FGraph->Stop();
    }
    if (FPlayRequest.exchange(false)) {
        std::unique_lock lock(FMutex);
        if (IsCaptureType(FRecord.ServerType)) {
            if (FStation && FStation->FGraph)
                FStation->FGraph->Run();
        } else {
            lock.unlock();
            PlayFirstFile();
        }
        if (lock.owns_lock())
            lock.unlock();
        ReleaseHeldPlayers();
    }
    if (FNextRequest.exchange(false))
        StepTrack(true);
    if (FPriorRequest.exchange(false))
        StepTrack(false);
    DispatchOneMessage();
    return true;
}

void TStationThread::SleepOnePoll() {
    if (FSleeper) {
        FSleeper();
        return;
    }
    PauseUnlessWanted(FRuntime.timings.poll);
}

void TStationThread::PauseUnlessWanted(std::chrono::milliseconds pause) {
    std::unique_lock lock(FWakeMutex);
    FWake.wait_for(lock, pause, [this] { return FTerminated || FPlayWaiting; });
}

bool TStationThread::TakeStopRequest() {
    std::lock_guard lock(FMutex);
    if (!FStopRequest.exchange(false))
        return false;
    FStopping = true;
    return true;
}

void TStationThread::DispatchOneMessage() {
    {
        std::lock_guard lock(FWakeMutex);
        if (FTrackEndsPending == 0)
            return;
        --FTrackEndsPending;
    }
    OnTrackEnded();
}

void TStationThread::StartStation() {
    // A thread told to end builds nothing more: its port may already be another stream's.
    if (Terminated())
        return;
    std::lock_guard lock(FMutex);
    if (FStation)
        return;
    try {
        FStation = std::make_unique<RunningStation>();
        auto& station = *FStation;
        station.record = FRecord;
        station.record.FClientCount = 0;
        station.FDrive = FRecord.Drive;
        station.FCurrentFile = FStartFile;
        LoadStationContentLocked();
        BuildStationGraph();
    } catch (...) {
        // A station that failed half-way stays, so a later start does nothing until a stop.
    }
}

int TStationThread::StopStation() {
    FStopped = true;
    bool hadStation = false;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        hadStation = FStation != nullptr;
        if (hadStation && FStation->FGraph && FStation->FGraph->IsActive()) {
            try {
                FStation->FGraph->Stop();
            } catch (...) {
            }
        }
    }
    // The pause lets the players see the stream end before the port closes; a play waiting
    // for the stream to start again is not kept waiting for it.
    if (hadStation)
        PauseUnlessWanted(FRuntime.timings.stopPause);
    FreeStation();
    return 0;
}

void TStationThread::FreeStation() noexcept {
    std::unique_ptr<RunningStation> station;
    {
        std::lock_guard lock(FMutex);
        station = std::move(FStation);
        // Only this thread starts a station, and not before the graph below is gone.
        FStopping = false;
        FPlayersHeld = false; // they go with the graph
    }
    try {
        if (station)
            station->FGraph.reset();
    } catch (...) {
    }
    {
        std::lock_guard lock(FWakeMutex);
        FTrackEndsPending = 0;  // ends of tracks of a graph that is gone
    }
}

void TStationThread::BuildStationGraph() {
    if (!FStation)
        return;
    auto& station = *FStation;
    FStopped = false;
    GraphRequest request{station.record, FUserName, FClientIP};
    switch (KindOfServerType(station.record.ServerType)) {
    case TStationKind::File:
        station.FGraph =
            FRuntime.graphs->CreateFileGraph(request, [this] { PostTrackEnded(); });
        PlayFirstFileLocked();
        break;
    case TStationKind::Capture:
        if (!BuildCaptureGraph(station, request)) {
            // Nothing to carry: no network sink, and the station does not count as started.
            FStopped = true;
            return;
        }
        break;
    case TStationKind::Other:
        break;
    }
    station.record.Active = true;
    FHasTuner = station.FHasTuner;
}

bool TStationThread::BuildCaptureGraph(RunningStation& station, const GraphRequest& request) {
    const auto& record = station.record;
    const auto audioDevices = FRuntime.graphs->AudioDevices();
    const auto videoDevices = FRuntime.graphs->VideoDevices();
    std::optional<CaptureDevice> audio, video;
    if (const auto chosen = ChooseAudioDevice(audioDevices, record.AudioIn))
        audio = audioDevices[*chosen];
    if (const auto chosen = ChooseVideoDevice(videoDevices, record.VideoIn, record.DeviceIndex))
        video = videoDevices[*chosen];
    if (!audio && !video)
        return false;
    station.FGraph = FRuntime.graphs->CreateCaptureGraph(request, audio, video);
    auto& graph = *station.FGraph;
    station.FHasTuner = false;
    try {
        if (record.ServerType == "TV Tuner") {
            if (auto* tuner = graph.Tuner()) {
                station.FHasTuner = true;
                SetTunerChannel(tuner, record.TVStation);
            }
        }
        if (record.ServerType == "SC") {
            RouteCrossbarInput(graph.AudioCrossbar(true), PhysConn_Audio_Mic);
            RouteCrossbarInput(graph.AudioCrossbar(false), PhysConn_Audio_Line);
        } else if (auto* crossbar = graph.VideoCrossbar()) {
            RouteCrossbarInput(crossbar, record.TVInput == "TV Tuner" ? PhysConn_Audio_Tuner
                                                                      : PhysConn_Audio_Line);
            SelectTVInput(crossbar, record.TVInput);
        }
    } catch (...) {
        // A card that cannot be tuned or routed still streams what it has.
    }
    return true;
}

std::shared_ptr<TStationThread> NewStationThread(StationRuntime runtime) {
    return std::make_shared<TStationThread>(std::move(runtime));
}
