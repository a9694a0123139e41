/*
 * Implements the station object: creating one of two writers and choosing between them, picking
 * the writer's profile for a capture station, a file or a CD track, counting connected players,
 * and registering the access list. FUseCustomProfile selects FCustomWriter or FWriter in
 * CreateWriter, ActiveWriter and the profile methods, so it must be set before CreateWriter and
 * agree with the writer made. The public Apply methods turn any exception into E_FAIL.
 */
#include "StationObject.h"

#include "files/PathNames.h"

#include "AppPaths.h"
#include "MediaProbe.h"
#include "ProfileIndex.h"

#include <filesystem>
#include <random>

std::string RandomComponentName(std::string_view Prefix) {
    // Each thread seeds its own generator once from std::random_device, so threads share no
    // generator state.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::string name(Prefix);
    // For example, RandomComponentName("ASF") gives six characters: "ASF" followed by three
    // letters from A to Z inclusive.
    for (int i = 0; i < 3; ++i)
        name.push_back(static_cast<char>(letter(generator)));
    return name;
}

TStationObject::TStationObject() = default;

// The thread frees the writers before the station; whatever is left goes first, while the
// client count its sink reports to still exists.
TStationObject::~TStationObject() {
    FCustomWriter.reset();
    FWriter.reset();
}

void TStationObject::CreateWriter() {
    // Only one writer is created; the other pointer stays null.
    if (FUseCustomProfile) {
        FCustomWriter = std::make_unique<TASFWriter2>(RandomComponentName("ASFC"));
        FCustomWriter->Port = Port;
        FCustomWriter->MaxUsers = MaxUsers;
    } else {
        FWriter = std::make_unique<TASFWriter>(RandomComponentName("ASF"));
        FWriter->Port = Port;
        FWriter->MaxUsers = MaxUsers;
    }
}

TASFWriter* TStationObject::ActiveWriter() const noexcept {
    if (FUseCustomProfile)
        return FCustomWriter.get();
    return FWriter.get();
}

std::optional<std::filesystem::path> ExistingProfileFile(const std::string& stored) {
    // An empty stored name gives no path without touching the file system.
    if (stored.empty())
        return std::nullopt;
    auto path = platform::files::ResolveNoCase(platform::files::ToSlashes(stored));
    // The error_code overload makes an unreadable path give nullopt instead of throwing;
    // directories are not regular files either.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

void TStationObject::UseProfileIndex(std::string_view Name, bool Video) {
    // Only the system-profile writer takes an index; reaching this without FWriter throws, which
    // the Apply methods turn into E_FAIL.
    if (!FWriter)
        throw std::runtime_error("station without a writer");
    // An unknown name falls back to ProfileIndex's default: 7 for video and 21 for audio.
    FWriter->SetProfileIndex(ProfileIndex(Name, Video));
}

std::int32_t TStationObject::ApplyStationProfile() {
    try {
        const auto custom = FUseCustomProfile ? ExistingProfileFile(CustomProfile) : std::nullopt;
        if (custom) {
            if (!FCustomWriter)
                throw std::runtime_error("station without a custom writer");
            FCustomWriter->LoadProfileFromFile(*custom);
        } else {
            // ProfileID is looked up as a video profile, so an unknown ID gives index 7.
            UseProfileIndex(ProfileID, true);
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

void TStationObject::UseProfileForStreams(bool HasVideo, bool HasAudio) {
    if (!FProfile)
        throw std::runtime_error("station without user profiles");
    if (!FUseCustomProfile) {
        // Video takes precedence: a file with both streams gets VideoProfile, and one with neither
        // leaves the profile unchanged.
        if (HasVideo)
            UseProfileIndex(FProfile->VideoProfile, true);
        else if (HasAudio)
            UseProfileIndex(FProfile->AudioProfile, false);
        return;
    }
    if (!FCustomWriter)
        throw std::runtime_error("station without a custom writer");
    if (HasVideo) {
        // A missing custom profile file leaves the writer's current profile in place.
        if (const auto file = ExistingProfileFile(FProfile->CustomVidProfile))
            FCustomWriter->LoadProfileFromFile(*file);
    } else if (HasAudio) {
        if (const auto file = ExistingProfileFile(FProfile->CustomAudProfile))
            FCustomWriter->LoadProfileFromFile(*file);
    }
}

std::int32_t TStationObject::ApplyFileProfile() {
    try {
        const auto details = ProbeMediaFile(FCurrentFile);
        const auto& video = details.VideoType;
        // A file the probe cannot read will not be played: switching the writer's profile for
        // it would only rebuild the stream under the players and back again.
        const bool unreadable = video == kProbeError || video == kProbeFileNotFound;
        if (unreadable) {
            if (!FUseCustomProfile)
                FCurrentFile.clear();
            return S_OK;
        }
        // An empty VideoType is read as no video stream, so a file with only AudioType set selects
        // the audio profile.
        UseProfileForStreams(!video.empty(), !details.AudioType.empty());
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

std::int32_t TStationObject::ApplyAudioOnlyProfile() {
    try {
        UseProfileForStreams(false, true);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

void TStationObject::StopFileSink() noexcept {}

std::int32_t TStationObject::OnStatus(int Status, std::int32_t Result) noexcept {
    // A non-zero Result drops the event without counting it.
    if (Result != 0)
        return 0;
    if (Status == WMT_CLIENT_CONNECT_EX)
        ++FClientCount;
    else if (Status == WMT_CLIENT_DISCONNECT_EX)
        --FClientCount;
    return 0;
}

void RegisterClientAccess(TStationObject& Station) {
    TASFWriter* writer = Station.ActiveWriter();
    if (writer == nullptr || writer->NetworkSink() == nullptr)
        return;
    // The observer holds Station by reference, so the station must outlive its writers; the
    // destructor frees them first. Any event other than Connected counts as a disconnect.
    writer->SetClientObserver([&Station](platform::media::MmshClientEvent event, const std::string&) {
        Station.OnStatus(event == platform::media::MmshClientEvent::Connected ? WMT_CLIENT_CONNECT_EX
                                                                              : WMT_CLIENT_DISCONNECT_EX,
                         0);
    });
    // The shared list lives as long as the writer keeps the access-check lambda that holds it.
    auto access = std::make_shared<StreamAccessList>(AccessListPath());
    writer->SetAccessCheck([access](const std::string& address) { return access->IsAllowed(address); });
}
