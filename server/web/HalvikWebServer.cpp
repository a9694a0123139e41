#include "HalvikWebServer.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "HttpsFilesReport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

namespace {

// A listener as the owner knows it: the port's name and its column in Server.xml.
struct ListenerRole {
    const char* listener;
    const char* port;
    const char* setting;
};

constexpr ListenerRole kHttp{"HTTP listener", "web port", "Port"};
constexpr ListenerRole kHttps{"HTTPS listener", "SSL port", "SSLPort"};

// A port that cannot be used is the owner's to mend, so it goes to the log as well.
void ReportUnusablePort(const ListenerRole& role, int port, const std::exception& error) {
    const std::string problem = std::string(role.port) + " " + std::to_string(port) +
                                " cannot be used (" + error.what() + ")";
    std::cerr << "Halvik: the " << problem << "; set " << role.setting
              << " in Server.xml to a free port (ports below 1024 need privileges)."
              << std::endl;
    LogMessage("The " + problem, "Server");
}

// A line for the owner: on the error output and in the log.
void TellOwner(const std::string& line) {
    std::cerr << "Halvik: " << line << "." << std::endl;
    LogMessage(line, "Server");
}

// Starts a listener: the port it serves on, or why it does not.
template <class Start>
ListenerStatus StartListener(const ListenerRole& role, int port, Start&& start) {
    using State = ListenerStatus::State;
    try {
        return {State::Listening, start(), {}, {}};
    } catch (const platform::web::ListenError& error) {
        ReportUnusablePort(role, port, error);
        return {State::PortUnusable, port, error.what(), "unusable"};
    } catch (const std::exception& error) {
        // The files were found usable: what is left is the library's to say, to the owner.
        const std::string line = std::string(role.listener) + " cannot start (" + error.what() + ")";
        TellOwner(line);
        return {State::CertificateFails, port, std::string(role.listener) + " cannot start",
                "cannot start"};
    }
}

// Page events per listener: a few per core, so that pages waiting on a session or a file
// leave the cores busy, without an idle thread (and its stack and cache) per possible client.
std::size_t PageWorkers() {
    return std::max(16u, 4 * std::thread::hardware_concurrency());
}

// HTTPS over the program folder's files: refused in the owner's words when they cannot be
// used, else started, with a line for each thing it serves with that wants mending.
ListenerStatus StartHttps(int port, const platform::web::TlsFiles& tls,
                          const std::function<int()>& start) {
    const HttpsFilesReport report = ReportHttpsFiles(tls);
    if (!report.refusal.empty()) {
        TellOwner("HTTPS is off: " + report.refusal);
        return {ListenerStatus::State::CertificateFails, port, "HTTPS is off: " + report.refusal,
                report.brief};
    }
    ListenerStatus status = StartListener(kHttps, port, start);
    if (status.state != ListenerStatus::State::Listening)
        return status;
    for (const auto& warning : report.warnings) {
        TellOwner("HTTPS: " + warning);
        status.problem += (status.problem.empty() ? "" : " ") + std::string("HTTPS: ") + warning + ".";
    }
    status.brief = report.brief;
    return status;
}

} // namespace

HalvikWebServer::HalvikWebServer(ConnectionCounter& connections, ServerObjects& shared,
                                 const ProgramPaths& paths,
                                   std::string host)
    : FController(connections, shared) {
    platform::web::WebServerSettings settings;
    settings.folders = {paths.FilesPath, paths.TemplatesPath};
    settings.host = std::move(host);
    settings.idleTimeout = FController.SessionTimeout();
    settings.listener.workers = PageWorkers();
    FServer = std::make_unique<platform::web::WebServer>(FController, settings);

    const int httpPort = ListenPort(FController.Port(), kDesignedHttpPort);
    const ListenerStatus http = StartListener(kHttp, httpPort, [&] { return FServer->StartHttp(httpPort); });
    FHttpPort = http.state == ListenerStatus::State::Listening ? http.port : 0;
    const auto sslPort = SslListenPort(FController.SSLPort());
    if (!sslPort)
        return;
    const platform::web::TlsFiles tls{paths.AppPath + "cert.pem", paths.AppPath + "key.pem",
                                      paths.AppPath + "root.pem",
                                      FController.CertificatePassword()};
    FHttps = StartHttps(*sslPort, tls, [&] { return FServer->StartHttps(*sslPort, tls); });
}

HalvikWebServer::~HalvikWebServer() {
    Stop();
}

void HalvikWebServer::Stop() noexcept {
    try {
        if (FServer)
            FServer->Stop();
    } catch (...) {
        // Stopping at shutdown must not end the shutdown.
    }
}

WebServiceFactory HalvikWebServiceFactory() {
    return [](ConnectionCounter& connections, ServerObjects& shared) -> std::unique_ptr<WebService> {
        return std::make_unique<HalvikWebServer>(connections, shared, AppPaths());
    };
}
