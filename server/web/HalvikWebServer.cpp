#include "HalvikWebServer.h"

#include "AppLog.h"
#include "AppPaths.h"

#include <algorithm>
#include <filesystem>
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

// The certificate files as the owner knows them, which a missing one names rather than
// OpenSSL's "No such file or directory".
std::string TlsFilesProblem(const platform::web::TlsFiles& tls, const std::string& why) {
    std::string missing;
    for (const auto* file : {&tls.certificate, &tls.privateKey, &tls.root})
        if (std::error_code error; !std::filesystem::exists(*file, error))
            missing += (missing.empty() ? "" : ", ") + file->filename().string();
    const std::string need = "HTTPS needs cert.pem (the certificate), key.pem (its key) and "
                             "root.pem (the certificate that signed it) in the program folder " +
                             tls.certificate.parent_path().string();
    return need + (missing.empty() ? " (" + why + ")" : "; missing: " + missing);
}

// Starts a listener: the port it serves on, or why it does not.
template <class Start>
ListenerStatus StartListener(const ListenerRole& role, int port, Start&& start,
                             const platform::web::TlsFiles* tls = nullptr) {
    using State = ListenerStatus::State;
    try {
        return {State::Listening, start(), {}};
    } catch (const platform::web::ListenError& error) {
        ReportUnusablePort(role, port, error);
        return {State::PortUnusable, port, error.what()};
    } catch (const std::exception& error) {
        if (tls == nullptr)
            std::cerr << "Halvik: " << role.listener << ": " << error.what() << std::endl;
        else
            std::cerr << "Halvik: HTTPS is off: " << TlsFilesProblem(*tls, error.what()) << "."
                      << std::endl;
        return {State::CertificateFails, port, error.what()};
    }
}

// Page events per listener: a few per core, so that pages waiting on a session or a file
// leave the cores busy, without an idle thread (and its stack and cache) per possible client.
std::size_t PageWorkers() {
    return std::max(16u, 4 * std::thread::hardware_concurrency());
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
    FHttps = StartListener(kHttps, *sslPort, [&] { return FServer->StartHttps(*sslPort, tls); },
                           &tls);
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
