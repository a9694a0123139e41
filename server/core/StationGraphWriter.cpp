/*
 * Builds station graphs on a station object's writer. A file graph creates the writer in its
 * constructor, gives it the bind address and the track-ended callback, activates it and stops the
 * file sink; afterwards ApplyFileProfile picks the profile for each file and RenderFile plays a
 * file or a CD track. The factory hands every graph it makes the same bind address and lists
 * capture devices by kind.
 */
#include "StationGraphWriter.h"

#include "DiscHelpers.h"
#include "StationGraphCapture.h"

#include "capture/CaptureDevices.h"
#include "files/PathNames.h"

#include <stdexcept>

namespace {

// Moves each listed device's display name, source and V4L2 path into a TCaptureDevice.
std::vector<TCaptureDevice> DevicesOf(platform::capture::DeviceKind kind) {
    std::vector<TCaptureDevice> devices;
    for (auto& device : platform::capture::ListCaptureDevices(kind))
        devices.push_back({std::move(device.displayName), std::move(device.source),
                           std::move(device.v4l2Path)});
    return devices;
}

} // namespace

void FillStationFromRequest(TStationObject& station, const TGraphRequest& request) {
    const auto& record = request.record;
    station.StationName = record.StationName;
    station.ServerType = record.ServerType;
    // A negative port or client limit becomes 0 instead of wrapping to a large unsigned value: -5
    // gives 0.
    station.Port = static_cast<std::uint32_t>(std::max(record.Port, 0));
    station.MaxUsers = static_cast<std::uint32_t>(std::max(record.MaxUsers, 0));
    station.ProfileID = record.ProfileID;
    station.CustomProfile = record.CustomProfile;
    station.FProfile = std::make_unique<TUserProfile>(request.userName);
    station.FGraphName = RandomComponentName("FG");
}

TWriterFileGraph::TWriterFileGraph(const TGraphRequest& request, std::function<void()> trackEnded,
                                   const std::string& bindAddress) {
    FillStationFromRequest(FStation, request);
    FStation.FDrive = request.record.Drive;
    // The custom profile is used only when both the custom audio and the custom video profile
    // files exist; if either is missing it is false.
    FStation.FUseCustomProfile = ExistingProfileFile(FStation.FProfile->CustomAudProfile) &&
                                 ExistingProfileFile(FStation.FProfile->CustomVidProfile);
    FStation.CreateWriter();
    auto* writer = FStation.ActiveWriter();
    // The bind address and the callback are set before Activate, so the writer has them from its
    // start.
    writer->BindAddress = bindAddress;
    writer->SetOnTrackEnded(std::move(trackEnded));
    writer->Activate();
    FStation.StopFileSink();
    RegisterClientAccess(FStation);
}

bool TWriterFileGraph::IsActive() const noexcept {
    const auto* writer = FStation.ActiveWriter();
    return writer != nullptr && writer->Active();
}

HResult TWriterFileGraph::ApplyFileProfile(std::string& currentFile) {
    // The probe opens the file on this machine; a drive path goes through the drive table.
    const auto location = LocateMediaPath(currentFile);
    // The probe cannot open a CD track (it has no file), but a track is sound only: it gets
    // the audio profile, or a video profile left by the previous file would encode it.
    if (location && location->IsCdTrack())
        return FStation.ApplyAudioOnlyProfile();
    // A located path is replaced by the file it resolves to; a path that locates nothing is handed
    // on unchanged.
    FStation.FCurrentFile = location ? location->file.string() : currentFile;
    const HResult result = FStation.ApplyFileProfile();
    // When applying the profile empties FCurrentFile, the caller's path is cleared too, so both
    // agree there is no current file.
    if (FStation.FCurrentFile.empty())
        currentFile.clear();
    return result;
}

void TWriterFileGraph::Clear() {
    if (auto* writer = FStation.ActiveWriter())
        writer->StopFile();
}

void TWriterFileGraph::RenderFile(const std::string& storedPath) {
    const auto location = LocateMediaPath(storedPath);
    // An unknown path throws before the writer is looked at.
    if (!location)
        throw std::runtime_error("no such file: " + storedPath);
    auto* writer = FStation.ActiveWriter();
    if (writer == nullptr)
        throw std::runtime_error("the station has no writer");
    // A CD track plays from its device and track number; anything else plays the located file.
    if (location->IsCdTrack())
        writer->PlayCdTrack(location->cdDevice, location->cdTrack);
    else
        writer->PlayFile(location->file);
}

// Stop does only what Clear does: it stops the current file on the writer.
void TWriterFileGraph::Stop() {
    Clear();
}

std::unique_ptr<IStationGraph> TWriterGraphFactory::CreateFileGraph(
    const TGraphRequest& request, std::function<void()> trackEnded) {
    return std::make_unique<TWriterFileGraph>(request, std::move(trackEnded), FBindAddress);
}

std::unique_ptr<IStationGraph> TWriterGraphFactory::CreateCaptureGraph(
    const TGraphRequest& request, const std::optional<TCaptureDevice>& audio,
    const std::optional<TCaptureDevice>& video) {
    return std::make_unique<TWriterCaptureGraph>(request, audio, video, FBindAddress);
}

std::vector<TCaptureDevice> TWriterGraphFactory::VideoDevices() {
    return DevicesOf(platform::capture::DeviceKind::Video);
}

std::vector<TCaptureDevice> TWriterGraphFactory::AudioDevices() {
    return DevicesOf(platform::capture::DeviceKind::Audio);
}
