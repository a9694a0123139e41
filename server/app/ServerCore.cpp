#include "ServerCore.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "CategoryLists.h"
#include "DataFileExport.h"
#include "InterruptedSaves.h"
#include "StartupStep.h"
#include "TempMediaFiles.h"
#include "UnreadableMainIni.h"

#include "data/Dataset.h"
#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "text/Encoding.h"

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

ServerCore::ServerCore(WebServiceFactory factory) : factory_(std::move(factory)) {}

ServerCore::~ServerCore() {
    Shutdown();
}

void ServerCore::PrepareProgramFolder() {
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::Server);
    // Set aside before the export writes a new one in its place.
    try {
        if (auto notice = SetAsideUnreadableMainIni(
                platform::files::ResolveNoCase(AppPaths().MainIniFile), "Halvik"))
            folderNotices_.push_back(std::move(*notice));
    } catch (const std::exception&) {
        // The file stays as it is.
    }
    if (::access(AppPaths().AppPath.c_str(), W_OK) != 0)
        folderNotices_.push_back(
            "Halvik: the program folder " + AppPaths().AppPath +
            " cannot be written: new accounts, scans, settings and the log are not kept, and "
            "the files below that cannot be written are named one by one. Give the server's "
            "user write access to the folder, or run the server from a copy it can write.");
    for (const auto& notice : folderNotices_)
        std::cerr << notice << std::endl;
    ExportDataFiles(AppPaths());
    ClearTempMediaFiles();
}

void ServerCore::LoadSettings() {
    FSettings.emplace(true);  // never throws: what cannot be read is said in the settings
    settingsUnreadable_ = !FSettings->LoadError.empty();
    // An unreadable file gives no switches: the log then keeps the first start's.
    const bool logActive = settingsUnreadable_ || Settings().LogActive;
    const int maxLogEntries = settingsUnreadable_ ? 1000 : Settings().MaxLogEntries;
    std::shared_ptr<AppLog> log;
    RunStartupStep("opening the application log", [&] {
        log = std::make_shared<AppLog>(AppPaths().AppLogFile, logActive, maxLogEntries);
        InstallAppLog(log);
    });
    for (const auto& notice : folderNotices_)
        LogMessage(notice.substr(notice.find(": ") + 2), "Server");
    ReportSettingProblems();
    if (!settingsUnreadable_)
        LogMessage("Server started", "Server");
    // The start is on disk before the first session can be logged.
    if (log)
        log->Flush();
}

void ServerCore::ReportSettingProblems() const {
    const auto& settings = Settings();
    const std::string file = std::filesystem::path(settings.FileName).filename().string();
    if (settingsUnreadable_) {
        // Every value would be a guess: the server does not start on one.
        const std::string why = file + " cannot be read as the server's settings (" +
                                settings.LoadError + ")";
        std::cerr << "Halvik cannot start: " << settings.FileName << " cannot be read as the "
                  << "server's settings (" << settings.LoadError << "). Mend it, or move it away "
                  << "to have the settings of a first start written in its place." << std::endl;
        LogMessage("Halvik cannot start: " + why, "Server");
        return;
    }
    for (const auto& problem : settings.Problems) {
        std::cerr << "Halvik: " << settings.FileName << ": " << problem.Text()
                  << ". Mend it in the file's ROW element." << std::endl;
        LogMessage(file + ": " + problem.Text(), "Server");
    }
}
const TServerSettings& ServerCore::Settings() const {
    if (!FSettings)
        throw std::logic_error("the server settings are read by LoadSettings");
    return *FSettings;
}

void ServerCore::SetDataFileListener(DataFileNotices::Listener listener) {
    dataFileListener_ = std::move(listener);
    if (shared_)
        shared_->DamagedFiles.SetListener(dataFileListener_);
}

void ServerCore::CreateSharedObjects() {
    if (settingsUnreadable_)
        return;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RunStartupStep("creating the shared lists and catalogues",
                   [&] { shared_ = std::make_unique<ServerObjects>(); });
    if (!shared_)
        return;
    shared_->DamagedFiles.SetListener(dataFileListener_);
    CheckDataFiles();
}

namespace {

// A catalogue's bytes that are not UTF-8 are read one by one as Windows-1252: right for a file
// of the old programs, a guess for a stray byte in a UTF-8 file. The owner is told of the guess.
void TellNotUtf8(const std::filesystem::path& path) {
    try {
        if (platform::text::IsValidUtf8(platform::files::ReadFileBytes(path)))
            return;
    } catch (const std::exception&) {
        return; // an unreadable file is told as such by its reader
    }
    const std::string name = path.filename().string();
    const std::string what = name + " holds bytes that are not UTF-8: each is read as a "
                             "Windows-1252 character, which may not be the letter meant; the "
                             "catalogue is written as UTF-8 when it is next saved";
    std::cerr << "Halvik: " << path.string() << what.substr(name.size()) << "." << std::endl;
    LogMessage(what, "Server");
}

} // namespace

void ServerCore::CheckDataFiles() {
    DataFileNotices& notices = shared_->DamagedFiles;
    for (const char* catalogue : {"Audio.xml", "Video.xml", "Image.xml"}) {
        const auto path = platform::files::ResolveNoCase(AppPaths().AppPath + catalogue);
        if (std::error_code missing; std::filesystem::exists(path, missing))
            TellNotUtf8(path);
    }
    for (const std::string& file : {AppPaths().UsersFile, AppPaths().AppPath + "Device.xml"}) {
        const auto path = platform::files::ResolveNoCase(file);
        if (std::error_code missing; !std::filesystem::exists(path, missing))
            continue;
        try {
            platform::data::Dataset rows;
            rows.LoadFromFile(path);
        } catch (const std::exception& error) {
            notices.ReportDamaged(path, error.what());
        }
    }
    // The rebuild reads every catalogue anyway: it tells those it cannot read.
    RunStartupStep("rebuilding the category lists", [&] {
        WriteCategoryLists(AppPaths().AppPath,
                           [&](const std::filesystem::path& path, const std::string& why) {
                               notices.ReportDamaged(path, why);
                           });
    });
}

void ServerCore::StartWebServer(ConnectionCounter& counter) {
    // Unreadable settings were told already: the server ends without listening.
    if (settingsUnreadable_)
        return;
    RunStartupStep("starting the web server", [&] {
        if (factory_ && shared_)
            web_ = factory_(counter, *shared_);
    });
    if (Serving())
        return;
    LogMessage("The server cannot listen on any port and ends", "Server");
    std::cerr << "Halvik ends: it cannot listen on its web port or its SSL port. Set Port and "
                 "SSLPort in Server.xml in the program folder to free ports (ports below 1024 "
                 "need privileges)."
              << std::endl;
}

std::size_t ServerCore::StopPersonalStreams() {
    StationThreadList streams;
    {
        auto locked = shared_->Clients.Lock();
        for (const auto& entry : locked.Entries()) {
            if (entry && entry->FStationThread)
                streams.Add(entry->FStationThread);
        }
        for (const auto& thread : locked.Retired())
            streams.Add(thread);
    }
    return streams.StopAndJoinAll(joinWait_);
}

void ServerCore::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    // The sessions use the stations and the catalogues: they go first.
    if (web_)
        web_->Stop();
    if (shared_) {
        std::size_t running = shared_->StationThreads.StopAndJoinAll(joinWait_);
        running += StopPersonalStreams();
        if (running == 0) {
            shared_.reset();
        } else {
            // A thread that did not end may still use them; the process is ending anyway.
            std::cerr << "Halvik: " << running << " stream thread(s) did not end in time"
                      << std::endl;
            [[maybe_unused]] auto* abandoned = shared_.release();
        }
    }
    if (!settingsUnreadable_) // a server that never started does not shut down
        LogMessage("Server shutdown", "Server");
    web_.reset();
    InstallAppLog(nullptr);
}
