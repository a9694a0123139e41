/*
 * Builds a capture station's graph on the real writer. The constructor fills the station object,
 * creates and profiles the writer, activates it, plays the devices and hooks up client counting.
 * It then opens a V4L2 card for its crossbar and tuner, or uses a test tuner. FPlaying ties Run
 * and Stop together, so Run plays the devices again only after a Stop; files are refused.
 */
#include "StationGraphCapture.h"

#include "StationGraphWriter.h"
#include "TestTuner.h"

#include "AppPaths.h"
#include "data/IniFile.h"
#include "files/PathNames.h"

#include <algorithm>
#include <stdexcept>

std::string ConfiguredChannelTable() {
    return platform::data::IniFile(AppPaths().MainIniFile).ReadString("TV", "ChannelTable", "us-bcast");
}

WriterCaptureGraph::WriterCaptureGraph(const GraphRequest& request,
                                         const std::optional<CaptureDevice>& audio,
                                         const std::optional<CaptureDevice>& video,
                                         const std::string& bindAddress) {
    const auto& record = request.record;
    FillStationFromRequest(FStation, request);
    // A capture station's custom profile is its own, not one of the user's.
    FStation.FUseCustomProfile = ExistingProfileFile(record.CustomProfile).has_value();
    // CreateWriter and ActiveWriter both pick the writer by FUseCustomProfile, so it must be set
    // first.
    FStation.CreateWriter();
    auto* writer = FStation.ActiveWriter();
    writer->BindAddress = bindAddress;
    // The station profile is set on the writer before Activate.
    FStation.ApplyStationProfile();
    writer->Activate();
    FAudioSource = audio ? audio->id : std::string();
    FVideoSource = video ? video->id : std::string();
    PlayDevices();
    FStation.StopFileSink();
    RegisterClientAccess(FStation);
    if (video && !video->v4l2Path.empty())
        OpenCard(video->v4l2Path);
    else if (video && video->testTuner)
        FTuner = std::make_unique<TestTuner>();
}

void WriterCaptureGraph::PlayDevices() {
    auto* writer = FStation.ActiveWriter();
    if (writer == nullptr)
        throw std::runtime_error("the station has no writer");
    // A device that will not open leaves the other one playing, as a graph renders what it can.
    const std::pair<std::string, std::string> attempts[] = {
        {FAudioSource, FVideoSource}, {FAudioSource, ""}, {"", FVideoSource}};
    for (const auto& [audioSource, videoSource] : attempts) {
        if (audioSource.empty() && videoSource.empty())
            continue;
        try {
            writer->PlayLive(audioSource, videoSource);
            FPlaying = true;
            return;
        } catch (const std::runtime_error&) {
        }
    }
    // Reached only when every non-empty attempt threw std::runtime_error; other exception types
    // leave this loop at once.
    throw std::runtime_error("no capture device of station " + FStation.StationName + " opens");
}

void WriterCaptureGraph::OpenCard(const std::string& v4l2Path) {
    try {
        FCard = std::make_unique<platform::capture::V4l2Device>(v4l2Path);
        FCrossbar = std::make_unique<V4l2Crossbar>(*FCard);
        const auto inputs = FCard->Inputs();
        const bool hasTuner = std::any_of(inputs.begin(), inputs.end(),
                                          [](const auto& input) { return input.isTuner; });
        // A tuner is made only when at least one of the card's inputs reports itself as a tuner.
        if (hasTuner)
            FTuner = std::make_unique<V4l2Tuner>(*FCard, ConfiguredChannelTable());
    } catch (const std::exception&) {
        // A card whose node cannot be read streams without routing or tuning.
        FTuner.reset();
        FCrossbar.reset();
        FCard.reset();
    }
}

bool WriterCaptureGraph::IsActive() const noexcept {
    const auto* writer = FStation.ActiveWriter();
    return writer != nullptr && writer->Active();
}

// Always kEFail; currentFile is left as it is.
HResult WriterCaptureGraph::ApplyFileProfile(std::string&) { return kEFail; }

void WriterCaptureGraph::RenderFile(const std::string& storedPath) {
    throw std::runtime_error("a capture station plays no files: " + storedPath);
}

void WriterCaptureGraph::Run() {
    if (!FPlaying)
        PlayDevices();
}

void WriterCaptureGraph::Stop() {
    if (auto* writer = FStation.ActiveWriter())
        writer->StopFile();
    // Cleared even without a writer, so the next Run tries the devices again.
    FPlaying = false;
}
