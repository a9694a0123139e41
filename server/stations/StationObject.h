#pragma once
// A running station: what its thread built from the station's record, its writer and its
// counted players. Created, used and freed by the station's thread; only `OnStatus` is called
// from another thread (the writer's network sink).

#include "ASFWriter.h"
#include "StreamAccessList.h"
#include "UserProfile.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005);

// The statuses the network sink reports.
inline constexpr int WMT_CLIENT_CONNECT_EX = 37;
inline constexpr int WMT_CLIENT_DISCONNECT_EX = 38;

class TStationObject {
public:
    TStationObject();
    virtual ~TStationObject();
    TStationObject(const TStationObject&) = delete;
    TStationObject& operator=(const TStationObject&) = delete;

    // The station's record fields the writer uses (copied from the station's row).
    std::string StationName;
    std::string ServerType;
    std::uint32_t Port = 0;
    std::uint32_t MaxUsers = 0;
    std::string ProfileID;
    std::string CustomProfile;
    std::atomic<int> FClientCount{0};

    std::vector<std::string> FFiles;
    std::int32_t FCurrentIndex = 0;
    std::string FCurrentFile;
    std::string FDrive;
    bool FHasTuner = false;
    std::unique_ptr<TASFWriter> FWriter;        // with a system profile
    std::unique_ptr<TASFWriter2> FCustomWriter; // with custom profiles
    bool FIsVideo = false;
    bool FUseCustomProfile = false;
    std::unique_ptr<TUserProfile> FProfile;
    // The graph's name, "FG" and three capital letters; set by whoever builds the graph.
    std::string FGraphName;

    // Creates the writer the station uses (custom or standard, after FUseCustomProfile), on
    // the station's port with its client limit.
    void CreateWriter();
    // The writer in use: FCustomWriter or FWriter; null before CreateWriter.
    TASFWriter* ActiveWriter() const noexcept;

    // Profile of a capture station. S_OK, or E_FAIL on any error (the profile then stays).
    std::int32_t ApplyStationProfile();
    // Profile for FCurrentFile (see the file stations). S_OK, or E_FAIL on any error.
    std::int32_t ApplyFileProfile();
    // Profile for an item known to carry only sound, such as a CD track, which the probe
    // cannot open: the same choice as for a file without video. S_OK, or E_FAIL on any error.
    std::int32_t ApplyAudioOnlyProfile();
    // The writer's file sink: this system writes no temporary stream file, so nothing is left
    // to stop; kept so that the station's build steps read as they are documented.
    void StopFileSink() noexcept;

    // The network sink's status callback. Returns 0.
    std::int32_t OnStatus(int Status, std::int32_t Result) noexcept;

private:
    void UseProfileIndex(std::string_view Name, bool Video);
    // Switches the writer to the user's profile for an item with these streams; with neither,
    // the profile stays.
    void UseProfileForStreams(bool HasVideo, bool HasAudio);
};

// Registers the station's status callback and the access list AppPath + "IPMan.xml" on the
// station's network sink; nothing when the station has no writer or no network sink.
void RegisterClientAccess(TStationObject& Station);

// "FG", "ASF", "ASFC" names: the prefix followed by three random capital letters.
std::string RandomComponentName(std::string_view Prefix);

// The profile file a stored name ("C:\\Profiles\\x.prx" or a Linux path, any letter case) names,
// when it is an existing regular file.
std::optional<std::filesystem::path> ExistingProfileFile(const std::string& stored);
