/*
 * Holds one web session's data: catalogues cloned from the server's shared ones, LAN and public
 * bases for stream and HTTP addresses, the session's entry in the shared client list, and routines
 * that colour the active page and grid rows from the theme in Settings. The address builders
 * choose the LAN or the public base by comparing the client's address with the LAN address, and
 * use the address the session was reached on when the machine has no LAN address. Popup pages come
 * from a theme template or a built-in page. SessionData reaches the current session's module
 * through TFFSession, which owns it.
 */
#include "DataModule.h"

#include "ClientList.h"
#include "ClientObject.h"
#include "MenuFrame.h"
#include "NaviGridFrame.h"
#include "PageBase.h"
#include "ServerController.h"
#include "ThemeColors.h"

#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/PathNames.h"
#include "net/ClientAddress.h"
#include "text/CaseFold.h"
#include "web/Button.h"
#include "web/CurrentSession.h"
#include "web/DBGrid.h"
#include "web/Grid.h"
#include "web/HtmlEscape.h"
#include "web/Image.h"
#include "web/Region.h"
#include "web/UrlLink.h"

#include <cctype>
#include <stdexcept>
#include <vector>

namespace web = platform::web;

namespace {

// The columns a text search looks in.
std::vector<std::string> AudioSearchFields() {
    // Audio is searched in four columns; video and images only by file name.
    return {"Artist", "Filename", "Album", "song"};
}

std::vector<std::string> FileNameSearchField() {
    return {"filename"};
}

void OpenCatalogue(SessionCatalogue& catalogue, SessionCatalogues& shared,
                   SessionCatalogues::Table table) {
    // Each session works on its own clone of the shared table.
    catalogue.Open(shared.Clone(table));
}

} // namespace

std::string StripHttpPrefix(const std::string& host) {
    if (platform::text::StartsWithIgnoreCase(host, "HTTP://"))
        return host.substr(7);
    if (platform::text::StartsWithIgnoreCase(host, "HTTP"))
        return host.substr(4);
    return host;
}

std::string AddressPrefix(const std::string& lanBase, const std::string& publicBase,
                          const std::string& lanIP, int port, const std::string& clientIP) {
    // A comparison of characters, not of subnets, as the pages have always made it.
    const bool local = clientIP.substr(0, 11) == lanIP.substr(0, 11) || clientIP == "127.0.0.1";
    std::string prefix = local ? lanBase : publicBase;
    if (port != 80)
        prefix += ":" + std::to_string(port);
    return prefix;
}

// Returns the first holder with that station id, or null; the pointer is owned by the list.
TTVGridControls* FindGridControls(const TGridControlsList& list, std::int32_t stationId) {
    for (const auto& [key, holder] : list) {
        if (holder && holder->DeviceID == stationId)
            return holder.get();
    }
    return nullptr;
}

TDataModule1::TDataModule1(TIWServerController& controller)
    : Audio(AudioSearchFields(), true), Video(FileNameSearchField(), false),
      Image(FileNameSearchField(), false), FController(controller) {
    auto& shared = controller.Catalogues();
    OpenCatalogue(Video, shared, SessionCatalogues::Table::Video);
    OpenCatalogue(Image, shared, SessionCatalogues::Table::Image);
    const std::string publicHost = StripHttpPrefix(controller.PublicHost());
    LanIP = controller.LanIP();
    OpenCatalogue(Audio, shared, SessionCatalogues::Table::Audio);
    StreamBaseLan = "mms://" + LanIP;
    StreamBasePublic = "mms://" + publicHost;
    HttpBaseLan = "http://" + LanIP;
    HttpBasePublic = "http://" + publicHost;
    // The stations table is kept as a raw clone rather than a search catalogue.
    cdsServerSetup = shared.Clone(SessionCatalogues::Table::Stations);
}

TDataModule1::~TDataModule1() = default;

namespace {

// What GetLocalIP gives when the machine has no address but loopback.
constexpr const char* kNoLanAddress = "0.0.0.0";

// The address the current session's pages were requested on, else empty.
std::string RequestedAddress() {
    web::Session* session = web::CurrentSession();
    return session != nullptr ? session->LocalAddress() : std::string();
}

} // namespace

std::string TDataModule1::ReachableLanIP() const {
    if (LanIP != kNoLanAddress)
        return LanIP;
    // No LAN address: the one the browser reached the pages on, which its players reach too.
    const std::string requested = RequestedAddress();
    return requested.empty() ? LanIP : requested;
}

// When the reachable address is LanIP, the bases built in the constructor are used; otherwise a
// LAN base is made from the session's address.
std::string TDataModule1::GetHttpBase(int port, const std::string& clientIP) const {
    const std::string lan = ReachableLanIP();
    if (lan == LanIP)
        return AddressPrefix(HttpBaseLan, HttpBasePublic, LanIP, port, clientIP);
    return AddressPrefix("http://" + lan, HttpBasePublic, lan, port, clientIP);
}

// For prefix "P" and UserID 42 the name is "P42.htm".
std::string TDataModule1::PersonalPopupName(const char* prefix) const {
    return prefix + std::to_string(UserID) + ".htm";
}

std::string TDataModule1::FilesBase() {
    return "/files/";
}

std::string TDataModule1::GetStreamBase(int port, const std::string& clientIP) const {
    const std::string lan = ReachableLanIP();
    if (lan == LanIP)
        return AddressPrefix(StreamBaseLan, StreamBasePublic, LanIP, port, clientIP);
    return AddressPrefix("mms://" + lan, StreamBasePublic, lan, port, clientIP);
}

namespace {

// Who the current session signed in as, for the client list.
ClientSignIn SignedInAs(const TDataModule1& data) {
    web::Session* session = web::CurrentSession();
    // Client list entries need the session's remote address, so calling this outside a request
    // throws.
    if (session == nullptr)
        throw std::logic_error("a client entry is taken for a request of a session");
    return {data.UserName, platform::net::ToDottedIPv4(session->RemoteAddress()), data.UserPort, session};
}

} // namespace

void TDataModule1::TakeClient() {
    // Keeps a pointer into the shared client list; WithOwnClient goes through ActOnClientEntry to
    // reach it.
    Client = &TakeClientEntry(FController.Shared().Clients, SignedInAs(*this)).entry;
}

// Returns false, without calling act, until TakeClient has run.
bool TDataModule1::WithOwnClient(const std::function<void(ClientObject&)>& act) {
    if (Client == nullptr)
        return false;
    ActOnClientEntry(FController.Shared().Clients, Client, SignedInAs(*this), act);
    return true;
}

// Null when no client was taken or the entry has no station thread.
std::shared_ptr<TStationThread> TDataModule1::OwnStream() {
    std::shared_ptr<TStationThread> stream;
    WithOwnClient([&](ClientObject& entry) { stream = entry.FStationThread; });
    return stream;
}

// Marks every page of the session for a new layout and gives each one except the user settings
// page the theme template's file name.
void TDataModule1::RefreshOpenPages() {
    web::Session* session = web::CurrentSession();
    if (session == nullptr || !Settings)
        return;
    // Only the file name of the template is kept, after its separators are made forward slashes.
    const std::string themeTemplate =
        std::filesystem::path(platform::files::ToSlashes(Settings->FColorTheme.templatefile))
            .filename()
            .string();
    for (web::Form* form : session->Forms()) {
        if (auto* page = dynamic_cast<HalvikPage*>(form)) {
            page->FLayoutPending = true;
            if (page->Kind() != TPageKind::UserSettings)
                page->SetTemplateFile(themeTemplate);
        }
    }
}

namespace {

// keepWidth leaves a region's border width as set and changes only its colour.
void ColorRegion(web::Component& region, const UColorTheme& theme, bool keepWidth) {
    region.SetBorderColor(CssColor(theme.BorderColor));
    if (!keepWidth)
        region.SetBorderWidth(theme.BorderWidth);
}

void ColorNaviGrid(TframeNaviGrid& frame, const UColorTheme& theme) {
    ColorRegion(frame, theme, false);
    // Inside the navigation frame only buttons and regions are coloured.
    frame.ForEach<web::Component>([&](web::Component& component) {
        if (auto* button = dynamic_cast<web::Button*>(&component)) {
            button->SetBackgroundColor(CssColor(theme.ButtonColor));
            button->SetFontColor(CssColor(theme.ButtonFontColor));
        } else if (dynamic_cast<web::Region*>(&component) != nullptr) {
            ColorRegion(component, theme, false);
        }
    });
}

// Only buttons placed in cells are coloured; every other cell control keeps its look.
void ColorGrid(web::Grid& grid, const UColorTheme& theme) {
    grid.SetFontColor(CssColor(theme.FontColor));
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            if (auto* button = dynamic_cast<web::Button*>(grid.Cell(row, column).control)) {
                button->SetBackgroundColor(CssColor(theme.ButtonColor));
                button->SetFontColor(CssColor(theme.ButtonFontColor));
            }
        }
    }
}

// The page's own components, frames excepted: the menu frame keeps its look and the grid
// navigation frame is coloured as a whole.
void ColorComponents(const web::Container& container, const UColorTheme& theme) {
    for (const auto& child : container.Children()) {
        web::Component& component = *child;
        // Skipping here also leaves the menu frame's children untouched, since the recursion below
        // is never reached.
        if (dynamic_cast<TframMenu*>(&component) != nullptr)
            continue;
        // The navigation frame is not recursed into by this function; ColorNaviGrid covers its
        // contents.
        if (auto* navigation = dynamic_cast<TframeNaviGrid*>(&component)) {
            ColorNaviGrid(*navigation, theme);
            continue;
        }
        if (auto* region = dynamic_cast<web::Region*>(&component)) {
            // A region named RegionMain, or tagged 11, keeps the border width it was given.
            const bool keepWidth = platform::text::UpperAscii(region->Name()) == "REGIONMAIN" ||
                                   region->Tag() == 11;
            ColorRegion(*region, theme, keepWidth);
        } else if (auto* link = dynamic_cast<web::UrlLink*>(&component)) {
            link->SetFontColor(CssColor(theme.FontColor));
        } else if (auto* dataGrid = dynamic_cast<web::DBGrid*>(&component)) {
            dataGrid->SetBorderWidth(theme.BorderWidth);
        } else if (auto* grid = dynamic_cast<web::Grid*>(&component)) {
            ColorGrid(*grid, theme);
        }
        // Every other container, coloured or not, has its children coloured too.
        if (auto* inner = dynamic_cast<web::Container*>(&component))
            ColorComponents(*inner, theme);
    }
}

} // namespace

// Only the session's active form is coloured; nothing happens without a session, an active form or
// Settings.
void TDataModule1::ApplyThemeColors() {
    web::Session* session = web::CurrentSession();
    web::Form* page = session == nullptr ? nullptr : session->ActiveForm();
    if (page == nullptr || !Settings)
        return;
    const UColorTheme& theme = Settings->FColorTheme;
    // Links and visited links both take the theme's font colour.
    page->SetLinkColor(CssColor(theme.FontColor));
    page->SetVisitedLinkColor(CssColor(theme.FontColor));
    ColorComponents(*page, theme);
}

// Every popup link in the list opens at the theme's video popup width and height.
void TDataModule1::SetPopupSizes(TGridControlsList& list) {
    if (!Settings)
        return;
    for (auto& [key, holder] : list) {
        if (holder && holder->PopupURL) {
            holder->PopupURL->Target().width = Settings->FColorTheme.VideoPopupWidth;
            holder->PopupURL->Target().height = Settings->FColorTheme.VideoPopupHeight;
        }
    }
}

// A station that is active shows the deactivate image, and an inactive one shows the activate
// image.
void TDataModule1::ShowPowerImages(TGridControlsList& list) {
    if (!Settings)
        return;
    const auto& theme = Settings->FColorTheme;
    for (auto& [key, holder] : list) {
        if (holder && holder->PowerImage)
            holder->PowerImage->SetPictureFile(holder->Active ? theme.DeActivateImage : theme.ActivateImage);
    }
}

// The same image holder as ShowPowerImages, with the stop and play images instead.
void TDataModule1::ShowPlayImages(TGridControlsList& list) {
    if (!Settings)
        return;
    const auto& theme = Settings->FColorTheme;
    for (auto& [key, holder] : list) {
        if (holder && holder->PowerImage)
            holder->PowerImage->SetPictureFile(holder->Active ? theme.StopImage : theme.PlayImage);
    }
}

void TDataModule1::ColorRowLinks(TGridControlsList& list) {
    if (!Settings)
        return;
    const std::string colour = CssColor(Settings->FColorTheme.FontColor);
    for (auto& [key, holder] : list) {
        if (!holder)
            continue;
        if (holder->PopupURL)
            holder->PopupURL->SetFontColor(colour);
        if (holder->PlayerURL)
            holder->PlayerURL->SetFontColor(colour);
    }
}

// The url is put into both the object's filename parameter and the embed source, and embedHeight
// sets only the embed's height.
std::string BuiltInPopupPage(const std::string& url, int embedHeight) {
    const std::string lines[] = {
        "<html>",
        "<head>",
        "<title> Media Player </title>",
        "</head>",
        "<body bgcolor=\"#000000\"> ",
        "<object id=\"MediaPlayer\" width=350 height=344 "
        "classid=\"CLSID:22D6F312-B0F6-11D0-94AB-0080C74C7E95\" ",
        "standby=\"Loading Microsoft\xC2\xAE Windows\xC2\xAE Media Player components...\" "
        "type=\"application/x-oleobject\" ",
        "codebase=\"http://activex.microsoft.com/activex/controls/mplayer/en/"
        "nsmp2inf.cab#Version=6,4,7,1112\" align=\"middle\" visible=\"true\" "
        "enableviewstate=\"true\"> ",
        "<PARAM NAME=\"filename\" VALUE=\"" + url + "\">",
        "<PARAM NAME=\"autoStart\" VALUE=\"true\">",
        "<PARAM NAME=\"showControls\" VALUE=\"true\">",
        "<param name=\"ShowStatusBar\" value=\"true\"> ",
        "<PARAM NAME=\"Autorewind\" VALUE=\"true\">",
        "<PARAM NAME=\"ShowDisplay\" VALUE=\"true\">",
        "<EMBED SRC=\"" + url + "\" WIDTH=350 HEIGHT=" + std::to_string(embedHeight) +
            " type=\"application/x-mplayer2\" name=MediaPlayer autostart=1 showcontrols=1 "
            "showstatusbar=1 autorewind=1 showdisplay=1></EMBED></OBJECT>",
        "</body>",
        "</html>",
    };
    std::string page;
    // Each line ends with CRLF.
    for (const auto& line : lines)
        page += line + "\r\n";
    return page;
}

void TDataModule1::WritePopupPage(const std::string& templateName, const std::string& fileName,
                                  const std::string& url, int embedHeight) {
    // Templates and written pages both live in the Files folder under AppFolder, resolved without
    // regard to case.
    const std::string files = AppFolder + "Files/";
    // The address is ours (a host and a port), escaped all the same before it enters a page.
    const std::string address = web::EscapeHtml(url);
    std::string page;
    const auto templateFile = platform::files::ResolveNoCase(files + templateName);
    // An empty template name or a path that is not a regular file falls back to the built-in page.
    if (!templateName.empty() && std::filesystem::is_regular_file(templateFile)) {
        page = platform::files::ReadFileBytes(templateFile);
        // "[url]" in any case; replaced from the back so earlier positions stay valid.
        std::string lowered = page;
        for (char& c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<std::size_t> places;
        // Matches are found in a lower-cased copy, so "[URL]" and "[Url]" count; the search
        // resumes after each five-character match.
        for (auto at = lowered.find("[url]"); at != std::string::npos; at = lowered.find("[url]", at + 5))
            places.push_back(at);
        // With matches at 0 and 20, the one at 20 is replaced first, so the replacement's length
        // cannot shift position 0.
        for (auto it = places.rbegin(); it != places.rend(); ++it)
            page.replace(*it, 5, address);
    } else {
        // The built-in page gets the escaped address, as a template would.
        page = BuiltInPopupPage(address, embedHeight);
    }
    // Written whole, so a browser never reads half a page.
    platform::files::WriteFileAtomic(platform::files::ResolveNoCase(files + fileName), page);
}

void TDataModule1::WriteVideoPopupPage(const std::string& fileName, const std::string& url) {
    // The built-in video page's player is 444 high; audio uses 144.
    WritePopupPage(Settings ? Settings->FColorTheme.VideoPopupFile : std::string(), fileName, url, 444);
}

void TDataModule1::WriteAudioPopupPage(const std::string& fileName, const std::string& url) {
    WritePopupPage(Settings ? Settings->FColorTheme.AudioPopupFile : std::string(), fileName, url, 144);
}

// The session holder owns its data module for the session's life.
TFFSession::TFFSession(TIWServerController& controller)
    : DataModule(std::make_unique<TDataModule1>(controller)) {}

// Throws outside a web session or when the session has no TFFSession with a module.
TDataModule1& SessionData() {
    web::Session* session = web::CurrentSession();
    auto* holder = session == nullptr ? nullptr : session->DataAs<TFFSession>();
    if (holder == nullptr || !holder->DataModule)
        throw std::logic_error("SessionData called outside a web session");
    return *holder->DataModule;
}
