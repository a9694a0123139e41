/*
 * Runs the server's start-up steps and its shutdown: it exports the data files, reads the settings
 * and opens the log, creates the shared lists and starts the web server through the factory. Most
 * steps go through RunStep, which reports an exception on the error output and lets the next step
 * run. Shutdown stops the web server first, then joins the station and personal stream threads,
 * and frees the shared objects only when every thread ended.
 */
#include "ServerStartup.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "CategoryLists.h"
#include "ClientList.h"
#include "InterruptedSaves.h"
#include "PlaylistObj.h"
#include "ResourceExport.h"
#include "StationThreads.h"
#include "TempMediaFiles.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>

void TConnectionCounter::SetListener(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

// The listener runs with listenerMutex_ held, so calls from several session threads reach it one
// at a time, and a listener must not call SetListener, which takes the same mutex.
void TConnectionCounter::Changed(int count) {
    std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_(count);
}

// Example: 0 or 70000 gives `designed`; 8080 stays 8080.
int ListenPort(int configured, int designed) noexcept {
    return configured > 0 && configured <= 65535 ? configured : designed;
}

std::string ServerAddress(std::string_view host, int port) {
    std::string address = "http://" + std::string(host);
    if (port != 80)
        address += ":" + std::to_string(port);
    return address;
}

namespace {

struct DataFileTemplate {
    const char* fileName;
    const char* resourceName;
};

// Each data file is paired with the name of the resource its template is exported from.
constexpr DataFileTemplate kDataFiles[] = {
    {"main.ini", "mainini"}, {"Device.xml", "Devicefile"}, {"Server.xml", "Serverfile"},
    {"audio.xml", "Audio"},  {"video.xml", "Video"},       {"image.xml", "Image"},
};

// Start-up goes on past a step that fails; the reason goes to the error output.
template <class Step>
void RunStep(const char* what, Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        std::cerr << "Halvik: " << what << ": " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Halvik: " << what << " failed" << std::endl;
    }
}

} // namespace

// Each file is its own step, so a file whose export fails does not keep the later files from being
// exported.
void ExportDataFiles(const TAppPaths& paths) {
    for (const auto& file : kDataFiles) {
        RunStep(file.fileName, [&] {
            ExportResource(file.resourceName, "File", paths.AppPath + file.fileName);
        });
    }
}

TServerCore::TServerCore(WebServiceFactory factory) : factory_(std::move(factory)) {}

TServerCore::~TServerCore() {
    Shutdown();
}

void TServerCore::PrepareProgramFolder() {
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::Server);
    ExportDataFiles(AppPaths());
    ClearTempMediaFiles();
}

void TServerCore::LoadSettings() {
    FSettings.emplace(true);  // never throws: what cannot be read stays empty or zero
    // The log takes LogActive and MaxLogEntries from the settings read just above, so it must come
    // after the emplace; a failure only skips the install.
    RunStep("opening the application log", [&] {
        InstallAppLog(std::make_shared<TAppLog>(AppPaths().AppLogFile, Settings().LogActive,
                                                Settings().MaxLogEntries));
    });
    LogMessage("Server started", "Server");
}

const TServerSettings& TServerCore::Settings() const {
    // Before LoadSettings there is no object to return.
    if (!FSettings)
        throw std::logic_error("the server settings are read by LoadSettings");
    return *FSettings;
}

void TServerCore::CreateSharedObjects() {
    // Seeded with the current time in seconds, so two runs started in the same second get the same
    // sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RunStep("creating the station list", [] { CreateStationThreads(); });
    RunStep("creating the client list", [] { CreateClientList(); });
    // Not wrapped in RunStep: an exception here leaves CreateSharedObjects and skips the category
    // lists.
    CreatePlaylistObj();
    RunStep("rebuilding the category lists", [] { WriteCategoryLists(); });
}

void TServerCore::StartWebServer(TConnectionCounter& counter) {
    RunStep("starting the web server", [&] {
        // Without a factory no web server starts and WebService stays null.
        if (factory_)
            web_ = factory_(counter);
    });
}

std::size_t TServerCore::StopPersonalStreams() {
    TClientList* clients = ClientList();
    if (clients == nullptr)
        return 0;
    TStationThreadList streams;
    {
        // The threads are collected while the client list is locked and joined only after the lock
        // is released, so the bounded waits never hold it.
        auto locked = clients->Lock();
        for (const auto& entry : locked.Entries()) {
            if (entry && entry->FStationThread)
                streams.Add(entry->FStationThread);
        }
    }
    return streams.StopAndJoinAll(joinWait_);
}

void TServerCore::Shutdown() {
    // A second call, such as the destructor's after an explicit Shutdown, returns here.
    if (shutDown_)
        return;
    shutDown_ = true;
    // The sessions use the stations and the catalogues: they go first.
    if (web_)
        web_->Stop();
    std::size_t running = 0;
    if (TStationThreadList* stations = StationThreads())
        running += stations->StopAndJoinAll(joinWait_);
    running += StopPersonalStreams();
    // Example: two stations and one personal stream that all end give 0 and everything is freed;
    // one that timed out gives 1 and the list is abandoned instead.
    if (running == 0) {
        FreeStationThreads();
        FreePlaylistObj();
    } else {
        // A thread that did not end may still use them; the process is ending anyway.
        std::cerr << "Halvik: " << running << " stream thread(s) did not end in time" << std::endl;
        AbandonStationThreads();
    }
    // Logged while the log is still installed; it is removed two lines below.
    LogMessage("Server shutdown", "Server");
    // The web server is destroyed only after its Stop and the thread joins above.
    web_.reset();
    InstallAppLog(nullptr);
}
