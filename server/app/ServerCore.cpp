#include "ServerCore.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "CategoryLists.h"
#include "DataFileExport.h"
#include "InterruptedSaves.h"
#include "StartupStep.h"
#include "TempMediaFiles.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>

ServerCore::ServerCore(WebServiceFactory factory) : factory_(std::move(factory)) {}

ServerCore::~ServerCore() {
    Shutdown();
}

void ServerCore::PrepareProgramFolder() {
    RemoveInterruptedSaves(AppPaths(), DataFileOwner::Server);
    ExportDataFiles(AppPaths());
    ClearTempMediaFiles();
}

void ServerCore::LoadSettings() {
    FSettings.emplace(true);  // never throws: what cannot be read stays empty or zero
    std::shared_ptr<AppLog> log;
    RunStartupStep("opening the application log", [&] {
        log = std::make_shared<AppLog>(AppPaths().AppLogFile, Settings().LogActive,
                                       Settings().MaxLogEntries);
        InstallAppLog(log);
    });
    LogMessage("Server started", "Server");
    // The start is on disk before the first session can be logged.
    if (log)
        log->Flush();
}

const TServerSettings& ServerCore::Settings() const {
    if (!FSettings)
        throw std::logic_error("the server settings are read by LoadSettings");
    return *FSettings;
}

void ServerCore::CreateSharedObjects() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RunStartupStep("creating the shared lists and catalogues",
                   [&] { shared_ = std::make_unique<ServerObjects>(); });
    RunStartupStep("rebuilding the category lists", [] { WriteCategoryLists(); });
}

void ServerCore::StartWebServer(ConnectionCounter& counter) {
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
    LogMessage("Server shutdown", "Server");
    web_.reset();
    InstallAppLog(nullptr);
}
