#include "StationGraphWriter.h"

#include "DiscHelpers.h"
#include "StationGraphCapture.h"

#include "capture/CaptureDevices.h"
#include "files/PathNames.h"

#include <stdexcept>

namespace {

std::vector<CaptureDevice> DevicesOf(platform::capture::DeviceKind kind) {
    std::vector<CaptureDevice> devices;
    for (auto& device : platform::capture::ListCaptureDevices(kind))
        devices.push_back({std::move(device.displayName), std::move(device.source),
                           std::move(device.v4l2Path), device.testTuner});
    return devices;
}

} // namespace

void FillStationFromRequest(TStationObject& station, const GraphRequest& request) {
    const auto& record = request.record;
    station.StationName = record.StationName;
    station.ServerType = record.ServerType;
    station.Port = static_cast<std::uint32_t>(std::max(record.Port, 0));
    station.MaxUsers = static_cast<std::uint32_t>(std::max(record.MaxUsers, 0));
    station.ProfileID = record.ProfileID;
    station.CustomProfile = record.CustomProfile;
    station.FProfile = std::make_unique<TUserProfile>(request.userName);
    station.FGraphName = RandomComponentName("FG");
}

WriterFileGraph::WriterFileGraph(const GraphRequest& request, std::function<void()> trackEnded,
                                   const std::string& bindAddress) {
    FillStationFromRequest(FStation, request);
    FStation.FDrive = request.record.Drive;
    FStation.FUseCustomProfile = ExistingProfileFile(FStation.FProfile->CustomAudProfile) &&
                                 ExistingProfileFile(FStation.FProfile->CustomVidProfile);
    FStation.CreateWriter();
    auto* writer = FStation.ActiveWriter();
    writer->BindAddress = bindAddress;
    writer->SetOnTrackEnded(std::move(trackEnded));
    // The encoders start at the first file's profile step: started now, they would send the
    // players that connect meanwhile a header of the default profile, which ffmpeg keeps.
    writer->OpenSink();
    FStation.StopFileSink();
    RegisterClientAccess(FStation);
}

bool WriterFileGraph::IsActive() const noexcept {
    const auto* writer = FStation.ActiveWriter();
    return writer != nullptr && writer->Active();
}

HResult WriterFileGraph::ApplyFileProfile(std::string& currentFile) {
    const HResult result = ChooseFileProfile(currentFile);
    try {
        if (auto* writer = FStation.ActiveWriter())
            writer->Activate();
    } catch (const std::exception&) {
        return E_FAIL; // the encoders refuse the profile: the graph stays inactive
    }
    return result;
}

HResult WriterFileGraph::ChooseFileProfile(std::string& currentFile) {
    // The probe opens the file on this machine; a drive path goes through the drive table.
    const auto location = LocateMediaPath(currentFile);
    // The probe cannot open a CD track (it has no file), but a track is sound only: it gets
    // the audio profile, or a video profile left by the previous file would encode it.
    if (location && location->IsCdTrack())
        return FStation.ApplyAudioOnlyProfile();
    FStation.FCurrentFile = location ? location->file.string() : currentFile;
    const HResult result = FStation.ApplyFileProfile();
    if (FStation.FCurrentFile.empty())
        currentFile.clear();
    return result;
}

void WriterFileGraph::Clear() {
    if (auto* writer = FStation.ActiveWriter())
        writer->StopFile();
}

void WriterFileGraph::RenderFile(const std::string& storedPath) {
    const auto location = LocateMediaPath(storedPath);
    if (!location)
        throw std::runtime_error("no such file: " + storedPath);
    auto* writer = FStation.ActiveWriter();
    if (writer == nullptr)
        throw std::runtime_error("the station has no writer");
    if (location->IsCdTrack())
        writer->PlayCdTrack(location->cdDevice, location->cdTrack);
    else
        writer->PlayFile(location->file);
}

void WriterFileGraph::Stop() {
    Clear();
}

void WriterFileGraph::ReloadUserProfile(const std::string& userName) {
    FStation.FProfile->FUserName = userName;
    FStation.FProfile->LoadProfile();
    FStation.FCurrentFile.clear();
    FStation.FCurrentIndex = 0;
    // The station keeps the writer it was built with: one built for custom profiles has no
    // system-profile writer beside it, and would otherwise be left without a writer at the
    // next file. The re-read custom profiles apply from that file on.
    FStation.FUseCustomProfile = FStation.FCustomWriter != nullptr;
}

void WriterFileGraph::HoldNewPlayers() {
    if (auto* writer = FStation.ActiveWriter())
        writer->HoldNewPlayers();
}

void WriterFileGraph::ReleaseNewPlayers() {
    if (auto* writer = FStation.ActiveWriter())
        writer->ReleaseNewPlayers();
}

std::unique_ptr<IStationGraph> WriterGraphFactory::CreateFileGraph(
    const GraphRequest& request, std::function<void()> trackEnded) {
    return std::make_unique<WriterFileGraph>(request, std::move(trackEnded), FBindAddress);
}

std::unique_ptr<IStationGraph> WriterGraphFactory::CreateCaptureGraph(
    const GraphRequest& request, const std::optional<CaptureDevice>& audio,
    const std::optional<CaptureDevice>& video) {
    return std::make_unique<WriterCaptureGraph>(request, audio, video, FBindAddress);
}

std::vector<CaptureDevice> WriterGraphFactory::VideoDevices() {
    return DevicesOf(platform::capture::DeviceKind::Video);
}

std::vector<CaptureDevice> WriterGraphFactory::AudioDevices() {
    return DevicesOf(platform::capture::DeviceKind::Audio);
}
