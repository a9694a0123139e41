#pragma once
// The station graphs on the real writer: a file station plays each file into its station
// object's ASF writer, whose network sink the players stay connected to from file to file.

#include "StationGraph.h"
#include "StationObject.h"

#include <string>

// Copies what every station graph's writer needs from the request: names, port, client limit,
// profiles, the user whose profiles apply, and a fresh graph name.
void FillStationFromRequest(TStationObject& station, const GraphRequest& request);

class WriterFileGraph : public IStationGraph {
public:
    // Creates the writer for the request's station and user and opens its network sink; the
    // encoders start with the first file's profile (ApplyFileProfile).
    WriterFileGraph(const GraphRequest& request, std::function<void()> trackEnded,
                     const std::string& bindAddress);

    bool IsActive() const noexcept override;
    HResult ApplyFileProfile(std::string& currentFile) override;
    void Clear() override;
    void RenderFile(const std::string& storedPath) override;
    void Run() override {}  // the writer runs from its activation on
    void Stop() override;
    void ReloadUserProfile(const std::string& userName) override;
    void HoldNewPlayers() override;
    void ReleaseNewPlayers() override;

private:
    HResult ChooseFileProfile(std::string& currentFile);

    TStationObject FStation;
};

class WriterGraphFactory : public IStationGraphFactory {
public:
    // `bindAddress`: where the stations' network sinks listen (tests narrow it to loopback).
    explicit WriterGraphFactory(std::string bindAddress = "0.0.0.0")
        : FBindAddress(std::move(bindAddress)) {}

    std::unique_ptr<IStationGraph> CreateFileGraph(const GraphRequest& request,
                                                   std::function<void()> trackEnded) override;
    // The devices play live into the writer; throws std::runtime_error when none opens.
    std::unique_ptr<IStationGraph> CreateCaptureGraph(
        const GraphRequest& request, const std::optional<CaptureDevice>& audio,
        const std::optional<CaptureDevice>& video) override;
    std::vector<CaptureDevice> VideoDevices() override;
    std::vector<CaptureDevice> AudioDevices() override;

private:
    std::string FBindAddress;
};
