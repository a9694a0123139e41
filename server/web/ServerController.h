#pragma once
// The web application's controller: the ports and session time-out it serves with, and the
// only places where the program acts on a web session as a whole. A new session gets its data
// module (catalogues, addresses), is logged and counted and has its client address checked
// against the access list; a closing session gives back its user's client entry and stops the
// user's personal stream. Every other request from a refused address is refused too.

#include "ConnectionCounter.h"
#include "PublicHostCache.h"
#include "ServerObjects.h"
#include "SessionCatalogues.h"
#include "SignInGuard.h"

#include "web/WebController.h"

#include <chrono>
#include <string>

#include "AppPaths.h"

class TIWServerController : public platform::web::WebController {
public:
    // Reads Server.xml (without the public-IP lookup) and main.ini's [SSL] section.
    // `connections` hears every session that opens and closes; `shared` is what the sessions
    // and the stations of this server share; `clock` (the steady clock when null; it must
    // outlive the controller) times the waits after failed sign-ins.
    TIWServerController(ConnectionCounter& connections, ServerObjects& shared,
                        const platform::web::Clock* clock = nullptr);

    ServerObjects& Shared() const noexcept { return FShared; }
    // The program folder's paths.
    const ProgramPaths& Paths() const noexcept;
    // The catalogues every session clones.
    SessionCatalogues& Catalogues() noexcept { return FCatalogues; }
    // The server's public host (shared lookup) and LAN address, for a new session.
    std::string PublicHost() { return FPublicHost.Get(); }
    std::string LanIP() const;
    // The back-off, password checks and refusal rows of every session's sign-in.
    SignInGuard& SignIns() noexcept { return FSignIns; }
    // The page title from Server.xml.
    const std::string& Title() const noexcept { return FTitle; }

    int Port() const noexcept { return FPort; }
    int SSLPort() const noexcept { return FSSLPort; }
    std::chrono::minutes SessionTimeout() const noexcept { return FSessionTimeout; }
    const std::string& CertificatePassword() const noexcept { return FCertificatePassword; }

    void OnNewSession(platform::web::Session& session) override;
    void OnCloseSession(platform::web::Session& session) override;
    std::unique_ptr<platform::web::Form> CreateStartForm(platform::web::Session& session) override;
    std::unique_ptr<platform::web::Form> CreateWapStartForm(platform::web::Session& session) override;
    std::optional<std::string> RefuseRequest(const std::string& remoteAddress) override;
    // Files whose names begin with "$" were made for a session and go only to a live one;
    // desktop snapshots ("$Dsk") only to the session that took them.
    bool MayServeFile(const std::string& relativeName, platform::web::Session* session) override;

private:
    ConnectionCounter& FConnections;
    ServerObjects& FShared;
    SessionCatalogues FCatalogues;
    PublicHostCache FPublicHost;
    platform::web::SteadyClock FSteadyClock;
    SignInGuard FSignIns;
    std::string FTitle;
    int FPort = 0;
    int FSSLPort = 0;
    std::chrono::minutes FSessionTimeout{20};
    std::string FCertificatePassword;
};

// The key password used when main.ini names none.
inline constexpr const char* kDefaultCertificatePassword = "quillbox";
