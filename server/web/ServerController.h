#pragma once
// The web application's controller: the ports and session time-out it serves with, what
// happens when a browser session starts and ends (logged, counted, the client address checked
// against the access list), and the refusal of every other request from a refused address.

#include "ConnectionCounter.h"
#include "ServerObjects.h"

#include "web/WebController.h"

#include <chrono>
#include <string>

class TIWServerController : public platform::web::WebController {
public:
    // Reads Server.xml (without the public-IP lookup) and main.ini's [SSL] section.
    // `connections` hears every session that opens and closes; `shared` is what the sessions
    // and the stations of this server share.
    TIWServerController(ConnectionCounter& connections, ServerObjects& shared);

    ServerObjects& Shared() const noexcept { return FShared; }

    int Port() const noexcept { return FPort; }
    int SSLPort() const noexcept { return FSSLPort; }
    std::chrono::minutes SessionTimeout() const noexcept { return FSessionTimeout; }
    const std::string& CertificatePassword() const noexcept { return FCertificatePassword; }

    void OnNewSession(platform::web::Session& session) override;
    void OnCloseSession(platform::web::Session& session) override;
    std::unique_ptr<platform::web::Form> CreateStartForm(platform::web::Session& session) override;
    std::optional<std::string> RefuseRequest(const std::string& remoteAddress) override;

private:
    ConnectionCounter& FConnections;
    ServerObjects& FShared;
    int FPort = 0;
    int FSSLPort = 0;
    std::chrono::minutes FSessionTimeout{20};
    std::string FCertificatePassword;
};

// The key password used when main.ini names none.
inline constexpr const char* kDefaultCertificatePassword = "quillbox";
