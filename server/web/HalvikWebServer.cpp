#include "HalvikWebServer.h"

#include "AppPaths.h"

#include <iostream>

namespace {

template <class Start>
int StartListener(const char* what, Start&& start) {
    try {
        return start();
    } catch (const std::exception& error) {
        std::cerr << "Halvik: " << what << ": " << error.what() << std::endl;
        return 0;
    }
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
    FServer = std::make_unique<platform::web::WebServer>(FController, settings);

    const int httpPort = ListenPort(FController.Port(), kDesignedHttpPort);
    FHttpPort = StartListener("HTTP listener",
                              [&] { return FServer->StartHttp(httpPort); });
    const int sslPort = ListenPort(FController.SSLPort(), kDesignedSslPort);
    const platform::web::TlsFiles tls{paths.AppPath + "cert.pem", paths.AppPath + "key.pem",
                                      paths.AppPath + "root.pem",
                                      FController.CertificatePassword()};
    FHttpsPort = StartListener("HTTPS listener", [&] { return FServer->StartHttps(sslPort, tls); });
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
