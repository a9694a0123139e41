#pragma once
// The server's start-up and shutdown apart from its window: the data files exported from the
// program's templates, the settings and the log, the lists the web sessions and the stations
// share, and the web server, started last because its sessions use all of the above.
// Every step stands alone: a step that fails is passed over and the server still listens.

#include "ServerSettings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct TAppPaths;

// Open web sessions, counted from the web server's threads; the listener (the window) hears
// every change with the new value, on the thread that made it.
class TConnectionCounter {
public:
    using Listener = std::function<void(int count)>;

    void SetListener(Listener listener);
    void SessionOpened() { Changed(++count_); }
    void SessionClosed() { Changed(--count_); }
    int Value() const noexcept { return count_.load(); }

private:
    void Changed(int count);

    std::atomic<int> count_{0};
    std::mutex listenerMutex_;
    Listener listener_;
};

// The running web server as the start-up sees it; the web layer provides it.
class TWebService {
public:
    virtual ~TWebService() = default;
    // The port the HTTP listener serves on (0 when it could not start).
    virtual int HttpPort() const noexcept = 0;
    // Stops the listeners and closes every session; their close handlers have run on return.
    virtual void Stop() noexcept = 0;
};

using WebServiceFactory = std::function<std::unique_ptr<TWebService>(TConnectionCounter&)>;

// The ports a listener uses when Server.xml gives none (it could not be read).
inline constexpr int kDesignedHttpPort = 8888;
inline constexpr int kDesignedSslPort = 443;

// `configured` unless it is no usable port, else `designed`.
int ListenPort(int configured, int designed) noexcept;

// "http://" + host, with ":" + port unless the port is 80.
std::string ServerAddress(std::string_view host, int port);

// Writes every missing data file of the program folder from the program's templates
// (main.ini, Device.xml, Server.xml and the three catalogues; never the access list).
void ExportDataFiles(const TAppPaths& paths);

// The start-up steps and the shutdown, in their order. Owned by the window.
class TServerCore {
public:
    explicit TServerCore(WebServiceFactory factory);
    ~TServerCore();
    TServerCore(const TServerCore&) = delete;
    TServerCore& operator=(const TServerCore&) = delete;

    // Exports the data files and deletes what earlier runs left in TEMP/ and Files/.
    void PrepareProgramFolder();
    // Reads the settings with the public-IP lookup, installs the log, logs the start.
    void LoadSettings();
    const TServerSettings& Settings() const;
    // Seeds the random numbers, creates the station and client lists and the catalogues,
    // rebuilds the category lists.
    void CreateSharedObjects();
    // Creates and starts the web server; `counter` hears its sessions.
    void StartWebServer(TConnectionCounter& counter);
    TWebService* WebService() const noexcept { return web_.get(); }

    // Stops the web server, then every station and personal stream (each joined with a bounded
    // wait), frees the catalogues and logs the shutdown. Runs once; later calls do nothing.
    void Shutdown();

    // How long the shutdown waits for each stream thread to end.
    void SetThreadJoinWait(std::chrono::milliseconds wait) noexcept { joinWait_ = wait; }

private:
    std::size_t StopPersonalStreams();

    WebServiceFactory factory_;
    std::optional<TServerSettings> FSettings;
    std::unique_ptr<TWebService> web_;
    std::chrono::milliseconds joinWait_{std::chrono::seconds(10)};
    bool shutDown_ = false;
};
