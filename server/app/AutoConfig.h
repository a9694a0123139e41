#pragma once
// What the "System Setup" wizard does, apart from its window: the device entries with their
// ordinals, the page order, the search defaults, and the "Start" steps that add the first
// account, one station per CD drive, TV tuner and camera, and the found media files.
//
// Nothing here replaces what the files hold: the account is added to Users.xml, the stations
// are added to Device.xml on ports above the highest in use, and a search adds to its catalogue
// the files it does not hold yet.

#include "AppPaths.h"
#include "FindFile.h"
#include "ScanProgress.h"

#include "data/Dataset.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A video capture device in the wizard's lists: its name, and its ordinal among the devices of
// that name (1 for the first), by which a station finds it again when names repeat.
struct DeviceEntry {
    std::string Name;
    std::int32_t Ordinal = 1;
};

// The names in the order the device list shows them (alphabetical, ignoring case), each with
// the count of items up to and including it that bear its name.
std::vector<DeviceEntry> NumberDevices(std::vector<std::string> names);

// Where the machine's devices come from; tests put fixed lists in place.
struct AutoConfigSources {
    std::function<std::vector<std::string>()> VideoInputs;
    std::function<std::vector<std::string>()> AudioInputs;
    // "D:", "E:", ...: the CD and DVD drives in letter order.
    std::function<std::vector<std::string>()> CDDrives;
};
// The capture device listing and the drive table.
AutoConfigSources SystemSources();

// The pages: 0 the account, 1 the devices, 2 the searches.
inline constexpr int kAccountPage = 0;
inline constexpr int kDevicePage = 1;
inline constexpr int kSearchPage = 2;
// The page "Next >" and "< Back" lead to; the device page is passed over while no device is
// left to sort.
int NextWizardPage(int page, bool devicesLeft);
int PreviousWizardPage(int page, bool devicesLeft);

struct WizardButtons {
    bool Back = false;
    bool Next = false;
    bool Start = false;
};
// "Next >" and "Start" wait for both a user name and a password.
WizardButtons WizardButtonStates(int page, bool accountFilled);

// The three searches (audio, video, image) as the wizard starts them: the home folder with its
// subfolders, and files of at least 100, 1000 and 30 KB.
std::array<SearchOptionRecord, 3> DefaultSearchOptions();
std::int32_t DefaultMinSizeKB(int fileKind);

// What the wizard was given when "Start" is pressed.
struct AutoConfigChoices {
    std::string UserName;
    std::string Password;
    std::vector<DeviceEntry> TVTuners;
    std::vector<DeviceEntry> Cameras;
    std::array<bool, 3> Search{true, true, true};
    std::array<SearchOptionRecord, 3> Options = DefaultSearchOptions();
};

// Why the account cannot be added to Users.xml (a name rule, or the name taken, ignoring case);
// nothing when it can. A users file that cannot be read is a problem too.
std::optional<std::string> FirstUserProblem(const ProgramPaths& paths, const std::string& name);

// Adds the account with every access, the next free port and ID, and the password hashed; then
// makes Users/ and the user's folder. The result is the message for a folder that could not be
// made. Throws std::runtime_error when the account is refused.
std::optional<std::string> CreateFirstUser(const ProgramPaths& paths, const std::string& name,
                                           const std::string& password);

// 50000, or one above the highest port of the table.
std::int32_t NextStationPort(platform::data::Dataset& stations);

// Appends one "CD" station per drive to `deviceFile`; a row that fails is passed over.
void CreateDriveStations(const std::filesystem::path& deviceFile,
                         const std::vector<std::string>& drives,
                         const std::vector<std::string>& audioInputs);
// Appends one "TV Tuner" station per tuner, then one "Camera" station per camera.
void CreateCaptureStations(const std::filesystem::path& deviceFile,
                           const std::vector<DeviceEntry>& tvTuners,
                           const std::vector<DeviceEntry>& cameras,
                           const std::vector<std::string>& audioInputs);

// Scans the record's folder into `catalogue`, adding files it does not hold yet; a folder that
// does not exist leaves the catalogue untouched. True when the scan was cancelled. `summary`,
// when given, receives the scan's closing line (what it added and left out).
bool SearchMediaFiles(const SearchOptionRecord& record, const std::filesystem::path& catalogue,
                      const ProgramPaths& paths, const ScanProgressFactory& progress,
                      std::string* summary = nullptr);

// The catalogue a kind's search fills: Audio.xml, Video.xml or Image.xml in the program folder.
std::filesystem::path CatalogueFile(const ProgramPaths& paths, int fileKind);

// The "Start" steps in their order: account, drive stations, capture stations, then the chosen
// searches until one is cancelled. `showError` hears a user folder that could not be made;
// `showScans`, when given, the closing lines of the searches that ran, one a paragraph headed
// by the kind. Errors of the files reach the caller; the steps before them stay done.
void RunAutoConfig(const AutoConfigChoices& choices, const ProgramPaths& paths,
                   const AutoConfigSources& sources, const ScanProgressFactory& progress,
                   const std::function<void(const std::string&)>& showError,
                   const std::function<void(const std::string&)>& showScans = {});
