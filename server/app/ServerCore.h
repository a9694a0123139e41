#pragma once
// The server's start-up and shutdown apart from its window: the data files exported from the
// program's templates, the settings and the log, the objects the web sessions and the stations
// share, and the web server, started last because its sessions use all of the above.
// Every step stands alone: a step that fails is passed over and the server still listens.

#include "ConnectionCounter.h"
#include "ServerObjects.h"
#include "ServerSettings.h"
#include "WebService.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The start-up steps and the shutdown, in their order; owner of the shared objects. Owned by
// the window.
class ServerCore {
public:
    explicit ServerCore(WebServiceFactory factory);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // Exports the data files and deletes what earlier runs left in TEMP/ and Files/. A main.ini
    // that is no text is kept beside the new one, and a program folder that cannot be written
    // is told with what will not be kept: each a line on the error output and, once the log
    // is installed, in the log.
    void PrepareProgramFolder();
    // Reads the settings with the public-IP lookup, installs the log, logs the start. Each
    // value that cannot be used is told on the error output and in the log, with the value
    // used in its place; a Server.xml that cannot be read at all is told the same way, and
    // then nothing more starts (no shared objects, no web server): the program ends.
    void LoadSettings();
    const TServerSettings& Settings() const;
    // Hears the notices of damaged data files (one a line; empty when none stands), on the
    // thread that found them. Set before CreateSharedObjects to hear those of the start.
    void SetDataFileListener(DataFileNotices::Listener listener);
    // Seeds the random numbers, creates the station and client lists and the catalogues,
    // rebuilds the category lists. Users.xml, Device.xml and the catalogues that cannot be
    // read are told to the owner.
    void CreateSharedObjects();
    // Null before CreateSharedObjects and after the shutdown.
    ServerObjects* Shared() const noexcept { return shared_.get(); }
    // Creates and starts the web server over the shared objects; `counter` hears its sessions.
    // When no listener serves, says so in the log and on the error output.
    void StartWebServer(ConnectionCounter& counter);
    WebService* Web() const noexcept { return web_.get(); }
    // Whether the web server listens on a port: the program ends (not zero) when it does not.
    bool Serving() const noexcept { return web_ && web_->Listening(); }

    // Stops the web server, then every station and personal stream (each joined with a bounded
    // wait), frees the shared objects and logs the shutdown. Runs once; later calls do nothing.
    void Shutdown();

    // How long the shutdown waits for each stream thread to end.
    void SetThreadJoinWait(std::chrono::milliseconds wait) noexcept { joinWait_ = wait; }

private:
    std::size_t StopPersonalStreams();
    void ReportSettingProblems() const;
    void CheckDataFiles();

    WebServiceFactory factory_;
    DataFileNotices::Listener dataFileListener_;
    std::optional<TServerSettings> FSettings;
    std::unique_ptr<ServerObjects> shared_;
    std::unique_ptr<WebService> web_;
    std::chrono::milliseconds joinWait_{std::chrono::seconds(10)};
    bool shutDown_ = false;
    bool settingsUnreadable_ = false;
    // What the preparation of the program folder told, for the log once it is installed.
    std::vector<std::string> folderNotices_;
};
