#pragma once
// The server's web service: the controller and the stand-alone web server, listening on the
// controller's ports (HTTP, and HTTPS with the program folder's certificate when the SSL port
// is above 0). An HTTP port of 0 (Server.xml unreadable) listens on the designed port instead.
// A listener that cannot start is reported on the error output, and in the application log
// when its port cannot be used; the other keeps running.

#include "ServerController.h"
#include "ConnectionCounter.h"
#include "ServerAddress.h"
#include "WebService.h"

#include "web/WebServer.h"

#include <memory>

struct ProgramPaths;

class HalvikWebServer final : public WebService {
public:
    // Starts listening at once. `host` is the IPv4 address the listeners bind.
    HalvikWebServer(ConnectionCounter& connections, ServerObjects& shared, const ProgramPaths& paths,
                     std::string host = "0.0.0.0");
    ~HalvikWebServer() override;

    int HttpPort() const noexcept override { return FHttpPort; }
    int HttpsPort() const noexcept { return FHttps.state == ListenerStatus::State::Listening ? FHttps.port : 0; }
    ListenerStatus Https() const override { return FHttps; }
    bool Listening() const noexcept override { return FHttpPort > 0 || HttpsPort() > 0; }
    void Stop() noexcept override;

private:
    TIWServerController FController;
    std::unique_ptr<platform::web::WebServer> FServer;
    int FHttpPort = 0;
    ListenerStatus FHttps;
};

// The factory the window starts the web service with.
WebServiceFactory HalvikWebServiceFactory();
