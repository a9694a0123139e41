/*
 * Builds the toolbar of TframeNaviGrid and routes its clicks to the catalogue of the session's
 * active page. The constructor places the edit and ten picture buttons at fixed spots and wires
 * their handlers. ApplyThemeImages later loads the theme's pictures, and ArrangeButtons then
 * places the buttons at their pictures' sizes. Every handler asks ActiveKind which page is active.
 * On any page other than audio, video or images, the navigation handlers only set GridNavigated.
 */
#include "NaviGridFrame.h"

#include "ClientList.h"
#include "DataModule.h"
#include "PictureSize.h"
#include "ServerController.h"
#include "StationThread.h"

#include "files/PathNames.h"
#include "web/CurrentSession.h"
#include "web/Edit.h"
#include "web/Image.h"
#include "web/Session.h"

namespace web = platform::web;

namespace {

constexpr int kGap = 3;

// The hint serves both as the tooltip and as the alt text.
web::Image& PictureButton(web::Region& region, const char* name, const char* hint, int left,
                          int top, int width, int height) {
    auto& button = region.Add<web::Image>(name);
    button.SetBounds(left, top, width, height);
    button.SetHint(hint);
    button.SetAltText(hint);
    return button;
}

} // namespace

TframeNaviGrid::TframeNaviGrid(std::string name)
    : web::Frame(std::move(name)), IWFrameRegion(Add<web::Region>("IWFrameRegion")),
      IWESearch(IWFrameRegion.Add<web::Edit>("IWESearch")),
      imgfSearch(PictureButton(IWFrameRegion, "imgfSearch", "Search", 110, 11, 49, 23)),
      imgfPlay(PictureButton(IWFrameRegion, "imgfPlay", "Play", 220, 7, 53, 21)),
      imgfStop(PictureButton(IWFrameRegion, "imgfStop", "Stop", 283, 7, 53, 21)),
      imgfPageUp(PictureButton(IWFrameRegion, "imgfPageUp", "Page Up", 371, 7, 53, 21)),
      imgfFirst(PictureButton(IWFrameRegion, "imgfFirst", "First", 432, 7, 53, 21)),
      imgfPrior(PictureButton(IWFrameRegion, "imgfPrior", "Prior", 493, 7, 53, 21)),
      imgfNext(PictureButton(IWFrameRegion, "imgfNext", "Next", 554, 7, 53, 21)),
      imgfLast(PictureButton(IWFrameRegion, "imgfLast", "Last", 614, 7, 53, 21)),
      imgfPageDown(PictureButton(IWFrameRegion, "imgfPageDown", "Page Down", 675, 7, 53, 21)),
      imgfCategory(PictureButton(IWFrameRegion, "imgfCategory", "Category", 736, 7, 67, 21)) {
    SetBounds(0, 0, 451, 46);
    IWFrameRegion.SetBounds(0, 0, 451, 46);
    IWFrameRegion.SetBorderWidth(1);
    IWESearch.SetBounds(8, 13, 101, 21);
    IWESearch.SetCssClass("EditFont");
    // Pressing Enter in the search edit acts on the Search button, so it runs IWbFindClick.
    IWESearch.SetEnterAction(&imgfSearch);
    // Category starts hidden, and its click runs the Page Down handler.
    imgfCategory.SetVisible(false);
    imgfSearch.OnClick = web::ClickOn(this, &TframeNaviGrid::IWbFindClick);
    imgfStop.OnClick = web::ClickOn(this, &TframeNaviGrid::bbStopClick);
    imgfPageUp.OnClick = web::ClickOn(this, &TframeNaviGrid::IWButton3Click);
    imgfFirst.OnClick = web::ClickOn(this, &TframeNaviGrid::IWbFirstClick);
    imgfPrior.OnClick = web::ClickOn(this, &TframeNaviGrid::IWbPriorClick);
    imgfNext.OnClick = web::ClickOn(this, &TframeNaviGrid::IWbNextClick);
    imgfLast.OnClick = web::ClickOn(this, &TframeNaviGrid::IWbLastClick);
    imgfPageDown.OnClick = web::ClickOn(this, &TframeNaviGrid::IWBPgDnClick);
    imgfCategory.OnClick = web::ClickOn(this, &TframeNaviGrid::IWBPgDnClick);
}

std::vector<web::Image*> TframeNaviGrid::Buttons() {
    return {&imgfSearch, &imgfPlay, &imgfStop,     &imgfPageUp,  &imgfFirst,
            &imgfPrior,  &imgfNext, &imgfLast,     &imgfPageDown, &imgfCategory};
}

void TframeNaviGrid::ApplyThemeImages() {
    const auto& settings = SessionData().Settings;
    if (!settings)
        return;
    const UColorTheme& t = settings->FColorTheme;
    imgfSearch.SetPictureFile(t.SearchImage);
    imgfPlay.SetPictureFile(t.PlayImage);
    imgfStop.SetPictureFile(t.StopImage);
    imgfFirst.SetPictureFile(t.FirstImage);
    imgfLast.SetPictureFile(t.LastImage);
    imgfNext.SetPictureFile(t.NextImage);
    imgfPrior.SetPictureFile(t.PriorImage);
    imgfPageUp.SetPictureFile(t.PageUpImage);
    imgfPageDown.SetPictureFile(t.PageDownImage);
    imgfCategory.SetPictureFile(t.CategoryImage);
    ArrangeButtons(ActiveKind() == TPageKind::ImageLibrary);
}

void TframeNaviGrid::ArrangeButtons(bool compact) {
    // Everything is centred in the region's current height. For example, a 46-pixel region and a
    // 21-pixel picture give a top of 12.
    const int height = IWFrameRegion.Height();
    IWESearch.SetTop((height - IWESearch.Height()) / 2);
    const std::string files = SessionData().Controller().Paths().FilesPath;
    // The picture file behind each button, by the name its URL ends in.
    const auto pictureOf = [&](web::Image& button) {
        const std::string& url = button.PictureUrl();
        const std::string prefix = "/files/";
        // Only a URL of the form "/files/<name>" maps to a file, which is read from Files/ with
        // the name's case ignored. Anything else throws and stops the loop at that button.
        if (url.rfind(prefix, 0) != 0 || url.size() == prefix.size())
            throw std::runtime_error("no picture");
        return ReadPictureSize(platform::files::ResolveNoCase(files + url.substr(prefix.size())));
    };
    try {
        web::Image* previous = nullptr;
        int previousWidth = 0;
        for (web::Image* button : Buttons()) {
            const PictureSize size = pictureOf(*button);
            // The button shows its picture at the picture's own size, which the places count on.
            button->SetWidth(size.width);
            button->SetHeight(size.height);
            button->SetTop((height - size.height) / 2);
            // Stop follows Play in Buttons, so previousWidth here is Play's width. Play at 220 and
            // 53 pixels wide puts Stop at 220 + 53 + 3 = 276.
            if (button == &imgfStop) {
                button->SetLeft(imgfPlay.Left() + previousWidth + kGap);
            } else if (button == &imgfPageUp && compact) {
                button->SetLeft(imgfPlay.Left());
            } else if (previous != nullptr && button != &imgfPlay) {
                button->SetLeft(previous->Left() + previousWidth + kGap);
            }
            previous = button;
            previousWidth = size.width;
        }
    } catch (const std::exception&) {
        // The remaining buttons keep their places.
    }
}

TPageKind TframeNaviGrid::ActiveKind() {
    web::Session* session = web::CurrentSession();
    // Default when there is no session or the active form is not a HalvikPage.
    auto* page = session == nullptr ? nullptr : dynamic_cast<HalvikPage*>(session->ActiveForm());
    return page == nullptr ? TPageKind::Default : page->Kind();
}

SessionCatalogue* TframeNaviGrid::ActiveCatalogue() {
    TDataModule1& data = SessionData();
    switch (ActiveKind()) {
    case TPageKind::Audio:
        return &data.Audio;
    case TPageKind::Video:
        return &data.Video;
    case TPageKind::ImageLibrary:
        return &data.Image;
    default:
        return nullptr;
    }
}

void TframeNaviGrid::IWbFindClick(web::Component&) {
    SessionCatalogue* catalogue = ActiveCatalogue();
    if (catalogue == nullptr)
        return;
    catalogue->Search(IWESearch.Text());
    // Pages that show a list after a search implement NaviGridListPage; other pages keep their
    // current view after the search.
    auto* listPage = dynamic_cast<NaviGridListPage*>(web::CurrentSession()->ActiveForm());
    if (listPage != nullptr)
        listPage->ShowLibraryList();
}

void TframeNaviGrid::Navigate(void (SessionCatalogue::*move)()) {
    // The flag is set before the catalogue check, so it is raised even on a page without a
    // catalogue.
    SessionData().GridNavigated = true;
    if (SessionCatalogue* catalogue = ActiveCatalogue())
        (catalogue->*move)();
}

void TframeNaviGrid::IWbFirstClick(web::Component&) {
    Navigate(&SessionCatalogue::First);
}

void TframeNaviGrid::IWbPriorClick(web::Component&) {
    Navigate(&SessionCatalogue::Prior);
}

void TframeNaviGrid::IWbNextClick(web::Component&) {
    Navigate(&SessionCatalogue::Next);
}

void TframeNaviGrid::IWbLastClick(web::Component&) {
    Navigate(&SessionCatalogue::Last);
}

void TframeNaviGrid::Page(int direction) {
    TDataModule1& data = SessionData();
    data.GridNavigated = true;
    // A page is GridRows rows. With 20 rows, Page Up moves the cursor by -20 and Page Down by 20;
    // without settings the move is 0.
    const int rows = data.Settings ? data.Settings->GridRows : 0;
    if (SessionCatalogue* catalogue = ActiveCatalogue())
        catalogue->MoveBy(direction * rows);
}

void TframeNaviGrid::IWButton3Click(web::Component&) {
    Page(-1);
}

void TframeNaviGrid::IWBPgDnClick(web::Component&) {
    Page(1);
}

void TframeNaviGrid::bbStopClick(web::Component&) {
    try {
        const TPageKind kind = ActiveKind();
        // Stop acts only on the audio and video pages, by setting the stop request on the
        // session's own stream when there is one.
        if (kind != TPageKind::Audio && kind != TPageKind::Video)
            return;
        if (const auto stream = SessionData().OwnStream())
            stream->FStopGraphRequest = true;
    } catch (const std::exception&) {
        // A stop that fails leaves the stream as it is.
    }
}
