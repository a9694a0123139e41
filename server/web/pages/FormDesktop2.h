#pragma once
// Snapshots of the server computer's screen: each click on the snapshot picture copies the
// screen, scales it to the user's chosen size, stores it as a JPEG under Files/ and shows it.

#include "PageBase.h"

#include "image/Picture.h"

#include <string>

namespace platform::web {
class Image;
class Region;
}

class TFormDesktop2 : public HalvikPage {
public:
    TFormDesktop2();

    platform::web::Region& IWRegion1;
    platform::web::Image& iwImgSnap;
    platform::web::Region& IWRegion2;
    platform::web::Image& iwDesktopfile;

    void OnRender() override;
    // Takes a snapshot, which replaces this page's previous one.
    void IWButton1Click(platform::web::Component& sender);

    // The whole screen of the X display; without one, a black picture of the user's snapshot
    // size, or 640 x 480 when that size is not set.
    platform::image::Picture CaptureScreen();

protected:
    void ArrangeRegions() override;

private:
};
