#include "ServerController.h"

#include "AccessList.h"
#include "AppLog.h"
#include "AppPaths.h"
#include "ServerSettings.h"
#include "ServerSettingsCache.h"
#include "StartForm.h"

#include "data/IniFile.h"
#include "net/ClientAddress.h"
#include "web/Session.h"

namespace {

std::string ClientAddress(const platform::web::Session& session) {
    return platform::net::ToDottedIPv4(session.RemoteAddress());
}

std::string ReadCertificatePassword() {
    try {
        return platform::data::IniFile(AppPaths().MainIniFile)
            .ReadString("SSL", "CertificatePassword", kDefaultCertificatePassword);
    } catch (const std::exception&) {
        return kDefaultCertificatePassword;
    }
}

} // namespace

TIWServerController::TIWServerController(ConnectionCounter& connections, ServerObjects& shared)
    : FConnections(connections), FShared(shared) {
    const TServerSettings settings(false);
    FPort = settings.Port;
    FSSLPort = settings.SSLPort;
    // Server.xml's own SessionTimeout is not the web interface's.
    FSessionTimeout = std::chrono::minutes(20);
    FCertificatePassword = ReadCertificatePassword();
}

void TIWServerController::OnNewSession(platform::web::Session& session) {
    FConnections.SessionOpened();
    const std::string address = ClientAddress(session);
    LogMessage("Connecting: " + address, "User");
    if (IsIPAllowed(address))
        return;
    try {
        const auto settings = CurrentServerSettings();
        LogMessage("Access denied for " + address, "Banned");
        // The field holds the text the browser is shown, not a file name.
        session.Terminate(settings->AccessDeniedFile);
    } catch (const std::exception&) {
        // A refusal that fails lets the session go on, as an allowed one would.
    }
}

void TIWServerController::OnCloseSession(platform::web::Session& session) {
    LogMessage("Disconnected: " + ClientAddress(session), "User");
    FConnections.SessionClosed();
}

std::unique_ptr<platform::web::Form> TIWServerController::CreateStartForm(
    platform::web::Session& session) {
    return std::make_unique<StartForm>();
}

std::optional<std::string> TIWServerController::RefuseRequest(const std::string& remoteAddress) {
    if (IsIPAllowed(platform::net::ToDottedIPv4(remoteAddress)))
        return std::nullopt;
    return CurrentServerSettings()->AccessDeniedFile;
}
