#pragma once
// The toolbar the audio, video and image library pages embed below the menu: a search edit
// and picture buttons for search, play, stop and paging. It has no dataset of its own: each
// handler works on the catalogue of the session's active page (audio, video or images)
// through the session's data module, so moving that catalogue's cursor moves the page.

#include "PageBase.h"

#include "web/Region.h"

#include <vector>

namespace platform::web {
class Edit;
class Image;
}
class SessionCatalogue;

// A page that shows its catalogue as a list after a search (the audio and video pages).
class NaviGridListPage {
public:
    virtual ~NaviGridListPage() = default;
    virtual void ShowLibraryList() = 0;
};

class TframeNaviGrid : public platform::web::Frame {
public:
    explicit TframeNaviGrid(std::string name);

    platform::web::Region& IWFrameRegion;
    platform::web::Edit& IWESearch;
    platform::web::Image& imgfSearch;
    platform::web::Image& imgfPlay;
    platform::web::Image& imgfStop;
    platform::web::Image& imgfPageUp;
    platform::web::Image& imgfFirst;
    platform::web::Image& imgfPrior;
    platform::web::Image& imgfNext;
    platform::web::Image& imgfLast;
    platform::web::Image& imgfPageDown;
    platform::web::Image& imgfCategory;

    // The buttons' pictures from the user's theme, then ArrangeButtons (compact on the image
    // library page).
    void ApplyThemeImages();
    // Centres the edit and the buttons in the region's height and places the buttons left to
    // right with 3 pixels between them; Page Up stands where Play stands when `compact`. A
    // picture that cannot be read ends the arrangement at its button.
    void ArrangeButtons(bool compact);

    void IWbFindClick(platform::web::Component& sender);
    void IWbFirstClick(platform::web::Component& sender);
    void IWbPriorClick(platform::web::Component& sender);
    void IWbNextClick(platform::web::Component& sender);
    void IWbLastClick(platform::web::Component& sender);
    void IWButton3Click(platform::web::Component& sender);  // Page Up
    void IWBPgDnClick(platform::web::Component& sender);    // Page Down
    void bbStopClick(platform::web::Component& sender);

private:
    // The buttons in the order they stand.
    std::vector<platform::web::Image*> Buttons();
    // The catalogue of the session's active page, or null on another page.
    static SessionCatalogue* ActiveCatalogue();
    static TPageKind ActiveKind();
    void Navigate(void (SessionCatalogue::*move)());
    void Page(int direction);
};
