#include "ServerController.h"

#include "AccessList.h"
#include "AppLog.h"
#include "AppPaths.h"
#include "DataModule.h"
#include "LocalIP.h"
#include "ServerSettings.h"
#include "ServerSettingsCache.h"
#include "pages/FormMain.h"
#include "pages/WapMain.h"

#include "data/IniFile.h"
#include "net/ClientAddress.h"
#include "text/CaseFold.h"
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

TIWServerController::TIWServerController(ConnectionCounter& connections, ServerObjects& shared,
                                       const platform::web::Clock* clock)
    : FConnections(connections), FShared(shared), FCatalogues(AppPaths().AppPath, &shared.DamagedFiles),
      // Every new session asks for the public address; one lookup serves a minute of them.
      FPublicHost([] { return TServerSettings(true).ServerURL; }),
      FSignIns(clock != nullptr ? *clock : FSteadyClock) {
    const TServerSettings settings(false);
    FTitle = settings.Title;
    FPort = settings.Port;
    FSSLPort = settings.SSLPort;
    // Server.xml's own SessionTimeout is not the web interface's.
    FSessionTimeout = std::chrono::minutes(20);
    FCertificatePassword = ReadCertificatePassword();
}

const ProgramPaths& TIWServerController::Paths() const noexcept {
    return AppPaths();
}

std::string TIWServerController::LanIP() const {
    return GetLocalIP();
}

void TIWServerController::OnNewSession(platform::web::Session& session) {
    FConnections.SessionOpened();
    // The data module comes first, also for a session refused below.
    session.SetData(std::make_unique<TFFSession>(*this));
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
    try {
        auto* holder = session.DataAs<TFFSession>();
        ClientObject* entry = holder && holder->DataModule ? holder->DataModule->Client : nullptr;
        if (entry != nullptr)
            ReleaseClientEntry(FShared.Clients, *entry, &session);
    } catch (const std::exception&) {
        // The session is freed all the same.
    }
    LogMessage("Disconnected: " + ClientAddress(session), "User");
    FConnections.SessionClosed();
}

std::unique_ptr<platform::web::Form> TIWServerController::CreateStartForm(platform::web::Session&) {
    return std::make_unique<TFormMain>();
}

std::unique_ptr<platform::web::Form> TIWServerController::CreateWapStartForm(platform::web::Session&) {
    return std::make_unique<TwapMain>();
}

std::optional<std::string> TIWServerController::RefuseRequest(const std::string& remoteAddress) {
    if (IsIPAllowed(platform::net::ToDottedIPv4(remoteAddress)))
        return std::nullopt;
    return CurrentServerSettings()->AccessDeniedFile;
}

bool TIWServerController::MayServeFile(const std::string& relativeName,
                                       platform::web::Session* session) {
    const auto name = std::filesystem::path(relativeName).filename().string();
    if (name.empty() || name.front() != '$')
        return true;
    // Every visitor of the start page holds a live session: generated files (pop-ups named
    // after a user's number, copies of library pictures) are for signed-in users.
    if (session == nullptr || !session->IsSignedIn())
        return false;
    const auto* holder = session->DataAs<TFFSession>();
    const TDataModule1* data = holder ? holder->DataModule.get() : nullptr;
    // A user's own player page names the user's personal stream: only to that user.
    for (const char* personal : {TDataModule1::kAudioPopupPrefix, TDataModule1::kVideoPopupPrefix})
        if (platform::text::StartsWithIgnoreCase(name, personal))
            return data != nullptr && platform::text::EqualsIgnoreCase(name, data->PersonalPopupName(personal));
    if (!platform::text::StartsWithIgnoreCase(name, "$Dsk"))
        return true;
    // A desktop snapshot shows the server's screen: only to the session that took it, while
    // its user has desktop access.
    return data != nullptr && data->Settings && data->Settings->DesktopAccess &&
           !data->SnapshotFile.empty() && relativeName == data->SnapshotFile;
}
