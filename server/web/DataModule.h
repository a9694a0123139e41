#pragma once
// The session's data module: what every page of one browser session shares. The catalogues
// (clones of the server's shared ones), the station table, the signed-in user's identity,
// settings and client entry, the stream and page address prefixes for LAN and internet
// clients, and the helpers that colour a page after the user's theme, mark the open pages for
// a new layout and write the pop-up player pages. Pages reach it through SessionData().

#include "SessionCatalogue.h"
#include "UserSettings.h"

#include "data/Dataset.h"
#include "data/DatasetFilter.h"
#include "web/Session.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ClientObject;
class TStationThread;
class TIWServerController;

namespace platform::web {
class ComboBox;
class Form;
class Image;
class UrlLink;
}

// The run-time controls of one device row of the TV, camera and DVD/CD pages.
class TTVGridControls {
public:
    std::int32_t DeviceID = 0;
    platform::web::UrlLink* PopupURL = nullptr;
    platform::web::UrlLink* PlayerURL = nullptr;
    platform::web::ComboBox* InputCombo = nullptr;
    platform::web::Image* PowerImage = nullptr;
    bool Active = false;
};

// A device page's row controls, by the station id as text.
using TGridControlsList = std::map<std::string, std::unique_ptr<TTVGridControls>>;

// The first holder whose DeviceID is `stationId`, else null.
TTVGridControls* FindGridControls(const TGridControlsList& list, std::int32_t stationId);

class TDataModule1 {
public:
    // DataModuleCreate: opens the catalogues and the station table and sets the address
    // prefixes from the LAN address and the public host.
    explicit TDataModule1(TIWServerController& controller);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // The server's shared objects, for the pages.
    TIWServerController& Controller() noexcept { return FController; }

    // The catalogues: audio (ClientDataSet1), video (cdsVideo) and images (cdsImage), and the
    // station table (cdsServerSetup).
    SessionCatalogue Audio;
    SessionCatalogue Video;
    SessionCatalogue Image;
    platform::data::Dataset cdsServerSetup;

    std::string AppFolder;  // with a trailing "/"
    std::string AudioListFile;
    std::string VideoListFile;
    std::optional<platform::data::Filter> NowPlayingFilter;
    std::string NowPlayingIndex;
    std::string UserName;  // as typed at sign-in
    std::string StreamBaseLan;
    std::string StreamBasePublic;
    std::string HttpBaseLan;
    std::string HttpBasePublic;
    std::string LanIP;
    std::int32_t UserID = 0;
    std::int32_t UserPort = 0;
    bool GridNavigated = false;
    // The desktop page's latest snapshot under Files/: the one "$Dsk" file this session may fetch.
    std::string SnapshotFile;
    ClientObject* Client = nullptr;  // the session's client entry, once signed in
    std::unique_ptr<TUserSettings> Settings;

    // At sign-in: takes the signed-in user's client entry for this session and hands the
    // user's personal stream back to it.
    void TakeClient();
    // The one way a page acts on the signed-in user's entry and personal stream: `act` runs
    // under the client list's lock on the user's own entry (ActOnClientEntry), so another
    // user's sign-in can neither move the stream under it nor hand it someone else's. False,
    // and nothing run, before sign-in.
    bool WithOwnClient(const std::function<void(ClientObject&)>& act);
    // The user's personal stream, a copy taken under the list's lock; null when there is none
    // (or before sign-in). Acting on the copy acts on this user's stream whatever the list
    // does meanwhile.
    std::shared_ptr<TStationThread> OwnStream();

    // "http://host" or "mms://host" for a client at `clientIP`, with ":port" unless the port
    // is 80. The LAN host for a client whose address shares its first 11 characters with the
    // LAN address (or is 127.0.0.1), else the public host.
    std::string GetHttpBase(int port, const std::string& clientIP) const;
    std::string GetStreamBase(int port, const std::string& clientIP) const;
    // The address of the generated files under Files/, on the host and scheme the browser is
    // using: those files are served only with the session's cookie, which another host name or
    // scheme (the LAN address of GetHttpBase, plain HTTP from an HTTPS page) would not carry.
    static std::string FilesBase();

    // Every open page lays itself out again, with the theme's template, at its next render.
    void RefreshOpenPages();
    // Colours the session's current page after the user's theme.
    void ApplyThemeColors();

    // The device pages' row helpers.
    void SetPopupSizes(TGridControlsList& list);
    void ShowPowerImages(TGridControlsList& list);
    void ShowPlayImages(TGridControlsList& list);
    void ColorRowLinks(TGridControlsList& list);

    // The user's own pop-up player pages, which name the personal stream: the prefix, the
    // user's number and ".htm".
    static constexpr const char* kAudioPopupPrefix = "$aud";
    static constexpr const char* kVideoPopupPrefix = "$vidx";
    std::string PersonalPopupName(const char* prefix) const;

    // Writes the pop-up player page `fileName` under Files/ for the stream `url`, from the
    // theme's template when there is one, else the built-in page.
    void WriteVideoPopupPage(const std::string& fileName, const std::string& url);
    void WriteAudioPopupPage(const std::string& fileName, const std::string& url);

private:
    // LanIP, or on a machine without a LAN address the address the session's pages were
    // requested on.
    std::string ReachableLanIP() const;
    void WritePopupPage(const std::string& templateName, const std::string& fileName,
                        const std::string& url, int embedHeight);

    TIWServerController& FController;
};

// The per-session object the web session holds: it owns the session's data module.
class TFFSession : public platform::web::SessionObject {
public:
    explicit TFFSession(TIWServerController& controller);
    std::unique_ptr<TDataModule1> DataModule;
};

// The data module of the session the calling thread serves. Throws std::logic_error on a
// thread that serves no session.
TDataModule1& SessionData();

// The prefix rule of GetHttpBase on its own: `lanBase` or `publicBase`, with ":port" unless
// the port is 80.
std::string AddressPrefix(const std::string& lanBase, const std::string& publicBase,
                          const std::string& lanIP, int port, const std::string& clientIP);

// The public host as the data module keeps it: a leading "http://" (any case) or "http" cut.
std::string StripHttpPrefix(const std::string& host);

// The built-in pop-up player page for `url`; `embedHeight` 444 for video, 144 for audio.
std::string BuiltInPopupPage(const std::string& url, int embedHeight);
