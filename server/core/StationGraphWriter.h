#pragma once
// The station graphs on the real writer: a file station plays each file into its station
// object's ASF writer, whose network sink the players stay connected to from file to file.

#include "StationGraph.h"
#include "StationObject.h"

#include <string>

// Copies what every station graph's writer needs from the request: names, port, client limit,
// profiles, the user whose profiles apply, and a fresh graph name.
void FillStationFromRequest(TStationObject& station, const TGraphRequest& request);

class TWriterFileGraph : public IStationGraph {
public:
    // Creates the writer for the request's station and user and starts its network sink.
    // Throws std::runtime_error when the writer cannot start (the port is taken, say).
    TWriterFileGraph(const TGraphRequest& request, std::function<void()> trackEnded,
                     const std::string& bindAddress);

    bool IsActive() const noexcept override;
    HResult ApplyFileProfile(std::string& currentFile) override;
    void Clear() override;
    void RenderFile(const std::string& storedPath) override;
    void Run() override {}  // the writer runs from its activation on
    void Stop() override;

private:
    TStationObject FStation;
};

class TWriterGraphFactory : public IStationGraphFactory {
public:
    // `bindAddress`: where the stations' network sinks listen (tests narrow it to loopback).
    explicit TWriterGraphFactory(std::string bindAddress = "0.0.0.0")
        : FBindAddress(std::move(bindAddress)) {}

    std::unique_ptr<IStationGraph> CreateFileGraph(const TGraphRequest& request,
                                                   std::function<void()> trackEnded) override;
    // The devices play live into the writer; throws std::runtime_error when none opens.
    std::unique_ptr<IStationGraph> CreateCaptureGraph(
        const TGraphRequest& request, const std::optional<TCaptureDevice>& audio,
        const std::optional<TCaptureDevice>& video) override;
    std::vector<TCaptureDevice> VideoDevices() override;
    std::vector<TCaptureDevice> AudioDevices() override;

private:
    std::string FBindAddress;
};
