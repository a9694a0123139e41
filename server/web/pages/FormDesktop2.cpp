/*
 * Takes snapshots of the server's screen for the desktop page. A click on the snapshot picture
 * runs IWButton1Click, which captures the screen through CaptureScreen and scales it when the user
 * set both a width and a height. It writes the result as a JPEG under the Files path and points
 * iwDesktopfile at it. The session's SnapshotFile keeps the last snapshot's name, so each new
 * snapshot removes the one before. The layout puts a fixed-height strip for the button under the
 * menu and gives the rest of the page to the picture.
 */
#include "FormDesktop2.h"

#include "DataModule.h"
#include "GeneratedPictures.h"
#include "MenuFrame.h"
#include "ServerController.h"

#include "files/AtomicFile.h"
#include "image/PictureCodec.h"
#include "image/ScreenCapture.h"
#include "web/Image.h"
#include "web/Region.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace web = platform::web;
using platform::image::Picture;

namespace {

constexpr int kRegion1Height = 36;

// The snapshot size the user chose, clamped to what can be made; 0 x 0 keeps the screen's.
std::pair<int, int> SnapshotSize(const TUserSettings& settings) {
    // Both sides must come out positive; if either is not, the pair is 0 x 0 and the screen's own
    // size is kept, so 800 by 0 gives 0 x 0.
    const int width = UsableSnapshotSize(settings.DeskTopWidth);
    const int height = UsableSnapshotSize(settings.DesktopHeight);
    if (width > 0 && height > 0)
        return {width, height};
    return {0, 0};
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this function's own std::tm rather than a shared static one.
    localtime_r(&now, &local);
    return local;
}

} // namespace

TFormDesktop2::TFormDesktop2()
    : HalvikPage("FormDesktop2", TPageKind::Desktop),
      IWRegion1(RegionMain.Add<web::Region>("IWRegion1")),
      iwImgSnap(IWRegion1.Add<web::Image>("iwImgSnap")),
      IWRegion2(RegionMain.Add<web::Region>("IWRegion2")),
      iwDesktopfile(IWRegion2.Add<web::Image>("iwDesktopfile")) {
    iwImgSnap.SetBounds(6, 5, 89, 25);
    iwImgSnap.SetHint("Take screenshots of your desktop");
    iwImgSnap.SetAltText("Snapshot");
    iwImgSnap.OnClick = [this](web::Component& sender) { IWButton1Click(sender); };
    iwDesktopfile.SetBounds(0, 0, 0, 0);  // the snapshot's own size
    iwDesktopfile.SetVisible(false);
    ArrangeRegions();
}

void TFormDesktop2::OnRender() {
    // A layout rebuild also sets the snapshot button's picture again from the session's colour
    // theme.
    if (!FLayoutPending)
        return;
    HalvikPage::OnRender();
    if (const auto& settings = SessionData().Settings)
        iwImgSnap.SetPictureFile(settings->FColorTheme.SnapImage);
}

void TFormDesktop2::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    // The button strip sits right under the menu; the picture region starts kRegion1Height lower
    // and takes the rest of the theme height.
    IWRegion1.SetBounds(0, TframMenu::kHeight, width, kRegion1Height);
    IWRegion2.SetBounds(0, TframMenu::kHeight + kRegion1Height, width,
                        ThemeHeight() - TframMenu::kHeight - kRegion1Height);
}

Picture TFormDesktop2::CaptureScreen() {
    if (auto screen = platform::image::CaptureRootWindow())
        return std::move(*screen);
    // No display to copy (none configured, or a Wayland-only desktop): a blank picture.
    const auto [width, height] = SnapshotSize(*SessionData().Settings);
    // Checking width alone is enough here, since SnapshotSize returns both sides positive or both
    // zero.
    return width > 0 ? Picture(width, height) : Picture(640, 480);
}

void TFormDesktop2::IWButton1Click(web::Component&) {
    TDataModule1& data = SessionData();
    const TUserSettings& settings = *data.Settings;
    // The user's name becomes part of a file name under Files/.
    if (data.UserName.empty() || data.UserName.find_first_of("/\\") != std::string::npos)
        throw std::runtime_error("No snapshot can be stored for this user name");
    Picture picture = CaptureScreen();
    // Resampling happens only when the user set a size; for 800 x 600 the capture is scaled to
    // exactly that.
    if (const auto [width, height] = SnapshotSize(settings); width > 0)
        picture = platform::image::Resample(picture, width, height);

    const std::string name = SnapshotName(data.UserName, LocalNow());
    const std::filesystem::path files = data.Controller().Paths().FilesPath;
    // The quality setting passes through UsableJpegQuality before encoding, and the file is
    // written to Files/ under the generated name.
    platform::files::WriteFileAtomic(files / name, platform::image::EncodeJpeg(picture, UsableJpegQuality(settings.DeskTopJpegQuality)));
    iwDesktopfile.SetPictureFile(name);
    iwDesktopfile.SetVisible(true);
    // One snapshot per page: the last one goes when a new one is taken.
    if (!data.SnapshotFile.empty() && data.SnapshotFile != name) {
        // The name check keeps a repeated snapshot name from deleting the file just written;
        // removal errors are dropped, so a file already gone does not stop the new name from being
        // recorded.
        std::error_code ignored;
        std::filesystem::remove(files / data.SnapshotFile, ignored);
    }
    data.SnapshotFile = name;
}
