/*
 * Runs first-time setup. It creates the first administrator account and its folders, appends
 * station rows for CD drives and capture devices to Device.xml, and scans the chosen folders into
 * per-kind catalogues. RunAutoConfig performs these steps in that order. The wizard helpers
 * compute page moves and button states, and SystemSources supplies the device lists as callbacks,
 * which RunAutoConfig calls only when they are set.
 */
#include "AutoConfig.h"

#include "FileTypes.h"
#include "PlaylistLists.h"
#include "SearchPC.h"
#include "UserAccounts.h"

#include "capture/CaptureDevices.h"
#include "capture/OpticalDrives.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <QDir>

#include <algorithm>
#include <charconv>

namespace {

constexpr std::int32_t kFirstStationPort = 50000;
constexpr std::int32_t kStationMaxUsers = 10;
constexpr const char* kStationProfile = "256k Video";

std::vector<std::string> DeviceNames(platform::capture::DeviceKind kind) {
    std::vector<std::string> names;
    for (const auto& device : platform::capture::ListCaptureDevices(kind))
        names.push_back(device.displayName);
    return names;
}

// Returns 0 for any text that is not wholly an integer: "50003" gives 50003, while "", "50a" and "
// 5" give 0, since from_chars skips no spaces.
std::int32_t PortValue(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Appends one row through `fill`; a row that fails is dropped and the others still come.
template <typename Fill> void AppendStation(platform::data::Dataset& stations, Fill&& fill) {
    // The port is computed before Append, so the new blank row is not scanned. The inner catch
    // cancels a half-filled row and rethrows. The outer catch drops any std::exception, so one
    // failing device does not stop the rest; other exception types still propagate.
    try {
        const std::int32_t port = NextStationPort(stations);
        stations.Append();
        try {
            stations.FieldByName("Port").SetInteger(port);
            stations.FieldByName("MaxUsers").SetInteger(kStationMaxUsers);
            stations.FieldByName("Active").SetBoolean(true);
            fill(stations);
            stations.Post();
        } catch (...) {
            stations.Cancel();
            throw;
        }
    } catch (const std::exception&) {
    }
}

void SetAudioIn(platform::data::Dataset& stations, const std::vector<std::string>& audioInputs) {
    // With no audio inputs, AudioIn is left unset.
    if (!audioInputs.empty())
        stations.FieldByName("AudioIn").SetString(audioInputs.front());
}

} // namespace

std::vector<DeviceEntry> NumberDevices(std::vector<std::string> names) {
    // The stable sort ignores case and keeps the input order of names equal apart from case.
    // Duplicates are numbered by exact match: {"Cam","TV","Cam"} gives (Cam,1), (Cam,2), (TV,1),
    // while "cam" and "Cam" would each get 1.
    std::stable_sort(names.begin(), names.end(), platform::text::LessIgnoreCase{});
    std::vector<DeviceEntry> entries;
    for (const auto& name : names) {
        const auto same = std::count_if(entries.begin(), entries.end(),
                                        [&](const DeviceEntry& entry) { return entry.Name == name; });
        entries.push_back({name, static_cast<std::int32_t>(same + 1)});
    }
    return entries;
}

AutoConfigSources SystemSources() {
    AutoConfigSources sources;
    sources.VideoInputs = [] { return DeviceNames(platform::capture::DeviceKind::Video); };
    sources.AudioInputs = [] { return DeviceNames(platform::capture::DeviceKind::Audio); };
    sources.CDDrives = [] {
        std::vector<std::string> drives;
        for (const auto& drive : platform::capture::ListDrives())
            drives.push_back(std::string(1, drive.letter) + ":");
        return drives;
    };
    return sources;
}

int NextWizardPage(int page, bool devicesLeft) {
    // Steps forward up to kSearchPage. When the step lands on kDevicePage and no devices are left,
    // it steps once more, skipping that page.
    if (page < kSearchPage)
        ++page;
    if (page == kDevicePage && !devicesLeft)
        ++page;
    return page;
}

int PreviousWizardPage(int page, bool devicesLeft) {
    // Mirrors NextWizardPage: steps back down to kAccountPage and skips kDevicePage when no
    // devices are left.
    if (page > kAccountPage)
        --page;
    if (page == kDevicePage && !devicesLeft)
        --page;
    return page;
}

WizardButtons WizardButtonStates(int page, bool accountFilled) {
    // The first value is true past the first page. The second is true before the last page, and
    // the third only on the last page; both of these also need the account filled in.
    return {page > kAccountPage, page < kSearchPage && accountFilled,
            page == kSearchPage && accountFilled};
}

// Minimum sizes in KB: audio 100, video 1000, anything else 30.
std::int32_t DefaultMinSizeKB(int fileKind) {
    switch (fileKind) {
    case AudioKind: return 100;
    case VideoKind: return 1000;
    default: return 30;
    }
}

std::array<SearchOptionRecord, 3> DefaultSearchOptions() {
    // The old wizard began at the root of the system drive; here the user's own files are.
    const std::string home = QDir::homePath().toStdString();
    const char* labels[] = {" Audio Search ", " Video Search ", " Image Search "};
    std::array<SearchOptionRecord, 3> records;
    // The kind indexes both records and labels, so the loop relies on AudioKind through ImageKind
    // being 0, 1 and 2.
    for (int kind = AudioKind; kind <= ImageKind; ++kind)
        records[kind] = {home, labels[kind], true, kind, DefaultMinSizeKB(kind)};
    return records;
}

// Checks the name without writing anything. A failure to open the accounts file becomes the
// problem text; otherwise NewUserProblem judges a candidate using the next free port.
std::optional<std::string> FirstUserProblem(const ProgramPaths& paths, const std::string& name) {
    UserAccounts accounts;
    try {
        accounts.Open(paths.UsersFile);
    } catch (const std::exception& error) {
        return error.what();
    }
    NewUserValues values;
    values.Username = name;
    values.Port = accounts.NextPort();
    return accounts.NewUserProblem(values);
}

// The account, with desktop and admin access, is added before the folders are made, so a folder
// failure returns a message but leaves the account in place. Exceptions from Open or AddUser are
// not caught.
std::optional<std::string> CreateFirstUser(const ProgramPaths& paths, const std::string& name,
                                           const std::string& password) {
    UserAccounts accounts;
    accounts.Open(paths.UsersFile);
    NewUserValues values;
    values.Username = name;
    values.userpassword = password;
    values.Port = accounts.NextPort();
    values.DesktopAccess = true;
    values.AdminAccess = true;
    accounts.AddUser(values, accounts.NextID());

    if (CreateFolderLevel(paths.UsersPath) == FolderCreation::Failed)
        return "Unable to create user directory: " + paths.UsersPath;
    const auto folder = UserFolderPath(paths.UsersPath, name);
    if (CreateFolderLevel(folder) == FolderCreation::Failed)
        return "Unable to create user directory: " + folder.string();
    return std::nullopt;
}

// With no Port column it returns 50000. Otherwise it returns one above the highest port that
// parses, or 50000 when none is positive. For example, "50000", "50002" and "x" give 50003.
std::int32_t NextStationPort(platform::data::Dataset& stations) {
    const auto field = stations.FieldIndex("Port");
    if (!field)
        return kFirstStationPort;
    std::int32_t highest = 0;
    for (std::size_t row = 0; row < static_cast<std::size_t>(stations.RecordCount()); ++row)
        highest = std::max(highest, PortValue(stations.ValueAt(row, *field)));
    return highest > 0 ? highest + 1 : kFirstStationPort;
}

void CreateDriveStations(const std::filesystem::path& deviceFile,
                         const std::vector<std::string>& drives,
                         const std::vector<std::string>& audioInputs) {
    // With no drives the file is not opened; otherwise each drive becomes one CD station named,
    // for example, "D: Drive".
    if (drives.empty())
        return;
    platform::data::UpdateFile(platform::files::ResolveNoCase(deviceFile),
                               [&](platform::data::Dataset& stations) {
        for (const auto& drive : drives)
            AppendStation(stations, [&](platform::data::Dataset& row) {
                row.FieldByName("Drive").SetString(drive);
                row.FieldByName("StationName").SetString(drive + " Drive");
                row.FieldByName("DeviceName").SetString(drive + " Drive");
                row.FieldByName("TVStation").SetInteger(0);
                row.FieldByName("ServerType").SetString("CD");
                SetAudioIn(row, audioInputs);
            });
    });
}

void CreateCaptureStations(const std::filesystem::path& deviceFile,
                           const std::vector<DeviceEntry>& tvTuners,
                           const std::vector<DeviceEntry>& cameras,
                           const std::vector<std::string>& audioInputs) {
    // Tuners get TVStation 3, a muted line-in and the first audio input; cameras get 0 and no
    // audio input. Both share the name, the profile and the ordinal from NumberDevices as
    // DeviceIndex.
    if (tvTuners.empty() && cameras.empty())
        return;
    platform::data::UpdateFile(platform::files::ResolveNoCase(deviceFile),
                               [&](platform::data::Dataset& stations) {
        const auto common = [](platform::data::Dataset& row, const DeviceEntry& device) {
            row.FieldByName("Drive").SetString("");
            row.FieldByName("StationName").SetString(device.Name);
            row.FieldByName("DeviceName").SetString(device.Name);
            row.FieldByName("DeviceIndex").SetInteger(device.Ordinal);
            row.FieldByName("ProfileID").SetString(kStationProfile);
        };
        for (const auto& tuner : tvTuners)
            AppendStation(stations, [&](platform::data::Dataset& row) {
                common(row, tuner);
                row.FieldByName("TVStation").SetInteger(3);
                row.FieldByName("MuteLineIn").SetBoolean(true);
                row.FieldByName("ServerType").SetString("TV Tuner");
                row.FieldByName("TVInput").SetString("TV Tuner");
                SetAudioIn(row, audioInputs);
            });
        for (const auto& camera : cameras)
            AppendStation(stations, [&](platform::data::Dataset& row) {
                common(row, camera);
                row.FieldByName("TVStation").SetInteger(0);
                row.FieldByName("ServerType").SetString("Camera");
            });
    });
}

std::filesystem::path CatalogueFile(const ProgramPaths& paths, int fileKind) {
    // The kind indexes the names (0 Audio.xml, 1 Video.xml, 2 Image.xml), resolved ignoring case
    // under AppPath.
    const char* names[] = {"Audio.xml", "Video.xml", "Image.xml"};
    return platform::files::ResolveNoCase(std::filesystem::path(paths.AppPath) / names[fileKind]);
}

bool SearchMediaFiles(const SearchOptionRecord& record, const std::filesystem::path& catalogue,
                      const ProgramPaths& paths, const ScanProgressFactory& progress,
                      std::string* summary) {
    // An empty or non-directory path returns false without opening the catalogue; passing ec keeps
    // is_directory from throwing.
    if (record.Path.empty())
        return false;
    const auto folder = platform::files::ResolveNoCase(record.Path);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    bool cancelled = false;
    platform::data::UpdateFile(catalogue, [&](platform::data::Dataset& library) {
        TFindFile scanner;
        scanner.InSubFolders = record.InSubFolders;
        scanner.SetPath(folder.string());
        scanner.DataSet = &library;
        scanner.FileKind = record.FileKind;
        scanner.FileMask = BuildFileMask(record.FileKind, paths);
        // Files already in the catalogue are passed over, so a second setup adds only new ones.
        scanner.CheckDupes = true;
        scanner.ProgressLabel = record.ProgressLabel;
        scanner.PauseAvailable = false;
        scanner.MinSizeKB = record.MinSizeKB;
        scanner.ProgressFactory = progress;
        scanner.Execute();
        cancelled = scanner.Cancel;
        if (summary != nullptr)
            *summary = scanner.SummaryLine();
    });
    // The result is whether the user cancelled the scan, not whether files were found.
    return cancelled;
}

void RunAutoConfig(const AutoConfigChoices& choices, const ProgramPaths& paths,
                   const AutoConfigSources& sources, const ScanProgressFactory& progress,
                   const std::function<void(const std::string&)>& showError,
                   const std::function<void(const std::string&)>& showScans) {
    // A problem creating the user is shown, but setup goes on. Audio inputs are fetched once and
    // shared by the drive and tuner stations, and a missing callback counts as an empty list.
    if (auto problem = CreateFirstUser(paths, choices.UserName, choices.Password); problem && showError)
        showError(*problem);
    const auto deviceFile = std::filesystem::path(paths.AppPath) / "Device.xml";
    const auto audioInputs = sources.AudioInputs ? sources.AudioInputs() : std::vector<std::string>{};
    CreateDriveStations(deviceFile, sources.CDDrives ? sources.CDDrives() : std::vector<std::string>{},
                        audioInputs);
    CreateCaptureStations(deviceFile, choices.TVTuners, choices.Cameras, audioInputs);
    std::string scans;
    // Only the chosen kinds are scanned, and their summaries are joined by a blank line, each
    // prefixed with its label. A cancel stops the remaining kinds, but the summaries gathered so
    // far are still shown.
    for (int kind = AudioKind; kind <= ImageKind; ++kind) {
        if (!choices.Search[kind])
            continue;
        std::string summary;
        const bool cancelled =
            SearchMediaFiles(choices.Options[kind], CatalogueFile(paths, kind), paths, progress, &summary);
        if (!summary.empty())
            scans += (scans.empty() ? "" : "\n\n") + SearchProgressLabel(kind) + ": " + summary;
        if (cancelled)
            break;
    }
    if (showScans && !scans.empty())
        showScans(scans);
}
