/*
 * Builds and runs the menu bar of TframMenu. The constructor creates a region, the menu and a
 * keep-alive timer, then fills the fixed items. Each page later calls ApplyAccessRights, which
 * shows only the pages the session's settings allow and lists the theme files as Skins. Page items
 * carry their TPageKind as tag, so one handler opens them all after checking MayOpenPage again. A
 * Skins item's tag indexes FSkinFiles, which ApplyAccessRights fills and the skin handler reads.
 */
#include "MenuFrame.h"

#include "AppLog.h"
#include "DataModule.h"
#include "FmxUtils.h"
#include "ServerController.h"
#include "ServerSettingsCache.h"
#include "UserSettings.h"
#include "pages/FormHTMLViewer.h"
#include "pages/Pages.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"
#include "web/CurrentSession.h"
#include "web/Menu.h"
#include "web/Session.h"
#include "web/Timer.h"

#include <algorithm>

namespace web = platform::web;

namespace {

// The page items of the bar, in order, with the page each opens.
struct PageItem {
    const char* name;
    TPageKind kind;
};

// Their names are the item names ApplyAccessRights looks up to hide or show. This order is their
// order on the bar before Options, and kTrailingPages follow Options.
constexpr PageItem kLeadingPages[] = {
    {"Audio1", TPageKind::Audio},  {"Video1", TPageKind::Video},
    {"Images1", TPageKind::ImageLibrary}, {"DVD1", TPageKind::DVDCD},
    {"VTuner1", TPageKind::TV},    {"Cameras1", TPageKind::Camera},
};

constexpr PageItem kTrailingPages[] = {
    {"Desktop1", TPageKind::Desktop},
    {"Admin1", TPageKind::Admin},
};

// The skins: the colour themes under Templates, but for the base theme that accounts start with
// (its look comes as a skin of its own name).
std::vector<std::string> ThemeFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads make a missing or unreadable folder give an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        // A name must be longer than four characters, so a file named only ".ini" is left out. The
        // extension match ignores case, so "Dark.INI" counts.
        if (entry.is_regular_file(error) && name.size() > 4 &&
            platform::text::EqualsIgnoreCase(entry.path().extension().string(), ".ini") &&
            !platform::text::EqualsIgnoreCase(name, kBaseColorTheme))
            names.push_back(name);
    }
    // Sorting fixes each skin's index, which becomes its menu item's tag, in name order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool MayOpenPage(TPageKind kind) {
    const auto& settings = SessionData().Settings;
    // Without settings every kind is refused, even the ones the default case would allow.
    if (!settings)
        return false;
    const TUserSettings& s = *settings;
    switch (kind) {
    case TPageKind::Audio:
        return s.AudioAccess;
    case TPageKind::Video:
        return s.VideoAccess;
    case TPageKind::ImageLibrary:
        return s.ImageAccess;
    case TPageKind::DVDCD:
        return s.DVDAccess;
    case TPageKind::TV:
        return s.TVAccess;
    case TPageKind::Camera:
        return s.CameraAccess;
    case TPageKind::Desktop:
        return s.DesktopAccess;
    case TPageKind::Admin:
        return s.AdminAccess;
    // UserSettings, HTMLViewer, Extra and Default land here and are open to any user who has
    // settings.
    default:
        return true;
    }
}

TframMenu::TframMenu(std::string name)
    : web::Frame(std::move(name)), IWRegion1(Add<web::Region>("IWRegion1")),
      fraMainMenu(IWRegion1.Add<web::Menu>("fraMainMenu")), IWTimer1(Add<web::Timer>("IWTimer1")) {
    SetHeight(kHeight);
    IWRegion1.SetZIndex(1000);
    fraMainMenu.SetItemCssClass("MainMenuStyleMenuItemFont");
    fraMainMenu.SetSubItemCssClass("SubMenuStyleMenuItemFont");
    fraMainMenu.SetSelectedItemCssClass("MainMenuStyleSelectedItemFont");
    fraMainMenu.SetSelectedSubItemCssClass("SubMenuStyleSelectedItemFont");
    IWTimer1.SetIntervalMs(kKeepAliveMs);
    IWTimer1.OnTimer = [this](web::Component& sender) { IWTimer1Timer(sender); };
    // Items are built last, once the menu and timer members exist. Access rights and skins are
    // applied later by ApplyAccessRights.
    BuildItems();
}

void TframMenu::BuildItems() {
    // One shared handler: the tag set below carries the page kind, which OpenPageItem turns back
    // into a TPageKind.
    const auto opener = [this](web::MenuItem& item) { OpenPageItem(item); };
    const auto addPage = [&](web::MenuItem& parent, const PageItem& page) {
        auto& item = parent.Add(page.name, PageCaption(page.kind));
        item.SetTag(static_cast<int>(page.kind));
        item.OnClick = opener;
    };
    for (const auto& page : kLeadingPages)
        addPage(fraMainMenu.Root(), page);
    auto& options = fraMainMenu.Add("miOptions1", "Options");
    // Setup is not in either page table, so ApplyAccessRights never changes its visibility.
    addPage(options, {"Setup1", TPageKind::UserSettings});
    // Left empty here; ApplyAccessRights fills it on its first call.
    options.Add("miSkins1", "Skins");
    options.Add("N2", "-").SetVisible(false);
    options.Add("miFileUpload", "File Upload").SetVisible(false);
    for (const auto& page : kTrailingPages)
        addPage(fraMainMenu.Root(), page);
    auto& help = fraMainMenu.Add("miHelp1", "Help");
    help.Add("miTrelkHelp1", "Help").OnClick = [this](web::MenuItem& item) { miTrelkHelp1Click(item); };
    help.Add("miAppHomePage1", "Home").OnClick = [this](web::MenuItem& item) { miAppHomePage1Click(item); };
    help.Add("miAbout1", "About").OnClick = [this](web::MenuItem& item) { miAbout1Click(item); };
    auto& signOut = fraMainMenu.Add("SignOut1", "Sign Out");
    signOut.SetStaysOnWorkers(true);
    signOut.OnClick = [this](web::MenuItem& item) { SignOut1Click(item); };
}

void TframMenu::ApplyAccessRights() {
    for (const auto& page : kLeadingPages)
        fraMainMenu.Find(page.name)->SetVisible(MayOpenPage(page.kind));
    for (const auto& page : kTrailingPages)
        fraMainMenu.Find(page.name)->SetVisible(MayOpenPage(page.kind));
    web::MenuItem& skins = *fraMainMenu.Find("miSkins1");
    // If Skins already has items, FSkinFiles already holds the list their tags point into, so the
    // sub-menu is filled only once per frame.
    if (!skins.Items().empty())
        return;
    FSkinFiles = ThemeFiles(SessionData().Controller().Paths().TemplatesPath);
    for (std::size_t i = 0; i < FSkinFiles.size(); ++i) {
        // For example, Blue.ini and Dark.ini become items miSkin0 "Blue" and miSkin1 "Dark" with
        // tags 0 and 1.
        auto& item = skins.Add("miSkin" + std::to_string(i),
                               std::filesystem::path(FSkinFiles[i]).stem().string());
        item.SetTag(static_cast<int>(i));
        item.OnClick = [this](web::MenuItem& chosen) { miSkinItemselectedClick(chosen); };
    }
}

void TframMenu::Arrange(int width) {
    SetWidth(width);
    IWRegion1.SetWidth(width);
    fraMainMenu.SetWidth(width);
}

void TframMenu::OpenPageItem(web::MenuItem& item) {
    const auto kind = static_cast<TPageKind>(item.Tag());
    // Hidden items are not rendered and so cannot be clicked; the check stands all the same.
    if (!MayOpenPage(kind))
        return;
    OpenPage(kind);
}

void TframMenu::OpenViewer(const std::string& address) {
    // OpenPage returns the opened page, and the address is set only when that page is an HTML
    // viewer.
    if (auto* viewer = dynamic_cast<TformHTMLViewer*>(&OpenPage(TPageKind::HTMLViewer)))
        viewer->SetAddress(address);
}

void TframMenu::miTrelkHelp1Click(web::MenuItem&) {
    OpenViewer(kHelpAddress);
}

void TframMenu::miAppHomePage1Click(web::MenuItem&) {
    // The program's own home page: the help that ships with it, which always loads.
    OpenViewer(kHelpAddress);
}

void TframMenu::miAbout1Click(web::MenuItem&) {
    OpenViewer(kAboutAddress);
}

void TframMenu::miSkinItemselectedClick(web::MenuItem& item) {
    // The item stands for a file listed when the menu was made; its name never comes from
    // the browser, and it must still be a plain name of an existing theme file.
    const auto index = static_cast<std::size_t>(item.Tag());
    // The tag is checked for a negative value before it is used as an index, and the index must
    // fall within the list made when the menu was filled.
    if (item.Tag() < 0 || index >= FSkinFiles.size() || !IsPlainThemeName(FSkinFiles[index]))
        return;
    TDataModule1& data = SessionData();
    if (!data.Settings ||
        !std::filesystem::is_regular_file(data.Controller().Paths().TemplatesPath + FSkinFiles[index]))
        return;
    // The order matters: the profile is stored and saved, the theme is loaded from it, and only
    // then are open pages refreshed and colours applied, so they pick up the new theme.
    data.Settings->ColorProfile = FSkinFiles[index];
    data.Settings->SaveColorProfile();
    data.Settings->LoadColorTheme();
    data.RefreshOpenPages();
    data.ApplyThemeColors();
}

void TframMenu::SignOut1Click(web::MenuItem&) {
    SignOut();
}

void TframMenu::IWTimer1Timer(web::Component&) {
    // The post-back itself is the point: it counts as the session's activity.
}

void SignOut() {
    TDataModule1& data = SessionData();
    const auto settings = CurrentServerSettings();
    LogMessage(data.UserName + " signed out", "User");
    web::Session& session = *web::CurrentSession();
    std::string redirect;
    try {
        const std::string files = data.Controller().Paths().FilesPath;
        // A bare name with no slash is taken as a file in Files/. For example, "bye.htm" becomes
        // FilesPath + "bye.htm" and the redirect "../files/bye.htm".
        std::string file = platform::files::ToSlashes(settings->LogOutFile);
        if (!file.empty() && file.find('/') == std::string::npos)
            file = files + file;
        const std::string name = std::filesystem::path(file).filename().string();
        // Only the file-name part is served. A file elsewhere, found with case ignored, is copied
        // into Files/ under that name unless a file of that name, in any case, is already there.
        if (!name.empty() && std::filesystem::is_regular_file(platform::files::ResolveNoCase(file))) {
            if (!platform::files::ExistsNoCase(files + name))
                CopyFile(platform::files::ResolveNoCase(file).string(), files + name);
            redirect = "../files/" + name;
        }
    } catch (const std::exception&) {
        // The user asked to leave: a sign-out page that cannot be copied must not keep the
        // session signed in. The platform's end-of-session page is shown instead.
        redirect.clear();
    }
    // Without a usable sign-out page, the session ends with no redirect.
    if (redirect.empty())
        session.Terminate();
    else
        session.TerminateAndRedirect(redirect);
}
