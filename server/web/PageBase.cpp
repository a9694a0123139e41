/*
 * Implements HalvikPage and the per-kind lookups of captions and theme templates. The constructor
 * sets the title, sizes the region and menu, and picks a template. OnRender, while FLayoutPending
 * is set, applies the theme's colours, calls the virtual ArrangeRegions and picks the template
 * again. All sizes and template names come from the signed-in session's settings, with 0 or an
 * empty name when there are none.
 */
#include "PageBase.h"

#include "DataModule.h"
#include "MenuFrame.h"
#include "ServerController.h"

#include "files/PathNames.h"
#include "web/CurrentSession.h"
#include "web/Session.h"
#include "web/Region.h"

HalvikPage::HalvikPage(std::string name, TPageKind kind)
    : platform::web::Form(std::move(name)),
      RegionMain(Add<platform::web::Region>("RegionMain")),
      framMenu1(RegionMain.Add<TframMenu>("framMenu1")), FKind(kind) {
    SetTitle(SessionData().Controller().Title());
    // A page's own ArrangeRegions cannot run from here, since a virtual call in a constructor does
    // not reach the derived class. OnRender does that layout instead.
    RegionMain.SetBounds(0, 0, ThemeWidth(), ThemeHeight());
    framMenu1.SetBounds(0, 0, ThemeWidth(), TframMenu::kHeight);
    framMenu1.ApplyAccessRights();
    SelectPageTemplate(*this, FKind);
}

HalvikPage::~HalvikPage() = default;

int HalvikPage::ThemeWidth() const {
    const auto& settings = SessionData().Settings;
    return settings ? settings->FColorTheme.Width : 0;
}

int HalvikPage::ThemeHeight() const {
    const auto& settings = SessionData().Settings;
    return settings ? settings->FColorTheme.Height : 0;
}

void HalvikPage::ArrangeRegions() {
    RegionMain.SetWidth(ThemeWidth());
    RegionMain.SetHeight(ThemeHeight());
    framMenu1.Arrange(ThemeWidth());
}

void HalvikPage::OnRender() {
    if (!FLayoutPending)
        return;
    // The flag is cleared before the layout runs, so an ArrangeRegions that sets it again
    // schedules one more pass on a later render.
    SessionData().ApplyThemeColors();
    FLayoutPending = false;
    ArrangeRegions();
    SelectPageTemplate(*this, FKind);
}

std::string PageCaption(TPageKind kind) {
    switch (kind) {
    case TPageKind::Audio:
        return "Audio";
    case TPageKind::Video:
        return "Video";
    case TPageKind::ImageLibrary:
        return "Images";
    case TPageKind::DVDCD:
        return "DVD/CD/SC";
    case TPageKind::TV:
        return "TV Tuner";
    case TPageKind::Camera:
        return "Camera";
    case TPageKind::UserSettings:
        return "Setup";
    case TPageKind::Desktop:
        return "Desktop";
    case TPageKind::Admin:
        return "Admin";
    case TPageKind::HTMLViewer:
        return "Help";
    default:
        return "Halvik";
    }
}

std::string ThemeTemplateFor(TPageKind kind) {
    const auto& settings = SessionData().Settings;
    if (!settings)
        return {};
    const UColorTheme& t = settings->FColorTheme;
    switch (kind) {
    case TPageKind::Audio:
        return t.AudioTemplateFile;
    case TPageKind::Video:
        return t.VideoTemplateFile;
    case TPageKind::ImageLibrary:
        return t.ImageTemplateFile;
    case TPageKind::DVDCD:
        return t.DVDCDTemplateFile;
    case TPageKind::TV:
        return t.TVTemplateFile;
    case TPageKind::Camera:
        return t.CameraTemplateFile;
    case TPageKind::UserSettings:
        return t.OptionsTemplateFile;
    case TPageKind::Desktop:
        return t.DesktopTemplateFile;
    case TPageKind::Admin:
        return t.AdminTemplateFile;
    case TPageKind::HTMLViewer:
        return t.HelpTemplateFile;
    case TPageKind::Extra:
        return t.ExtraTemplateFile;
    case TPageKind::Default:
        return t.templatefile;
    }
    // Reached only for a value outside the named kinds.
    return {};
}

void SelectPageTemplate(platform::web::Form& page, TPageKind kind) {
    const auto& settings = SessionData().Settings;
    if (!settings || static_cast<int>(kind) > static_cast<int>(TPageKind::Default))
        return;
    const std::string name = ThemeTemplateFor(kind);
    const std::string folder = SessionData().Controller().Paths().TemplatesPath;
    // An empty key, or a file missing under Templates/ (checked with case ignored), falls back to
    // the theme's templatefile. For example, a theme without an audio template gives the audio
    // page templatefile.
    if (!name.empty() && platform::files::ExistsNoCase(folder + name))
        page.SetTemplateFile(name);
    else
        page.SetTemplateFile(settings->FColorTheme.templatefile);
}

std::string HalvikPage::ClientAddress() {
    platform::web::Session* session = platform::web::CurrentSession();
    return session != nullptr ? session->RemoteAddress() : std::string();
}
