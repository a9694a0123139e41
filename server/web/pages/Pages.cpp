#include "Pages.h"

#include "FormAdmin.h"
#include "FormAudio.h"
#include "FormCamera.h"
#include "FormDVDCD.h"
#include "FormDesktop2.h"
#include "FormHTMLViewer.h"
#include "FormImageLib.h"
#include "FormPending.h"
#include "FormTV.h"
#include "FormUserSettings.h"
#include "FormVideo.h"
#include "UserSettings.h"

#include "web/CurrentSession.h"
#include "web/Session.h"

std::unique_ptr<HalvikPage> CreatePage(TPageKind kind) {
    switch (kind) {
    case TPageKind::UserSettings:
        return std::make_unique<TFormUserSettings>();
    case TPageKind::HTMLViewer:
        return std::make_unique<TformHTMLViewer>();
    case TPageKind::ImageLibrary:
        return std::make_unique<TFormImageLib>();
    case TPageKind::Desktop:
        return std::make_unique<TFormDesktop2>();
    case TPageKind::Audio:
        return std::make_unique<TfrmAudioForm>();
    case TPageKind::Video:
        return std::make_unique<TVideoForm>();
    case TPageKind::Admin:
        return std::make_unique<TFormAdmin>();
    case TPageKind::TV:
        return std::make_unique<TformTV>();
    case TPageKind::Camera:
        return std::make_unique<TFormCamera>();
    case TPageKind::DVDCD:
        return std::make_unique<TFormDVDCD>();
    default:
        return std::make_unique<FormPending>(kind);
    }
}

HalvikPage& OpenPage(TPageKind kind) {
    platform::web::Session& session = *platform::web::CurrentSession();
    for (platform::web::Form* form : session.Forms()) {
        if (auto* page = dynamic_cast<HalvikPage*>(form); page && page->Kind() == kind) {
            session.Show(*page);
            return *page;
        }
    }
    auto& page = static_cast<HalvikPage&>(session.AddForm(CreatePage(kind)));
    session.Show(page);
    return page;
}

TPageKind LandingPage(const TUserSettings& s) {
    const std::pair<bool, TPageKind> order[] = {
        {s.AudioAccess, TPageKind::Audio},   {s.VideoAccess, TPageKind::Video},
        {s.ImageAccess, TPageKind::ImageLibrary}, {s.DVDAccess, TPageKind::DVDCD},
        {s.TVAccess, TPageKind::TV},         {s.DesktopAccess, TPageKind::Desktop},
        {s.CameraAccess, TPageKind::Camera},
    };
    for (const auto& [allowed, kind] : order) {
        if (allowed)
            return kind;
    }
    return TPageKind::UserSettings;
}
